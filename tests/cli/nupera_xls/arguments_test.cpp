/*
 * Checks how parseXlsArguments turns a list of command-line words into one alternative of the
 * XlsCommand variant, and how it refuses bad input by throwing UsageError. The accepted cases pull
 * out SetCommand, SheetsCommand or DumpCommand and compare their fields. The refused cases sit in
 * a table of WrongUsage entries that drives a single parameterized test. The tests create no
 * workbook: file names are just words to be parsed.
 */
#include "cli/nupera_xls_arguments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace nupera::cli {
namespace {

// Reads the literals as UTF-8, so Japanese file and sheet names reach the parser intact. Each
// element stays one argument, blanks included.
QStringList argumentsFrom(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts) {
        list.append(QString::fromUtf8(text));
    }
    return list;
}

// The EXPECT_TRUE does not stop the helper. With another alternative, std::get throws
// std::bad_variant_access, so the test fails rather than going on with a wrong command.
SetCommand parsedSet(std::initializer_list<const char*> texts)
{
    const XlsCommand command = parseXlsArguments(argumentsFrom(texts));
    EXPECT_TRUE(std::holds_alternative<SetCommand>(command));
    return std::get<SetCommand>(command);
}

TEST(XlsArgumentsTest, SetTakesItsCellAndOptionsInAnyOrder)
{
    // The positional order is file, sheet, row, column, text, whatever options stand between them.
    // --text-format is a flag and takes no value, so the 65536 behind it is the row. Lower-case
    // "iv" is I = 9 and V = 22, thus 9 * 26 + 22 = 256. An option's value may follow as its own
    // word or after "=".
    const SetCommand set = parsedSet(
        {"set", "--color", "3", "ブック.xls", "住所録", "--text-format", "65536", "iv", "北海道", "--output=出力.xls"});
    EXPECT_EQ(set.file, QStringLiteral("ブック.xls"));
    EXPECT_EQ(set.sheet, QStringLiteral("住所録"));
    EXPECT_EQ(set.row, 65536);
    EXPECT_EQ(set.column, 256);
    EXPECT_EQ(set.text, QStringLiteral("北海道"));
    EXPECT_EQ(set.colorIndex, 3);
    EXPECT_TRUE(set.textFormat);
    EXPECT_EQ(set.output, QStringLiteral("出力.xls"));
}

TEST(XlsArgumentsTest, SetWithoutOptionsSavesInPlaceAndLeavesColorAlone)
{
    // An empty last argument still counts as a given text; leaving it out altogether is the
    // refused case SetWithoutText.
    const SetCommand set = parsedSet({"set", "a.xls", "Sheet1", "1", "B", ""});
    EXPECT_EQ(set.column, 2);
    EXPECT_TRUE(set.text.isEmpty());
    EXPECT_FALSE(set.colorIndex.has_value());
    EXPECT_FALSE(set.textFormat);
    EXPECT_FALSE(set.output.has_value());
}

TEST(XlsArgumentsTest, DoubleDashLetsATextAndASheetBeginWithDashes)
{
    // Words after "--" are positional even when they look like options, so the second "--color" is
    // the text. The first one stands before it and sets index 0, which must stay distinct from an
    // unset colorIndex.
    const SetCommand set = parsedSet({"set", "--color", "0", "--", "a.xls", "--sheet", "2", "C", "--color"});
    EXPECT_EQ(set.sheet, QStringLiteral("--sheet"));
    EXPECT_EQ(set.text, QStringLiteral("--color"));
    EXPECT_EQ(set.colorIndex, 0);
}

TEST(XlsArgumentsTest, SheetsAndDumpTakeTheirPositionalArguments)
{
    const XlsCommand sheets = parseXlsArguments(argumentsFrom({"sheets", "a b.xls"}));
    ASSERT_TRUE(std::holds_alternative<SheetsCommand>(sheets));
    EXPECT_EQ(std::get<SheetsCommand>(sheets).file, QStringLiteral("a b.xls"));

    const XlsCommand dump = parseXlsArguments(argumentsFrom({"dump", "a.xls", "シート 1"}));
    ASSERT_TRUE(std::holds_alternative<DumpCommand>(dump));
    EXPECT_EQ(std::get<DumpCommand>(dump).sheet, QStringLiteral("シート 1"));

    // Help wins over the missing file and sheet, which would otherwise be refused.
    EXPECT_TRUE(std::holds_alternative<HelpCommand>(parseXlsArguments(argumentsFrom({"dump", "--help"}))));
}

