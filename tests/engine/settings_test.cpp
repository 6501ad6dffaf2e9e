/*
 * Exercises the handling of column settings typed as text, from conversion to the text shown
 * before a run. Conversions turn a text into a number and a number into letters, and throw Error
 * when no column results. The column checks instead return a result: a failure with its message
 * and corrected text, or a pass that may carry a scroll position. Conflict rules then compare the
 * chosen columns, and the confirmation spells them out with counts and letters. The tests share no
 * state, so they can run in any order.
 */
#include "base/error.h"
#include "engine/column_checks.h"
#include "engine/column_letters.h"
#include "engine/column_text.h"
#include "engine/conflict_rules.h"
#include "engine/run_confirmation.h"

#include <gtest/gtest.h>

namespace nupera {
namespace {

// Up to 338 (LZ) the letters follow the usual two-letter scheme. Beyond that the first letter
// drops out and only the place within 26 remains: 339 = 13 * 26 + 1 gives A, and 32767 = 1260 * 26
// + 7 gives G. Zero and negative input returns a text too, without an exception.
TEST(ColumnLetters, FollowsTheLetterTables)
{
    const struct {
        int column;
        const char* letters;
    } cases[] = {{1, "A"},    {26, "Z"},  {27, "AA"}, {52, "AZ"}, {53, "BA"}, {255, "IU"}, {256, "IV"},
                 {338, "LZ"}, {339, "A"}, {364, "Z"}, {0, "Z"},   {-1, ""},   {-26, "Z"},  {32767, "G"}};
    for (const auto& c : cases)
        EXPECT_EQ(英字列に変換(c.column), QString::fromLatin1(c.letters)) << c.column;
}

TEST(ColumnLetters, NumbersBeyondSixteenBitsAreErrors)
{
    // -32768 is refused although a signed 16-bit integer can hold it, while 32767 in the table
    // above still converts.
    for (int column : {-32768, 32768, -40000}) {
        try {
            英字列に変換(column);
            // Reached only when nothing was thrown. The try block is used in place of EXPECT_THROW
            // because the error code is compared as well as the type.
            ADD_FAILURE() << column;
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), ErrorCode::ColumnInvalid);
        }
    }
}

TEST(ColumnText, NumericValue)
{
    EXPECT_EQ(numericValue(QStringLiteral(" 7 ")), 7.0);
    EXPECT_EQ(numericValue(QStringLiteral("07")), 7.0);
    EXPECT_EQ(numericValue(QStringLiteral("2.5")), 2.5);
    EXPECT_EQ(numericValue(QStringLiteral("-3")), -3.0);
    for (const char* text : {"", "   ", "abc", "3a", "C", "nan", "inf"})
        EXPECT_FALSE(numericValue(QString::fromLatin1(text))) << text;
}

TEST(ColumnText, ColumnNumberOfAConfirmedSetting)
{
    EXPECT_EQ(columnNumberOf(QStringLiteral("3")), 3);
    EXPECT_EQ(columnNumberOf(QStringLiteral("07")), 7);
    EXPECT_EQ(columnNumberOf(QStringLiteral("2.7")), 2);  // the leading number, not the rounded one
    EXPECT_EQ(columnNumberOf(QStringLiteral("256")), 256);
    EXPECT_EQ(columnNumberOf(QStringLiteral("16384")), 16384);  // XFD
    // 0 and 16385 lie one step outside the accepted range of 1 to 16384. 99999999999 does not fit
    // a 32-bit int, so it has to be refused, not wrapped into a column that looks valid.
    for (const char* text : {"", "0", "16385", "-1", "x3", "99999999999"}) {
        try {
            columnNumberOf(QString::fromLatin1(text));
            ADD_FAILURE() << text;
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), ErrorCode::ColumnInvalid) << text;
        }
    }
}

