/*
 * Runs the whole conversion against a real reference database in a temporary folder and an
 * in-memory sheet, then checks cells, counters and the preview. The fixture writes the database
 * and the settings file and fills in default settings. A test adds cells, adjusts settings and
 * calls run(), which loads the reference data anew and hands a fake workbook and recording hooks
 * to the conversion. Results can be read afterwards because workbook and hooks refer to fixture
 * members. The last test checks the closing text alone, from hand-made statistics.
 */
#include "engine/closing_report.h"
#include "engine/conversion_run.h"
#include "engine/run_opening.h"
#include "fake_sheet.h"
#include "test_database.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace nupera {
namespace {

using testing::FakeKind;
using testing::FakeSheet;
using testing::FakeWorkbook;
using testing::RecordingPreview;

QString u(const char16_t* text) { return QString::fromUtf16(text); }

class ConversionRunTest : public ::testing::Test {
protected:
    ConversionRunTest()
    {
        databasePath = dir.filePath(QStringLiteral("ref.MDB"));
        settingsPath = dir.filePath(QStringLiteral("nupera.ini"));
        testing::writeSettingsFile(settingsPath);
        testing::TestDatabaseContent content;
        // The pair turns 髙 into 高, so a cell with 髙町 finds the record 高町. In the addresses the
        // last field tells a merged place (1: 甲町 becomes 乙町) from one that only takes the postal
        // spelling (0).
        content.variants = {{u(u"髙"), u(u"高")}};
        content.addresses = {{u(u"甲町"), "0123456", u(u"乙町"), 1}, {u(u"高町"), "0440000", u(u"高町"), 0}};
        testing::writeTestDatabase(databasePath, content);

        settings.workbookPath = "book.xls";
        settings.sheetName = "Sheet1";
        settings.addressColumn = "1";
        settings.overwriteAddress = true;
        settings.noPostalCode = true;
        settings.withPrefecture = true;
        settings.withHyphen = true;
    }

    // gridRows is one more than the last row to convert: 121 ends at sheet row 120.
    RunOutcome run(int gridRows)
    {
        ReferenceData reference = loadReferenceData(databaseFromFiles(databasePath, settingsPath)());
        // The run takes over the workbook, but that writes through references to sheet and saves,
        // so both can be checked afterwards.
        auto workbook = std::make_unique<FakeWorkbook>("Sheet1", sheet, saves);
        RunEnvironment environment;
        environment.preview = &preview;
        environment.hooks.showProgress = [this](const QString& text) { progress.push_back(text); };
        environment.hooks.afterRow = [this](int row, int lastRow) {
            rowsSeen.push_back(row);
            lastRowSeen = lastRow;
        };
        environment.hooks.beforeSave = [this] {
            // The save count at the moment of the hook; 0 shows that the hook came before the
            // save.
            savesBeforeHook = saves;
            ++beforeSaveCalls;
        };
        return runConversion(settings, gridRows, std::move(reference), std::move(workbook), environment);
    }

    // Gives the code of the Error that stops the run. A run that ends normally is marked as a test
    // failure here, so the default code returned then cannot pass unnoticed.
    ErrorCode failureOf(int gridRows)
    {
        try {
            run(gridRows);
        } catch (const Error& error) {
            return error.code();
        }
        ADD_FAILURE() << "no error";
        return ErrorCode{};
    }