// The name becomes the suffix of the test's name, so it must be unique and made of ASCII letters
// and digits.
struct WrongUsage {
    const char* name;
    std::vector<const char*> arguments;
};

class WrongUsageTest : public testing::TestWithParam<WrongUsage> {};

TEST_P(WrongUsageTest, IsRefusedWithAJapaneseReason)
{
    QStringList arguments;
    for (const char* text : GetParam().arguments) {
        arguments.append(QString::fromUtf8(text));
    }
    try {
        parseXlsArguments(arguments);
        FAIL() << "accepted: " << arguments.join(u' ').toStdString();
    } catch (const UsageError& error) {
        // Japanese text, not a bare English word.
        EXPECT_TRUE(std::any_of(error.message().cbegin(), error.message().cend(), [](QChar c) {
            // Kana and the common kanji lie above U+3000 and ASCII far below, so a message may
            // quote an option name as long as some Japanese stands beside it.
            return c.unicode() >= 0x3000;
        })) << error.message().toStdString();
    }
}

// Several entries sit just past a limit: row 1048577 is 2^20 + 1, and column XFE is 24 * 676 + 6 *
// 26 + 5 = 16385, one past XFD. "-5" as a text is refused because it starts with a dash and no
// "--" stands before it.
INSTANTIATE_TEST_SUITE_P(
    Arguments, WrongUsageTest,
    testing::Values(WrongUsage{"NoCommand", {}}, WrongUsage{"UnknownCommand", {"list", "a.xls"}},
                    WrongUsage{"SheetsWithoutFile", {"sheets"}},
                    WrongUsage{"SheetsWithTwoFiles", {"sheets", "a.xls", "b.xls"}},
                    WrongUsage{"DumpWithoutSheet", {"dump", "a.xls"}},
                    WrongUsage{"SheetsWithColour", {"sheets", "a.xls", "--color", "3"}},
                    WrongUsage{"DumpWithOutput", {"dump", "a.xls", "S", "--output", "b.xls"}},
                    WrongUsage{"SetWithoutText", {"set", "a.xls", "S", "1", "A"}},
                    WrongUsage{"SetWithTwoTexts", {"set", "a.xls", "S", "1", "A", "x", "y"}},
                    WrongUsage{"RowZero", {"set", "a.xls", "S", "0", "A", "x"}},
                    WrongUsage{"RowPastTheSheet", {"set", "a.xls", "S", "1048577", "A", "x"}},
                    WrongUsage{"RowNotWhole", {"set", "a.xls", "S", "1.5", "A", "x"}},
                    WrongUsage{"ColumnPastXfd", {"set", "a.xls", "S", "1", "XFE", "x"}},
                    WrongUsage{"ColourPastThePalette", {"set", "a.xls", "S", "1", "A", "x", "--color", "57"}},
                    WrongUsage{"ColourNegative", {"set", "a.xls", "S", "1", "A", "x", "--color", "-1"}},
                    WrongUsage{"ColourByName", {"set", "a.xls", "S", "1", "A", "x", "--color", "red"}},
                    WrongUsage{"ColourWithoutValue", {"set", "a.xls", "S", "1", "A", "x", "--color"}},
                    WrongUsage{"ColourTwice", {"set", "a.xls", "S", "1", "A", "x", "--color", "3", "--color", "5"}},
                    WrongUsage{"EmptyOutput", {"set", "a.xls", "S", "1", "A", "x", "--output="}},
                    WrongUsage{"UnknownOption", {"set", "a.xls", "S", "1", "A", "x", "--colour", "3"}},
                    WrongUsage{"FlagWithValue", {"set", "a.xls", "S", "1", "A", "x", "--text-format=yes"}},
                    WrongUsage{"TextWithADashBeforeDoubleDash", {"set", "a.xls", "S", "1", "A", "-5"}}),
    [](const testing::TestParamInfo<WrongUsage>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nupera::cli
