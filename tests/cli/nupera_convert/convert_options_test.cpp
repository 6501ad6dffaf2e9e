/*
 * Tests the convert command from its arguments to its reports. A line is parsed into options, or
 * into a request for help or the version; the options then go to separate steps that derive the
 * conversion settings, look for columns in conflict, and apply the limits that depend on the
 * workbook's format. The start checks run on test databases written to temporary folders and
 * damaged in different ways, and each refusal is compared by error code and wording. The last test
 * fixes the text of the reports.
 */
#include "cli/nupera_convert_options.h"
#include "cli/nupera_convert_session.h"
#include "cli/usage_error.h"
#include "test_database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace nupera::convert {
namespace {

// Usage errors pass through to the caller; the result is a variant, so a test must pick the
// alternative it expects.
ConvertCommand parse(const char* line)
{
    return parseConvertArguments(QString::fromUtf8(line).split(QChar(u' '), Qt::SkipEmptyParts));
}

// Why the start check refuses the database, if it does.
std::optional<Error> startCheckRefusal(const QString& path, const QByteArray& password)
{
    // A refusal arrives as a thrown Error; it is returned by value so that tests can look at its
    // code and description, and nothing returned means the database passed.
    try {
        openCheckedDatabase(path, password);
    } catch (const Error& error) {
        return error;
    }
    return std::nullopt;
}

TEST(ConvertOptions, FullCommandLine)
{
    // Columns are given both ways on purpose: C and E must come out as 3 and 5, just as 4 stays 4.
    const ConvertCommand result =
        parse("book.xls --sheet S1 --address-column C --output-column 4 --postal-column E --no-hyphen --no-prefecture "
              "--output out.xls --database db.MDB --settings s.ini --report json");
    const auto* options = std::get_if<ConvertOptions>(&result);
    // Stops the test here if the line was read as a help or version request, since the pointer is
    // used below.
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->workbook, "book.xls");
    EXPECT_EQ(options->sheet, "S1");
    EXPECT_EQ(options->addressColumn, 3);
    EXPECT_EQ(options->outputColumn, 4);
    EXPECT_EQ(options->postalColumn, 5);
    EXPECT_FALSE(options->withHyphen);
    EXPECT_FALSE(options->withPrefecture);
    EXPECT_EQ(options->output, "out.xls");
    EXPECT_EQ(options->report, ReportFormat::Json);

    // The settings keep columns as decimal text, so C becomes "3", and hold each choice as a pair
    // of opposite switches. Both switches of a pair are checked, because setting one does not by
    // itself clear the other.
    const 変換設定 settings = conversionSettingsOf(*options);
    EXPECT_EQ(settings.addressColumn, "3");
    EXPECT_EQ(settings.outputColumn, "4");
    EXPECT_EQ(settings.postalColumn, "5");
    EXPECT_TRUE(settings.writeToOtherColumn && !settings.overwriteAddress);
    EXPECT_TRUE(settings.writePostalCode && !settings.noPostalCode);
    EXPECT_TRUE(settings.withoutPrefecture && !settings.withPrefecture);
    EXPECT_TRUE(settings.withoutHyphen && !settings.withHyphen);
}

TEST(ConvertOptions, DefaultsMeanOverwriteWithPrefectureAndNoPostalCode)
{
    // Without an output column the address is overwritten, and without a postal column no postal
    // code is written and its column stays empty.
    const ConvertCommand result = parse("book.xls --sheet S1 --address-column 2");
    const 変換設定 settings = conversionSettingsOf(std::get<ConvertOptions>(result));
    EXPECT_TRUE(settings.overwriteAddress);
    EXPECT_TRUE(settings.noPostalCode);
    EXPECT_EQ(settings.postalColumn, QString());
    EXPECT_TRUE(settings.withPrefecture);
    EXPECT_TRUE(settings.withHyphen);
}