    QTemporaryDir dir;
    QString databasePath;
    QString settingsPath;
    変換設定 settings;
    FakeSheet sheet;
    RecordingPreview preview{3};
    int saves = 0;
    // -1 cannot be a save count, so it tells a hook that never ran from one that saw no save.
    int savesBeforeHook = -1;
    int beforeSaveCalls = 0;
    std::vector<QString> progress;
    std::vector<int> rowsSeen;
    int lastRowSeen = 0;
};

TEST_F(ConversionRunTest, ConvertsRowsOneToTheLastAndSavesOnceAtTheEnd)
{
    // Odd rows hit the merged record and even rows reach 高町 through the variant pair, 60 each up
    // to row 120. Row 121 has text too, to show that it is left alone.
    for (int row = 1; row <= 121; ++row)
        sheet.putText(row, 1, row % 2 ? u(u"甲町1") : u(u"髙町髙 2"));
    const RunOutcome outcome = run(121);
    EXPECT_EQ(sheet.highestRowRead(), 120);
    EXPECT_EQ(sheet.cell(121, 1).colorIndex, -1);
    // Only the matched 髙町 takes the record's spelling; the rest keeps its own 髙, loses the blank
    // and gets a wide digit.
    EXPECT_EQ(sheet.cell(120, 1).text, u(u"北海道高町髙２"));
    EXPECT_EQ(outcome.statistics, (変換統計{120, 60, 60, 0, 0}));
    EXPECT_EQ(outcome.report, closingReport(outcome.statistics));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(savesBeforeHook, 0);
    EXPECT_EQ(beforeSaveCalls, 1);
    EXPECT_EQ(rowsSeen.size(), 119u);  // every row but the last
    EXPECT_EQ(lastRowSeen, 120);
    EXPECT_EQ(preview.finished, 1);
}

TEST_F(ConversionRunTest, RowCountLimits)
{
    // gridRows - 1 gives 0, 1, -1 and -6, yet one row is converted each time. The fresh sheet
    // matters because the read counters would add up over the runs.
    for (int gridRows : {1, 2, 0, -5}) {
        FakeSheet fresh;
        sheet = fresh;
        run(gridRows);
        EXPECT_EQ(sheet.rowsRead(), 1) << gridRows;
    }
    sheet = FakeSheet();
    // This asks for 69999 rows, but the sheet's maxRows() sets the end.
    run(70000);
    EXPECT_EQ(sheet.highestRowRead(), 65536);
    EXPECT_EQ(sheet.rowsRead(), 65536);
}

TEST_F(ConversionRunTest, ProgressEveryFiftyRowsUnlessTenEmptyCellsInARow)
{
    for (int row = 1; row <= 300; ++row) {
        if (row < 31 || row > 60)
            sheet.putText(row, 1, u(u"甲町"));
    }
    sheet.putText(141, 1, QString());  // 141 … 149 empty: 9 in a row is not enough
    for (int row = 142; row <= 149; ++row)
        sheet.setEmpty(row, 1);
    for (int row = 240; row <= 249; ++row)  // exactly 10 are
        sheet.setEmpty(row, 1);
    run(301);
    // No message for 50, which lies in the empty rows 31 to 60, and none for 250: it has text
    // itself, but the ten rows before it are empty.
    const std::vector<QString> expected = {u(u"100 行まで終了しています。"), u(u"150 行まで終了しています。"),
                                           u(u"200 行まで終了しています。"), u(u"300 行まで終了しています。")};
    EXPECT_EQ(progress, expected);
}

TEST_F(ConversionRunTest, GridIsWidenedAndGetsNewHeadingsAndWidths)
{
    settings.overwriteAddress = false;
    settings.writeToOtherColumn = true;
    settings.outputColumn = "8";
    settings.noPostalCode = false;
    settings.writePostalCode = true;
    settings.postalColumn = "2";
    sheet.putText(1, 1, u(u"甲町1"));
    run(2);
    // Grid column 0 is no sheet column, so output column 8 needs 9 grid columns; the preview
    // started with 3.
    EXPECT_EQ(preview.columnCount(), 9);
    ASSERT_EQ(preview.headings.size(), 8u);
    EXPECT_EQ(preview.headings[1], "A( 1 列)");
    EXPECT_EQ(preview.headings[8], "H( 8 列)");
    EXPECT_EQ(preview.widths[8], 2 * 6 * 110);  // 北海道乙町１
    EXPECT_EQ(preview.widths[2], 900);
}

TEST_F(ConversionRunTest, GridWideEnoughKeepsItsHeadingsAndEmptyPreviewKeepsItsWidth)
{
    settings.outputColumn = "2";  // a leftover text: still widens when needed, here it is not
    run(2);
    EXPECT_EQ(preview.columnCount(), 3);
    EXPECT_TRUE(preview.headings.empty());
    EXPECT_TRUE(preview.widths.empty());
}

TEST_F(ConversionRunTest, FailuresStopTheRunBeforeSaving)
{
    sheet.putText(1, 1, u(u"甲町"));
    // Row 3 lies within the rows 1 to 4 of this run, so the error comes up after row 1 was read
    // and before the save hook is due.
    sheet.put(3, 1, FakeKind::Error, "#N/A");
    EXPECT_EQ(failureOf(5), ErrorCode::CellValueHasNoText);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(beforeSaveCalls, 0);

    settings.sheetName = "Other";
    // With gridRows 2 the run would end at row 1, so the error cell left in row 3 plays no part
    // and the sheet name is the cause.
    EXPECT_EQ(failureOf(2), ErrorCode::WorksheetNotFound);
    EXPECT_EQ(saves, 0);
}

TEST(ClosingReport, WorkedExample)
{
    const QString title = u(u"2008 ヌペラ北海道");
    const QString stars(28, QChar(u'*'));
    EXPECT_EQ(closingReport({120, 12, 95, 10, 3}),
              u(u"対象行として: 120 行\r\n\r\n"
                u"市町村合併のため基の住所を修正した行: 12 行\r\n"
                u"空白削除、全角化、異体字変換などで郵政の表記に合わせた行: 95 行\r\n"
                u"修正を必要としなかった行: 10 行\r\n"
                u"\r\n＜2008 ヌペラ北海道＞では未対応の行: 3 行\r\n"
                u"\r\n\r\n") +
                  stars + u(u"\r\nエクセルファイルに保存しました\r\n") + stars);
    // Lines with a count of 0 are left out, except the first one; the line breaks between the
    // groups stay.
    EXPECT_EQ(closingReport({}),
              u(u"対象行として: 0 行\r\n\r\n\r\n\r\n") + stars + u(u"\r\nエクセルファイルに保存しました\r\n") + stars);
    EXPECT_EQ(closingReport({4, 0, 0, 4, 0}),
              u(u"対象行として: 4 行\r\n\r\n修正を必要としなかった行: 4 行\r\n\r\n\r\n") + stars +
                  u(u"\r\nエクセルファイルに保存しました\r\n") + stars);
}

}  // namespace
}  // namespace nupera