TEST(ColumnText, RoundsHalvesToEven)
{
    // Differs from columnNumberOf, which takes the leading number: 3.5 is 4 here but 3 there. Zero
    // is a legal result, so the lower limit of 1 is left to the callers.
    EXPECT_EQ(roundToColumnNumber(2.5), 2);
    EXPECT_EQ(roundToColumnNumber(3.5), 4);
    EXPECT_EQ(roundToColumnNumber(-0.4), 0);
    EXPECT_THROW(roundToColumnNumber(40000), Error);
}

TEST(ColumnChecks, AddressColumn)
{
    const QString notANumber = QStringLiteral("対象の住所が記述されている列を数字で指定して下さい");
    // The two sentences are parted by two bare carriage returns, not by the CR LF pairs of the
    // conflict messages. The comparison is exact, so the difference matters.
    const QString tooFar = QStringLiteral("対象ファイルの列数を超える列を設定しようとしています。\r\r"
                                          "対象の住所が記述されている列を指定して下さい");
    const struct {
        const char* text;
        const QString* message;  // null: passes
    } cases[] = {{"", &notANumber}, {"abc", &notANumber}, {"6", &tooFar},  {"5.5", &tooFar},
                 {"5", nullptr},    {"0", nullptr},       {"-2", nullptr}, {" 3 ", nullptr}};
    for (const auto& c : cases) {
        // The second argument is the file's column count, so 6 and 5.5 are too far for 5 columns.
        // There is no lower limit at this stage: 0 and -2 pass here and are refused only by
        // 対象住所列番号チェック.
        const ColumnCheckResult result = 対象住所列チェック(QString::fromLatin1(c.text), 5);
        if (c.message) {
            // Has to be an ASSERT, because the next lines dereference failure.
            ASSERT_TRUE(result.failure) << c.text;
            EXPECT_EQ(result.failure->message, *c.message) << c.text;
            EXPECT_EQ(result.failure->correctedText, "1");
        } else {
            EXPECT_FALSE(result.failure) << c.text;
        }
    }
}

TEST(ColumnChecks, OutputColumns)
{
    // An output column may stay empty: that is no failure, but there is no column to scroll to
    // either.
    EXPECT_FALSE(変換後住所列チェック(QString()).failure);
    EXPECT_FALSE(変換後住所列チェック(QString()).scrollPosition);
    EXPECT_EQ(変換後住所列チェック(QStringLiteral("07")).scrollPosition, 7);
    EXPECT_EQ(変換後住所列チェック(QStringLiteral("255")).scrollPosition, 255);
    // A half goes to the even neighbour, so 4.5 scrolls to column 4.
    EXPECT_EQ(郵便番号列チェック(QStringLiteral("4.5")).scrollPosition, 4);
    // 0.3 and 255.7 lie inside the range but round to 0 and 256.
    for (const char* text : {"256", "0", "-3", "0.3", "0.5", "255.5", "255.7"}) {
        // The halves at the two edges are refused as well: 0.5 becomes 0 and 255.5 becomes 256.
        const ColumnCheckResult address = 変換後住所列チェック(QString::fromLatin1(text));
        ASSERT_TRUE(address.failure) << text;
        EXPECT_EQ(address.failure->message, QStringLiteral("住所を出力する列を数字(255列以内)で指定して下さい"));
        EXPECT_EQ(address.failure->correctedText, QString());
        const ColumnCheckResult postal = 郵便番号列チェック(QString::fromLatin1(text));
        ASSERT_TRUE(postal.failure) << text;
        EXPECT_EQ(postal.failure->message, QStringLiteral("郵便番号を出力する列を数字(255列以内)で指定して下さい"));
    }
    // Text that is no number gets a message without the 255-column limit, unlike a number out of
    // range.
    EXPECT_EQ(変換後住所列チェック(QStringLiteral("abc")).failure->message,
              QStringLiteral("住所を出力する列を数字で指定して下さい"));
    EXPECT_EQ(郵便番号列チェック(QStringLiteral("abc")).failure->message,
              QStringLiteral("郵便番号を出力する列を数字で指定して下さい"));
}