TEST(ConvertOptions, WrongUsage)
{
    // The empty line also lacks a sheet and a column, yet the message asks for the workbook, which
    // fixes which problem is told first. XFE is 24*676+6*26+5 = 16385, one past the last column
    // the parser accepts.
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"", "ブックを指定して下さい。"},
        {"--sheet S --address-column 1", "ブックを指定して下さい。"},
        {"a.xls b.xls --sheet S --address-column 1", "ブックは一つだけ指定して下さい。"},
        {"a.xls --address-column 1", "--sheet でシート名を指定して下さい。"},
        {"a.xls --sheet S", "--address-column で住所の列を指定して下さい。"},
        {"a.xls --sheet S --address-column XFE",
         "--address-column の列「XFE」は 1 … 16384 の番号か A … XFD の英字で指定して下さい。"},
        {"a.xls --sheet S --address-column 1 --report xml", "--report には text か json を指定して下さい。"},
        {"a.xls --sheet S --address-column 1 --bogus", "不明なオプションです: --bogus"},
        {"a.xls --sheet S --address-column", "--address-column の後に値がありません。"},
        {"a.xls --sheet S --address-column 1 --sheet T", "--sheet が2回指定されています。"},
        {"a.xls --sheet S --address-column 1 --output=", "--output の値が空です。"},
    };
    for (const auto& c : cases) {
        try {
            parse(c.line);
            // Reached only if the line was accepted; the failure is recorded and the loop goes on
            // to the remaining lines.
            ADD_FAILURE() << "accepted: " << c.line;
        } catch (const cli::UsageError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message)) << c.line;
        }
    }
    // Help and version are answered even though the workbook, the sheet and the address column are
    // missing.
    EXPECT_TRUE(std::holds_alternative<HelpRequested>(parse("--help")));
    EXPECT_TRUE(std::holds_alternative<HelpRequested>(parse("a.xls -h")));
    EXPECT_TRUE(std::holds_alternative<VersionRequested>(parse("--version")));
}

TEST(ConvertOptions, UsageTextListsEveryOption)
{
    // The options below are listed by hand, so a new option has to be added here to be covered.
    const QString usage = usageText();
    EXPECT_TRUE(usage.startsWith(QStringLiteral("使い方: nupera-convert ブック --sheet シート名 --address-column 列")));
    for (const char* option : {"--output-column 列", "--postal-column 列", "--no-hyphen", "--no-prefecture",
                               "--output ファイル", "--database ファイル", "--settings ファイル", "--report text|json"})
        EXPECT_TRUE(usage.contains(QString::fromUtf8(option))) << option;
}

TEST(ConvertOptions, ConflictsCompareColumnNumbersHoweverWritten)
{
    // R1 is the output column equal to the address column, R4 the postal column equal to the
    // address column, and R5 the postal column equal to the output column. In the R5 case D and 4
    // are the same column.
    const struct {
        const char* line;
        std::optional<ConflictRule> rule;
    } cases[] = {
        {"b --sheet S --address-column C --output-column 3", ConflictRule::R1},
        {"b --sheet S --address-column 3 --postal-column C", ConflictRule::R4},
        {"b --sheet S --address-column 3 --output-column D --postal-column 4", ConflictRule::R5},
        {"b --sheet S --address-column 3 --output-column D --postal-column E", std::nullopt},
        {"b --sheet S --address-column 3", std::nullopt},
    };
    for (const auto& c : cases) {
        // These lines must parse without an error: a conflict is found only by this later step,
        // and std::get throws if the result is not options.
        const std::optional<Conflict> conflict = conflictOf(std::get<ConvertOptions>(parse(c.line)));
        // Once both sides are known to agree, a conflict found means that c.rule has a value to
        // compare with.
        ASSERT_EQ(conflict.has_value(), c.rule.has_value()) << c.line;
        if (conflict) {
            EXPECT_EQ(conflict->rule, *c.rule) << c.line;
        }
    }
}

