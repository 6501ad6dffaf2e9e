#include "cli/nupera_convert_options.h"
#include "cli/nupera_convert_session.h"
#include "cli/usage_error.h"
#include "test_database.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace nupera::convert {
namespace {

ConvertCommand parse(const char* line)
{
    return parseConvertArguments(QString::fromUtf8(line).split(QChar(u' '), Qt::SkipEmptyParts));
}

TEST(ConvertOptions, FullCommandLine)
{
    const ConvertCommand result =
        parse("book.xls --sheet S1 --address-column C --output-column 4 --postal-column E --no-hyphen --no-prefecture "
              "--output out.xls --database db.MDB --settings s.ini --report json");
    const auto* options = std::get_if<ConvertOptions>(&result);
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
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"", "ブックを指定して下さい。"},
        {"--sheet S --address-column 1", "ブックを指定して下さい。"},
        {"a.xls b.xls --sheet S --address-column 1", "ブックは一つだけ指定して下さい。"},
        {"a.xls --address-column 1", "--sheet でシート名を指定して下さい。"},
        {"a.xls --sheet S", "--address-column で住所の列を指定して下さい。"},
        {"a.xls --sheet S --address-column IV",
         "--address-column の列「IV」は 1 … 255 の番号か A … IU の英字で指定して下さい。"},
        {"a.xls --sheet S --address-column 1 --report xml", "--report には text か json を指定して下さい。"},
        {"a.xls --sheet S --address-column 1 --bogus", "不明なオプションです: --bogus"},
        {"a.xls --sheet S --address-column", "--address-column の後に値がありません。"},
        {"a.xls --sheet S --address-column 1 --sheet T", "--sheet が2回指定されています。"},
        {"a.xls --sheet S --address-column 1 --output=", "--output の値が空です。"},
    };
    for (const auto& c : cases) {
        try {
            parse(c.line);
            ADD_FAILURE() << "accepted: " << c.line;
        } catch (const cli::UsageError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message)) << c.line;
        }
    }
    EXPECT_TRUE(std::holds_alternative<HelpRequested>(parse("--help")));
    EXPECT_TRUE(std::holds_alternative<HelpRequested>(parse("a.xls -h")));
}

TEST(ConvertOptions, UsageTextListsEveryOption)
{
    const QString usage = usageText();
    EXPECT_TRUE(usage.startsWith(QStringLiteral("使い方: nupera-convert ブック --sheet シート名 --address-column 列")));
    for (const char* option : {"--output-column 列", "--postal-column 列", "--no-hyphen", "--no-prefecture",
                               "--output ファイル", "--database ファイル", "--settings ファイル", "--report text|json"})
        EXPECT_TRUE(usage.contains(QString::fromUtf8(option))) << option;
}

TEST(ConvertOptions, ConflictsCompareColumnNumbersHoweverWritten)
{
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
        const std::optional<Conflict> conflict = conflictOf(std::get<ConvertOptions>(parse(c.line)));
        ASSERT_EQ(conflict.has_value(), c.rule.has_value()) << c.line;
        if (conflict) {
            EXPECT_EQ(conflict->rule, *c.rule) << c.line;
        }
    }
}

TEST(ConvertStartChecks, DatabaseMessages)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("2008 ヌペラ北海道.MDB"));
    EXPECT_EQ(databaseFileMissingMessage(path),
              QStringLiteral("★ ") + path +
                  QStringLiteral(" が存在しません ★\r\n\r\n < nupera-convert > と同じフォルダ配下に ") + path +
                  QStringLiteral(" を置いて下さい"));
    const QString refused =
        QStringLiteral("この　2008 ヌペラ北海道.MDB　は壊れています。　再度ダウンロードしてください");

    testing::writeTestDatabase(path, {});
    EXPECT_EQ(databaseFileMissingMessage(path), std::nullopt);
    auto refusal = [&](const QByteArray& password) { return checkAndLoadReference(path, password).refusal; };
    EXPECT_EQ(refusal(testing::kTestPassword), std::nullopt);
    EXPECT_EQ(refusal("Wrong123"), refused);

    testing::TestDatabaseContent aomori;
    aomori.prefecture = QStringLiteral("青森県");
    testing::writeTestDatabase(path, aomori);
    EXPECT_EQ(refusal(testing::kTestPassword), refused);

    // A missing address table passes the start check and fails where the run would load it.
    testing::writeTestDatabase(path, {});
    testing::executeOnTestDatabase(path, QStringLiteral("DROP TABLE 大合併"));
    const CheckedReference broken = checkAndLoadReference(path, testing::kTestPassword);
    EXPECT_FALSE(broken.refusal);
    EXPECT_FALSE(broken.data);
    EXPECT_TRUE(broken.loadFailure);

    testing::TestDatabaseContent empty;
    empty.prefecture.reset();
    testing::writeTestDatabase(path, empty);
    EXPECT_EQ(refusal(testing::kTestPassword), refused);
}

TEST(ConvertReports, JsonAndTerminalText)
{
    EXPECT_EQ(jsonReport({120, 12, 95, 10, 3}, QStringLiteral("a \"b\"\\北.xls")),
              QStringLiteral("{\"target_rows\":120,\"merger_corrected\":12,\"notation_aligned\":95,\"unchanged\":10,"
                             "\"unsupported\":3,\"saved\":\"a \\\"b\\\"\\\\北.xls\"}"));
    EXPECT_EQ(terminalText(QStringLiteral("a\r\n\r\nb\r\rc")), QStringLiteral("a\n\nb\n\nc"));
}

}  // namespace
}  // namespace nupera::convert