TEST(ColumnChecks, TheRunTakesTheColumnTheConfirmationShows)
{
    const QString address = QStringLiteral("対象の住所が記述されている列を数字で指定して下さい");
    const QString output = QStringLiteral("住所を出力する列を数字で指定して下さい");
    const QString postal = QStringLiteral("郵便番号を出力する列を数字で指定して下さい");
    // A text passes when its leading number and its rounded value name the same column, and that
    // column is at least 1. 5.4 gives 5 both ways and 2.5 gives 2 both ways, but 2.6 gives 2 and
    // 3, and 3.5 gives 3 and 4. 1e1 is ten as a number although it starts with the digit 1.
    const struct {
        const char* text;
        bool passes;
    } cases[] = {{"5", true},   {"05", true},   {" 7 ", true},  {"5.4", true},  {"2.5", true},
                 {"255", true}, {"0", false},   {"-2", false},  {"0.3", false}, {"0.7", false},
                 {"+5", false}, {"1e1", false}, {"2.6", false}, {"3.5", false}};
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        const ColumnCheckResult results[] = {対象住所列番号チェック(text), 変換後住所列番号チェック(text),
                                             郵便番号列番号チェック(text)};
        const QString* messages[] = {&address, &output, &postal};
        // The index ties the two arrays together: 0 is the address column, 1 the output column and
        // 2 the postal code column. Keep both in that order.
        for (int box = 0; box < 3; ++box) {
            ASSERT_EQ(!results[box].failure, c.passes) << c.text << " box " << box;
            if (!c.passes) {
                EXPECT_EQ(results[box].failure->message, *messages[box]);
                EXPECT_EQ(results[box].failure->correctedText, box == 0 ? QStringLiteral("1") : QString());
            }
        }
    }
    // Only the address column is required; the two output columns may be empty.
    EXPECT_TRUE(対象住所列番号チェック(QString()).failure);
    EXPECT_FALSE(変換後住所列番号チェック(QString()).failure);
    EXPECT_FALSE(郵便番号列番号チェック(QString()).failure);
}