// Each way the database can fail tells its own number and cause, never
// "damaged, download again" for a wrong password or a missing permission.
TEST(ConvertStartChecks, DatabaseFailuresCarryTheirCause)
{
    QTemporaryDir dir;
    // All cases share this path, and each prepares the file anew before it is checked.
    const QString path = dir.filePath(QStringLiteral("2008 ヌペラ北海道.MDB"));
    struct Case {
        const char* what;
        std::function<void()> prepare;
        QByteArray password;
        std::optional<ErrorCode> code;
        const char* saying;
    };
    testing::TestDatabaseContent aomori;
    aomori.prefecture = QStringLiteral("青森県");
    testing::TestDatabaseContent noPrefecture;
    // Leaves the database without a prefecture, which has its own error code, apart from the one
    // for a wrong prefecture.
    noPrefecture.prefecture.reset();
    // The content is copied into the returned function, because the argument, a temporary for
    // write({}), is gone when the case runs. The path can be held by reference, since it outlives
    // the cases.
    const auto write = [&](const testing::TestDatabaseContent& content) {
        return [&path, content] { testing::writeTestDatabase(path, content); };
    };
    // A sound database that loses its last 100 bytes must be told as damaged, although the
    // password is right.
    const auto cutShort = [&] {
        testing::writeTestDatabase(path, {});
        QFile file(path);
        // In a lambda an assertion that fails leaves only the lambda, so the case would still go
        // on to the check.
        ASSERT_TRUE(file.resize(file.size() - 100));
    };
    const auto garbage = [&] {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
    };
    const Case cases[] = {
        {"sound", write({}), testing::kTestPassword, std::nullopt, ""},
        {"wrong password", write({}), "Wrong123", ErrorCode::DatabaseOpenFailed, "パスワードが違う"},
        {"cut short", cutShort, testing::kTestPassword, ErrorCode::DatabaseDamaged, "壊れています"},
        // Whole pages of something else cannot be told from a wrong key.
        {"not a database", garbage, testing::kTestPassword, ErrorCode::DatabaseOpenFailed, "ファイルではありません"},
        {"another prefecture", write(aomori), testing::kTestPassword, ErrorCode::DatabaseWrongPrefecture, "青森県"},
        {"no prefecture", write(noPrefecture), testing::kTestPassword, ErrorCode::TargetPrefectureMissing,
         "対象都道府県"},
        {"missing", [&] { QFile::remove(path); }, testing::kTestPassword, ErrorCode::DatabaseNotFound,
         "見つかりません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        const std::optional<Error> refusal = startCheckRefusal(path, c.password);
        ASSERT_EQ(refusal.has_value(), c.code.has_value());
        // The sound database has no refusal to look into, and reading one below would be invalid.
        if (!c.code)
            continue;
        EXPECT_EQ(refusal->code(), *c.code);
        EXPECT_TRUE(refusal->description().contains(QString::fromUtf8(c.saying)))
            << refusal->description().toStdString();
        // Whichever password was tried, the right or the wrong one, the message must not repeat
        // it.
        EXPECT_FALSE(refusal->description().contains(QString::fromLatin1(c.password)));
    }
}

TEST(ConvertStartChecks, DatabaseWithoutReadPermission)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("2008 ヌペラ北海道.MDB"));
    testing::writeTestDatabase(path, {});
    // The database is sound and the password right, so the missing read permission is the only
    // reason left for a refusal.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    const std::optional<Error> refusal = startCheckRefusal(path, testing::kTestPassword);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->code(), ErrorCode::DatabaseUnreadable);
    EXPECT_TRUE(refusal->description().contains(QStringLiteral("権限")));
}

TEST(ConvertStartChecks, TablesAreLeftForTheRunToLoad)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("2008 ヌペラ北海道.MDB"));
    testing::writeTestDatabase(path, {});
    // With a table dropped the start check still passes, so passing it does not mean that the run
    // will find its tables.
    testing::executeOnTestDatabase(path, QStringLiteral("DROP TABLE 大合併"));
    EXPECT_FALSE(startCheckRefusal(path, testing::kTestPassword).has_value());
}

TEST(ConvertStartChecks, MissingDatabaseNamesEveryPlaceTried)
{
    QTemporaryDir dir;
    const QString here = QStringLiteral("2008 ヌペラ北海道.MDB");
    const QString beside = dir.filePath(here);
    // One place is absolute and the other relative; the message must give the relative one in
    // full, resolved against the current folder. The test relies on that folder not holding a file
    // of this name.
    const std::optional<Error> missing = databaseFileMissing({beside, here});
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->code(), ErrorCode::DatabaseNotFound);
    EXPECT_TRUE(missing->description().contains(QDir::current().absoluteFilePath(here)));
    EXPECT_TRUE(missing->description().contains(beside));

    // When both places are the same path, the message names it once.
    const std::optional<Error> fromTheProgramsFolder = databaseFileMissing({beside, beside});
    ASSERT_TRUE(fromTheProgramsFolder);
    EXPECT_EQ(fromTheProgramsFolder->description().count(beside), 1);

    // A file at one of the places is enough, even though the other is still missing.
    testing::writeTestDatabase(beside, {});
    EXPECT_FALSE(databaseFileMissing({beside, here}));
}

