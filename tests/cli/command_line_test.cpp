/*
 * Tests the parsing of command lines against a small table of options, and the reading of column
 * arguments. Lines written as plain text are split into arguments and parsed; the tests then
 * compare the positional arguments, the options in order and the help and version flags, or the
 * exact wording of the refusal. The column tests fix the accepted range at both ends, in numbers
 * and in letters, and the message that names it.
 */
#include "cli/column_argument.h"
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace nupera::cli {
namespace {

// Empty parts are dropped, so a line cannot express an empty argument; a test that needs one
// builds the list itself.
QStringList argumentsOf(const char* line) { return QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts); }

// An option whose value name is empty takes no value: --no-hyphen leaves the next argument alone
// and refuses "=yes".
const std::array<OptionDefinition, 3> kOptions = {{
    {QStringLiteral("sheet"), QStringLiteral("シート名"), QStringLiteral("シート")},
    {QStringLiteral("output"), QStringLiteral("ファイル"), QStringLiteral("出力先")},
    {QStringLiteral("no-hyphen"), QString(), QStringLiteral("ハイフン無し")},
}};

ParsedArguments parsed(const char* line) { return parseArguments(argumentsOf(line), kOptions); }

// An accepted line gives a text that matches no expected message, so a refusal that fails to come
// shows up in the comparison.
QString refusal(const QStringList& arguments)
{
    try {
        parseArguments(arguments, kOptions);
    } catch (const UsageError& error) {
        return error.message();
    }
    return QStringLiteral("(accepted)");
}

TEST(CommandLine, ValuesFollowAnEqualsSignOrStandApartAndOptionsStandAnywhere)
{
    for (const char* line : {"a.xls --sheet S1 --no-hyphen b", "--sheet=S1 a.xls --no-hyphen b"}) {
        const ParsedArguments arguments = parsed(line);
        EXPECT_EQ(arguments.positional, QStringList({"a.xls", "b"})) << line;
        // Asserted, since the lines below index both options.
        ASSERT_EQ(arguments.options.size(), 2u) << line;
        EXPECT_EQ(arguments.options[0], std::make_pair(QStringLiteral("sheet"), QStringLiteral("S1"))) << line;
        EXPECT_EQ(arguments.options[1].first, QStringLiteral("no-hyphen")) << line;
        EXPECT_FALSE(arguments.helpRequested) << line;
    }
    // A value may itself begin with dashes, and "=" keeps the rest whole.
    EXPECT_EQ(parsed("--sheet --output").options[0].second, QStringLiteral("--output"));
    // Only the first "=" divides name from value, so the value here is "a=b.xls".
    EXPECT_EQ(parsed("--output=a=b.xls").options[0].second, QStringLiteral("a=b.xls"));
}

TEST(CommandLine, DoubleDashEndsTheOptions)
{
    // After "--" even --sheet, which would otherwise need a value, and -h are plain arguments.
    const ParsedArguments arguments = parsed("--no-hyphen -- --sheet -5 -h");
    EXPECT_EQ(arguments.positional, QStringList({"--sheet", "-5", "-h"}));
    EXPECT_EQ(arguments.options.size(), 1u);
    EXPECT_FALSE(arguments.helpRequested);
}

TEST(CommandLine, HelpInEitherFormAndVersion)
{
    EXPECT_TRUE(parsed("--help").helpRequested);
    EXPECT_TRUE(parsed("a.xls -h").helpRequested);
    EXPECT_TRUE(parsed("a.xls --version").versionRequested);
    EXPECT_FALSE(parsed("a.xls --version").helpRequested);
    EXPECT_FALSE(parsed("-- --version").versionRequested);
}

TEST(CommandLine, RefusalsNameTheOptionInOneWording)
{
    // The message names the option without its "=1", and -h followed by --help counts as the same
    // option given twice, named by its long form. A number such as -5 is refused as an unknown
    // option unless it follows "--".
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"--bogus", "不明なオプションです: --bogus"},
        {"a.xls --bogus=1", "不明なオプションです: --bogus"},
        {"-5", "不明なオプションです: -5"},
        {"--sheet A --sheet B", "--sheet が2回指定されています。"},
        {"--no-hyphen --no-hyphen", "--no-hyphen が2回指定されています。"},
        {"-h --help", "--help が2回指定されています。"},
        {"a.xls --sheet", "--sheet の後に値がありません。"},
        {"--no-hyphen=yes", "--no-hyphen には値を付けられません。"},
        {"--output=", "--output の値が空です。"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(argumentsOf(c.line)), QString::fromUtf8(c.message)) << c.line;
    // An empty argument after the option is refused just like "--output=".
    EXPECT_EQ(refusal({QStringLiteral("--sheet"), QString()}), QStringLiteral("--sheet の値が空です。"));
}

// The indent is 2 and the name column 17, followed by one space, so descriptions start after 20
// columns. "--output ファイル" fills the 17 exactly: 8 for the option, 1 for the space and 8 for four
// kana.
TEST(CommandLine, OptionListAlignsTheDescriptions)
{
    // Kana take two columns of a terminal.
    EXPECT_EQ(optionListText(kOptions, 2, 17), QStringLiteral("  --sheet シート名  シート\n"
                                                              "  --output ファイル 出力先\n"
                                                              "  --no-hyphen       ハイフン無し\n"));
}

TEST(ColumnArgument, NumbersAndLettersWithinTheRangeGiven)
{
    // Letters count in base 26 from A = 1, in either case: Az is 1*26+26 = 52, IU is 9*26+21 = 255
    // and IV is 256. Full-width letters and digits are refused, as are mixtures like A1 and
    // numbers too large for an integer.
    const struct {
        const char* text;
        int lastColumn;
        std::optional<int> column;
    } cases[] = {
        {"1", 255, 1},
        {"255", 255, 255},
        {"007", 255, 7},
        {"A", 255, 1},
        {"c", 255, 3},
        {"Az", 255, 52},
        {"IU", 255, 255},
        {"IV", 256, 256},
        {"256", 256, 256},
        // One past the last column, as letters and as a number.
        {"IV", 255, std::nullopt},
        {"256", 255, std::nullopt},
        {"IW", 256, std::nullopt},
        {"257", 256, std::nullopt},
        {"JA", 256, std::nullopt},
        {"AAA", 256, std::nullopt},
        {"0", 256, std::nullopt},
        {"", 256, std::nullopt},
        {"-1", 256, std::nullopt},
        {"A1", 256, std::nullopt},
        {"1A", 256, std::nullopt},
        {"Ａ", 256, std::nullopt},
        {"１", 256, std::nullopt},
        {"99999999999999999999", 256, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseColumnArgument(QString::fromUtf8(c.text), c.lastColumn), c.column)
            << c.text << " within " << c.lastColumn;
}

TEST(ColumnArgument, ProblemNamesTheRangeInNumbersAndLetters)
{
    // The letters of the range follow from the last column, 256 giving IV and 255 giving IU; the
    // first argument opens the sentence unchanged.
    EXPECT_EQ(columnArgumentProblem(QStringLiteral("列"), QStringLiteral("IW"), 256),
              QStringLiteral("列「IW」は 1 … 256 の番号か A … IV の英字で指定して下さい。"));
    EXPECT_EQ(columnArgumentProblem(QStringLiteral("--postal-column の列"), QStringLiteral("0"), 255),
              QStringLiteral("--postal-column の列「0」は 1 … 255 の番号か A … IU の英字で指定して下さい。"));
}

}  // namespace
}  // namespace nupera::cli