TEST(ConflictRules, FirstRuleThatHoldsWins)
{
    const struct {
        // Address, output and postal code column, then whether the address goes to another column
        // and whether a postal code is written. The first case breaks R1, R4 and R5 at once and
        // must report R1, so the order of the rules is part of what is tested.
        ColumnChoices choices;
        // R5 can hold on two grounds. Equal texts are enough even when the output column is not in
        // use, as with "5" and "5"; texts that differ but name one column, as "05" and "5", count
        // only when that column is written to.
        std::optional<ConflictRule> expected;
    } cases[] = {
        {{"3", "3", "3", true, true}, ConflictRule::R1},
        {{"3", "", "", true, true}, ConflictRule::R2},
        {{"3", "5", "", true, true}, ConflictRule::R3},
        {{"3", "5", "3", true, true}, ConflictRule::R4},
        {{"3", "5", "5", true, true}, ConflictRule::R5},
        {{"3", "5", "5", false, true}, ConflictRule::R5},  // a leftover converted-address column still counts
        {{"3", "3", "", false, false}, std::nullopt},      // overwriting: the hidden box is not compared with Text1
        {{"5", "05", "", true, false}, std::nullopt},      // texts, not numbers
        {{"3", "5", "6", true, true}, std::nullopt},
        {{"3", "", "3", false, false}, std::nullopt},  // no postal code: R3 … R5 do not apply
        // The postal code would land on the addresses: the columns count, not the texts.
        {{"5", "", "05", false, true}, ConflictRule::R4},
        {{"5", "", "5.4", false, true}, ConflictRule::R4},
        {{"3", "5", "05", true, true}, ConflictRule::R5},
        {{"3", "05", "5", true, true}, ConflictRule::R5},
        {{"3", "05", "5", false, true}, std::nullopt},  // the leftover is not written to
        {{"3", "5", "6", true, true}, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<Conflict> conflict = findConflict(c.choices);
        // Stops before the rules are compared, so that c.expected surely holds a value whenever
        // conflict does.
        ASSERT_EQ(conflict.has_value(), c.expected.has_value()) << c.choices.addressColumn.toStdString();
        if (conflict) {
            EXPECT_EQ(conflict->rule, *c.expected);
        }
    }
}

TEST(ConflictRules, MessagesHaveAnEmptyLineBetweenTheirTexts)
{
    EXPECT_EQ(findConflict({"3", "3", "", true, false})->message,
              QStringLiteral("対象住所列と 「違う列に書き込む」 を選択しながら、同じ列に書き込むようになっています。"
                             "\r\n\r\n選択値を見直して下さい。"));
    EXPECT_EQ(findConflict({"3", "5", "5", true, true})->message,
              QStringLiteral("修正住所の列に郵便番号を書き込むように列が設定されています。"
                             "\r\n\r\nどちらかの書き込む列を変えて設定して下さい。"));
}

// Fills in the three texts only. The option flags keep the defaults of 変換設定, and the caller sets
// the ones its case needs.
変換設定 confirmedChoices(const char* address, const char* output, const char* postal)
{
    変換設定 choices;
    choices.addressColumn = QString::fromLatin1(address);
    choices.outputColumn = QString::fromLatin1(output);
    choices.postalColumn = QString::fromLatin1(postal);
    return choices;
}

TEST(RunConfirmation, WorkedExample)
{
    変換設定 choices = confirmedChoices("3", "5", "6");
    choices.writeToOtherColumn = choices.withPrefecture = choices.writePostalCode = choices.withHyphen = true;
    // Rows come before columns in the arguments. The full-width space after は and the blank before
    // the first line break belong to the expected text.
    EXPECT_EQ(runConfirmation(choices, 120, 8), QStringLiteral("対象ファイルは　120 行 8 列です。\r\n\r\n"
                                                               "対象住所は 3 列(C列)で \r\n"
                                                               "5 列(E列)に修正などした住所を書込みます。\r\n\r\n"
                                                               "住所には県名から設定します。\r\n\r\n"
                                                               "郵便番号を 6 列(F列)にハイフォン付きで設定します。"));
}

TEST(RunConfirmation, OverwriteWithoutPrefectureOrPostalCode)
{
    // The texts are shown as they stand; the letters come from their nearest integers.
    変換設定 choices = confirmedChoices("05", "5", "");
    // withHyphen is set on purpose: with noPostalCode the postal code sentence is left out
    // altogether, hyphen or not. The leftover output text "5" is not shown either, since
    // overwriting repeats the address text "05".
    choices.overwriteAddress = choices.withoutPrefecture = choices.noPostalCode = choices.withHyphen = true;
    EXPECT_EQ(runConfirmation(choices, 3, 27),
              QStringLiteral("対象ファイルは　3 行 27 列です。\r\n\r\n"
                             "対象住所は 05 列(E列)で \r\n"
                             "修正などした住所を対象住所と同じ 05 列(E列)に上書きします。\r\n\r\n"
                             "住所には県名を設定しません。"));
    // Assigning a fresh object also clears the flags set above; otherwise both halves of an option
    // pair would be on.
    choices = confirmedChoices("27", "", "255");
    choices.overwriteAddress = choices.withPrefecture = choices.writePostalCode = choices.withoutHyphen = true;
    EXPECT_TRUE(runConfirmation(choices, 1, 30)
                    .endsWith(QStringLiteral("\r\n\r\n郵便番号を 255 列(IU列)にハイフォン無しで設定します。")));
    EXPECT_TRUE(runConfirmation(choices, 1, 30).contains(QStringLiteral("対象住所は 27 列(AA列)で ")));
}

}  // namespace
}  // namespace nupera