TEST(ConvertOptions, OutputNamedForAnotherFormatIsRefused)
{
    // Content decides between .xls and .xlsx; .xlsx and .xlsm share one format, so there the
    // workbook's own extension decides, and a.xlsm may not become o.xlsx. Case is ignored, an
    // extension of no workbook format such as .bak passes, and an empty output means that none was
    // named. From a.dat, which names neither kind, o.xlsm is accepted.
    const struct {
        const char* workbook;
        book::Format format;
        const char* output;
        bool refused;
    } cases[] = {
        {"a.xls", book::Format::Xls, "o.xls", false},
        {"a.xls", book::Format::Xls, "O.XLS", false},
        {"a.xls", book::Format::Xls, "o.xlsx", true},
        {"a.xls", book::Format::Xls, "o.xlsm", true},
        {"a.xls", book::Format::Xls, "o.bak", false},
        {"a.xls", book::Format::Xls, "", false},
        {"a.xlsx", book::Format::Xlsx, "o.xlsx", false},
        {"a.xlsx", book::Format::Xlsx, "o.xls", true},
        {"a.xlsx", book::Format::Xlsx, "o.xlsm", true},
        {"a.xlsm", book::Format::Xlsx, "o.xlsm", false},
        {"a.xlsm", book::Format::Xlsx, "o.xlsx", true},
        // The format is told by content: an .xls name over .xlsx content.
        {"a.xls", book::Format::Xlsx, "o.xls", true},
        {"a.dat", book::Format::Xlsx, "o.xlsm", false},
    };
    for (const auto& c : cases) {
        // Filled in directly rather than parsed, since only the two names matter; the format is
        // passed separately because the options do not know it.
        ConvertOptions options;
        options.workbook = QString::fromUtf8(c.workbook);
        options.output = QString::fromUtf8(c.output);
        const std::optional<QString> refusal = outputNameRefusal(options, c.format);
        EXPECT_EQ(refusal.has_value(), c.refused) << c.workbook << " -> " << c.output;
        if (refusal)
            EXPECT_TRUE(refusal->contains(options.output)) << refusal->toStdString();
    }
}

TEST(ConvertOptions, XlsColumnsStopAtIuWithTheDesktopProgramsMessages)
{
    // XFD is 24*676+6*26+4 = 16384, the last column the parser accepts. The narrower limit of .xls
    // is therefore a separate step: IV, which is 256, is refused, and IU, which is 255, passes.
    ConvertOptions options = std::get<ConvertOptions>(parse("a.xls --sheet S --address-column 1 --output-column XFD"));
    EXPECT_EQ(options.outputColumn, 16384);
    EXPECT_EQ(xlsColumnRefusal(options), QStringLiteral("住所を出力する列を数字(255列以内)で指定して下さい"));
    options = std::get<ConvertOptions>(parse("a.xls --sheet S --address-column 1 --postal-column IV"));
    EXPECT_EQ(xlsColumnRefusal(options), QStringLiteral("郵便番号を出力する列を数字(255列以内)で指定して下さい"));
    options =
        std::get<ConvertOptions>(parse("a.xls --sheet S --address-column 1 --output-column IU --postal-column 2"));
    EXPECT_EQ(xlsColumnRefusal(options), std::nullopt);
}

TEST(ConvertReports, JsonAndTerminalText)
{
    // The five counts appear in the order given, and the last four add up to the first: 12+95+10+3
    // = 120. Quotes and backslashes in the paths are escaped, while 北 is written as it is.
    EXPECT_EQ(
        jsonReport({120, 12, 95, 10, 3}, QStringLiteral("a \"b\"\\北.xls"), QStringLiteral("/d/\"x\".MDB")),
        QStringLiteral("{\"target_rows\":120,\"merger_corrected\":12,\"notation_aligned\":95,\"unchanged\":10,"
                       "\"unsupported\":3,\"saved\":\"a \\\"b\\\"\\\\北.xls\",\"database\":\"/d/\\\"x\\\".MDB\"}"));
    // A "\r\n" pair becomes one line break and a lone "\r" becomes one as well, so the blank lines
    // are kept and not doubled.
    EXPECT_EQ(terminalText(QStringLiteral("a\r\n\r\nb\r\rc")), QStringLiteral("a\n\nb\n\nc"));
}

}  // namespace
}  // namespace nupera::convert
