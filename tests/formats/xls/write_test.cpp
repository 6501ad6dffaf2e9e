/*
 * Edits copies of fixture workbooks in memory, saves them to a temporary folder and checks the
 * result in two ways. Reopening the saved file shows what a user of Workbook and Worksheet gets
 * back: texts, kinds, colours and extents. Parsing the Workbook stream shows what the file itself
 * holds, such as format indices, formula records and font bytes. For the second way the state
 * before an edit is parsed from the fixture, so both sides go through the same parser. Worksheet
 * and cellAt count rows and columns from 1, while parsed cells and record payloads count from 0.
 */
#include "test_support.h"

#include "formats/cell/color_index.h"
#include "formats/xls/byte_io.h"
#include "formats/xls/format_derivation.h"
#include "formats/xls/globals.h"
#include "formats/xls/sheet_cells.h"

namespace nupera::xls {
namespace {

using test::fixture;

// Saves the workbook beside the fixtures' copies and opens the result again.
std::unique_ptr<Workbook> savedAndReopened(Workbook& book, const QTemporaryDir& folder)
{
    // The name is fixed because the tests open this same path again to parse its records. A second
    // save into the same folder replaces the first.
    const QString path = folder.filePath(QStringLiteral("saved.xls"));
    book.saveAs(path);
    return Workbook::open(path);
}

// The cells of one sheet of a saved workbook, as the engine parses them.
SheetCells sheetCells(const QString& path, size_t sheet = 0)
{
    // Being static, the stream outlives the call, so the caller can still read record payloads
    // from the result. The next call replaces it, so payloads of an earlier result must be read or
    // copied before then; comparing parsed fields such as xf and column across two results does
    // not touch the stream.
    static QByteArray stream;  // the views below point into it
    stream = test::workbookStream(test::fileBytes(path));
    const Globals globals = parseGlobals(stream);
    // The sheet index is the zero-based place in the workbook's sheet list, so 3 names the fourth
    // sheet. The position found there is where the scan of that sheet's records begins.
    SheetCells cells = scanSheet(stream, globals.sheets.at(sheet).position, SheetScan::Records);
    parseCells(cells);
    return cells;
}

SheetCells firstSheetCells(const QString& path) { return sheetCells(path, 0); }

// Finds a cell by 1-based row and column, or gives nullptr when the sheet holds no record for it,
// which is how a test tells a missing cell from a formatted blank. The pointer leads into the
// given SheetCells and lasts no longer than that.
const Cell* cellAt(const SheetCells& cells, int row, int column)
{
    // Row 3 is looked up at index 2. Row 0 would become the largest size_t after the cast and so
    // also counts as past the end.
    if (static_cast<size_t>(row - 1) >= cells.rows.size())
        return nullptr;
    for (const Cell& cell : cells.rows[static_cast<size_t>(row - 1)].cells)
        if (cell.column == column - 1)
            return &cell;
    return nullptr;
}

// The three writes cover a new cell in the sheet's open area, the last cell a BIFF8 sheet can
// address, and a cell that already holds a number, so insertion, the limits and replacement are
// all checked in one save.
TEST(WorkbookWrite, TextsGoAnywhereOnTheSheetAndStayAfterSaving)
{
    QTemporaryDir folder;
    auto book = Workbook::open(fixture(QStringLiteral("small.xls")));
    Worksheet& sheet = book->worksheet(QStringLiteral("First"));
    sheet.setText(10, 5, QStringLiteral("北海道北見市"));
    sheet.setText(65536, 256, QStringLiteral("隅"));
    sheet.setText(2, 1, QStringLiteral("上書き"));  // was the number 12345
    EXPECT_TRUE(book->isModified());
    // The extents must follow the edit at once, before any save, and come out the same when the
    // file is read back.
    EXPECT_EQ(sheet.lastRow(), 65536);
    EXPECT_EQ(sheet.lastColumn(), 256);
    auto again = savedAndReopened(*book, folder);
    Worksheet& reread = again->worksheet(QStringLiteral("First"));
    EXPECT_EQ(reread.displayText(1, 1), QStringLiteral("住所"));
    EXPECT_EQ(reread.displayText(2, 1), QStringLiteral("上書き"));
    EXPECT_EQ(reread.kind(2, 1), ValueKind::Text);
    EXPECT_EQ(reread.displayText(10, 5), QStringLiteral("北海道北見市"));
    EXPECT_EQ(reread.displayText(65536, 256), QStringLiteral("隅"));
    EXPECT_EQ(reread.lastRow(), 65536);
    EXPECT_EQ(reread.lastColumn(), 256);
    // The rectangle is 65536 by 256, over 16 million positions with only a few filled, so storage
    // for each position would be costly here.
    const SheetGrid grid = reread.readGrid();  // the whole sheet's rectangle, held sparsely
    EXPECT_EQ(grid.rowCount(), 65536);
    EXPECT_EQ(grid.columnCount(), 256);
    EXPECT_EQ(grid.text(65536, 256), QStringLiteral("隅"));
    EXPECT_EQ(grid.text(10, 5), QStringLiteral("北海道北見市"));
    // A position inside the rectangle that was never written must answer as empty and as no error.
    EXPECT_TRUE(grid.text(30000, 100).isEmpty());
    EXPECT_FALSE(grid.isError(30000, 100));
}

// One MulRk or MulBlank record holds a run of neighbouring cells, so replacing a cell in the
// middle means splitting the run. The cells on either side must come out with their values and
// formats unchanged.
TEST(WorkbookWrite, WritingIntoMulRkAndMulBlankKeepsTheirOtherCells)
{
    QTemporaryDir folder;
    auto book = Workbook::open(fixture(QStringLiteral("libreoffice.xls")));
    Worksheet& sheet = book->worksheet(QStringLiteral("住所 一覧"));
    const SheetCells before = firstSheetCells(fixture(QStringLiteral("libreoffice.xls")));
    // These two assertions pin the fixture: were the cells stored in records of their own, the
    // test would pass without splitting anything.
    ASSERT_EQ(cellAt(before, 2, 3)->origin, CellOrigin::MulRk);
    ASSERT_EQ(cellAt(before, 5, 2)->origin, CellOrigin::MulBlank);
    sheet.setText(2, 3, QStringLiteral("三"));
    sheet.setText(5, 2, QStringLiteral("中"));
    // Columns 1 and 3 of row 2 become texts, which leaves column 2 alone between two edits and
    // columns 4 and 5 as the rest of the run.
    sheet.setText(2, 1, QStringLiteral("一"));
    auto again = savedAndReopened(*book, folder);
    Worksheet& reread = again->worksheet(QStringLiteral("住所 一覧"));
    const QStringList row2 = {QStringLiteral("一"), QStringLiteral("2"), QStringLiteral("三"), QStringLiteral("4"),
                              QStringLiteral("5")};
    for (int c = 1; c <= 5; ++c)
        EXPECT_EQ(reread.displayText(2, c), row2[c - 1]);
    EXPECT_EQ(reread.kind(2, 2), ValueKind::Number);
    EXPECT_EQ(reread.kind(2, 5), ValueKind::Number);
    EXPECT_EQ(reread.displayText(5, 2), QStringLiteral("中"));
    const SheetCells after = firstSheetCells(folder.filePath(QStringLiteral("saved.xls")));
    // Column 2 of row 5 now has a text; its neighbours 1, 3 and 4 must still exist as blanks.
    // Losing them would lose formatting without any displayed text changing, so only the parsed
    // records can show it.
    for (int c : {1, 3, 4}) {
        ASSERT_NE(cellAt(after, 5, c), nullptr) << c;
        EXPECT_EQ(cellAt(after, 5, c)->xf, cellAt(before, 5, c)->xf) << c;
        EXPECT_FALSE(cellAt(after, 5, c)->hasValue());
    }
    for (int c : {2, 4, 5})
        EXPECT_EQ(cellAt(after, 2, c)->xf, cellAt(before, 2, c)->xf) << c;
}

// A formula with a text result keeps that text in a String record after the Formula record.
// Replacing only the formula would leave a String record that belongs to nothing.
TEST(WorkbookWrite, AFormulaAndItsStringRecordAreReplacedTogether)
{
    QTemporaryDir folder;
    auto book = Workbook::open(fixture(QStringLiteral("formula_string.xls")));
    book->worksheet(QStringLiteral("Formulas")).setText(1, 1, QStringLiteral("定数"));
    auto again = savedAndReopened(*book, folder);
    Worksheet& reread = again->worksheet(QStringLiteral("Formulas"));
    EXPECT_EQ(reread.displayText(1, 1), QStringLiteral("定数"));
    EXPECT_EQ(reread.kind(1, 2), ValueKind::Empty);
    EXPECT_EQ(reread.displayText(1, 3), QStringLiteral("after"));
    EXPECT_EQ(reread.displayText(2, 1), QStringLiteral("2"));
    const SheetCells after = firstSheetCells(folder.filePath(QStringLiteral("saved.xls")));
    // The check covers the whole sheet, so a String record left anywhere fails it, not just one
    // beside the edited cell.
    for (const SheetRecord& record : after.records)
        EXPECT_NE(record.record.type, record_type::kString);
    EXPECT_EQ(cellAt(after, 2, 1)->kind, CellKind::FormulaNumber);  // the other formula stays a formula
}

// The formula in row 2, which the test before this one leaves alone, is the target here. Its
// record type differs from kFormula, so an edit that looked only for kFormula would miss it and
// leave two records for one cell.
TEST(WorkbookWrite, AFormulaUnderItsOldRecordNumberIsReplacedToo)
{
    QTemporaryDir folder;
    auto book = Workbook::open(fixture(QStringLiteral("formula_string.xls")));
    book->worksheet(QStringLiteral("Formulas")).setText(2, 1, QStringLiteral("置換"));
    auto again = savedAndReopened(*book, folder);
    EXPECT_EQ(again->worksheet(QStringLiteral("Formulas")).displayText(2, 1), QStringLiteral("置換"));
    const SheetCells after = firstSheetCells(folder.filePath(QStringLiteral("saved.xls")));
    for (const SheetRecord& record : after.records)
        EXPECT_NE(record.record.type, record_type::kOldFormula);
}

// The shared formula's first cell goes: the body moves on to the next user.
TEST(WorkbookWrite, ReplacingTheFirstCellOfASharedFormulaKeepsTheOthersWhole)
{
    QTemporaryDir folder;
    const SheetCells before = sheetCells(fixture(QStringLiteral("libreoffice.xls")), 3);
    // Exactly one shared body in the fixture is what makes the later count of nine records
    // meaningful.
    size_t bodies = 0;
    for (const SheetRecord& record : before.records)
        bodies += record.record.type == record_type::kShrFmla ? 1 : 0;
    ASSERT_EQ(bodies, 1u);
    auto book = Workbook::open(fixture(QStringLiteral("libreoffice.xls")));
    Worksheet& sheet = book->worksheet(QStringLiteral("Formulas"));
    // Rows 1 and 2 both go, so the first remaining user is row 3; handing the body on just once,
    // to row 2, would not be enough.
    sheet.setText(1, 2, QStringLiteral("先頭"));
    sheet.setText(2, 2, QStringLiteral("二番目"));
    auto again = savedAndReopened(*book, folder);
    Worksheet& reread = again->worksheet(QStringLiteral("Formulas"));
    EXPECT_EQ(reread.displayText(1, 2), QStringLiteral("先頭"));
    EXPECT_EQ(reread.displayText(2, 2), QStringLiteral("二番目"));
    // The formulas that remain must still show their results: 6 in row 3, up to 20 in row 10.
    for (int r = 3; r <= 10; ++r) {
        EXPECT_EQ(reread.displayText(r, 2), QString::number(2 * r));
        EXPECT_EQ(reread.kind(r, 2), ValueKind::Number);
    }
    const SheetCells after = sheetCells(folder.filePath(QStringLiteral("saved.xls")), 3);
    // Type and payload are copied out in file order, because the order is checked as well: the
    // body has to come straight after the first formula that uses it.
    std::vector<std::pair<uint16_t, QByteArray>> records;
    for (const SheetRecord& record : after.records)
        if (record.record.type == record_type::kFormula || record.record.type == record_type::kShrFmla)
            records.emplace_back(record.record.type, QByteArray(record.record.payload, record.record.size));
    ASSERT_EQ(records.size(), 9u);  // eight formulas and their one body
    EXPECT_EQ(records[0].first, record_type::kFormula);
    ASSERT_EQ(records[1].first, record_type::kShrFmla);
    // Payload rows count from 0, so 2 and 9 are rows 3 and 10: the range has shrunk at its start
    // and kept its end.
    EXPECT_EQ(readU16(records[1].second.constData()), 2);  // the body's range starts at row 3
    EXPECT_EQ(readU16(records[1].second.constData() + 2), 9);
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].first != record_type::kFormula)
            continue;
        // The tokens begin after 22 bytes of a Formula payload: row, column and format (6), the
        // cached result (8), flags (2), a reserved field (4) and the token length (2). Token 0x01
        // refers to a shared formula by the row and column of its first cell, so 2 and 1 mean row
        // 3, column 2.
        const char* tokens = records[i].second.constData() + 22;
        EXPECT_EQ(readU8(tokens), 0x01);
        EXPECT_EQ(readU16(tokens + 1), 2) << i;  // every formula points at row 3 now
        EXPECT_EQ(readU16(tokens + 3), 1) << i;
    }
}

TEST(WorkbookWrite, EmptyingACellKeepsItsFormatOrDropsADefaultOne)
{
    QTemporaryDir folder;
    auto book = Workbook::open(fixture(QStringLiteral("read.xls")));
    Worksheet& sheet = book->worksheet(QStringLiteral("Data"));
    // The colour before the edit is asserted first, so that finding it again after emptying proves
    // it was kept.
    ASSERT_EQ(sheet.fontColorIndex(6, 2), 5);
    sheet.setEmpty(6, 2);
    sheet.setEmpty(20, 20);          // nothing there: nothing happens
    sheet.setText(5, 2, QString());  // the empty text empties the cell too
    EXPECT_EQ(sheet.kind(5, 2), ValueKind::Empty);
    EXPECT_EQ(sheet.kind(6, 2), ValueKind::Empty);
    // Rows 5 and 6 now hold no values, so the last row falls back to 4 although cell (6,2) still
    // carries a format. The attempt at (20,20) must not stretch the extent either.
    EXPECT_EQ(sheet.lastRow(), 4);
    EXPECT_EQ(sheet.fontColorIndex(6, 2), 5);
    auto again = savedAndReopened(*book, folder);
    Worksheet& reread = again->worksheet(QStringLiteral("Data"));
    EXPECT_EQ(reread.lastRow(), 4);
    EXPECT_EQ(reread.fontColorIndex(6, 2), 5);
    EXPECT_EQ(reread.kind(5, 2), ValueKind::Empty);

    // Every cell of a LibreOffice sheet emptied: which formats LibreOffice
    // numbers how depends on the fonts it finds, so each cell is judged by
    // its own format as read.
    auto libreOffice = Workbook::open(fixture(QStringLiteral("libreoffice.xls")));
    Worksheet& addresses = libreOffice->worksheet(QStringLiteral("住所 一覧"));
    const SheetCells before = firstSheetCells(fixture(QStringLiteral("libreoffice.xls")));
    // The pointers lead into `before`, which therefore has to stay alive and unchanged until the
    // comparison below.
    std::vector<std::pair<int, const Cell*>> emptied;  // 1-based row, the cell as read
    for (size_t r = 0; r < before.rows.size(); ++r) {
        for (const Cell& cell : before.rows[r].cells) {
            if (cell.hasValue()) {
                addresses.setEmpty(int(r) + 1, cell.column + 1);
                emptied.emplace_back(int(r) + 1, &cell);
            }
        }
    }
    ASSERT_FALSE(emptied.empty());
    // A name of its own keeps this save from replacing saved.xls, which `again` was opened from.
    libreOffice->saveAs(folder.filePath(QStringLiteral("emptied.xls")));
    const SheetCells after = firstSheetCells(folder.filePath(QStringLiteral("emptied.xls")));
    for (const auto& [row, cell] : emptied) {
        const Cell* left = cellAt(after, row, cell->column + 1);
        // A blank in the default format says nothing that a missing cell does not, so its record
        // goes entirely. With any other format a blank must stay behind to carry it.
        if (cell->xf == kDefaultCellXf) {
            EXPECT_EQ(left, nullptr) << row << "," << cell->column + 1;
        } else {
            ASSERT_NE(left, nullptr) << row << "," << cell->column + 1;
            EXPECT_FALSE(left->hasValue());
            EXPECT_EQ(left->xf, cell->xf);
        }
    }
}

TEST(WorkbookWrite, CopiedValuesKeepTheirType)
{
    QTemporaryDir folder;
    auto book = Workbook::open(fixture(QStringLiteral("libreoffice.xls")));
    Worksheet& sheet = book->worksheet(QStringLiteral("住所 一覧"));
    // Each entry copies one source cell into a column of row 700 and gives the kind and text
    // expected there. The texts are UTF-8, to match what toStdString returns.
    const struct {
        int fromRow, fromColumn, toColumn;
        ValueKind kind;
        const char* text;
    } copies[] = {
        {1, 2, 1, ValueKind::Number, "100"},
        {3, 1, 2, ValueKind::Number, "200"},  // a formula's result becomes a constant
        {1, 1, 3, ValueKind::Text, "住所"},
        {4, 1, 4, ValueKind::Text, "普通赤い太字の後"},
        {3, 3, 5, ValueKind::Error, "#DIV/0!"},
        {3, 4, 6, ValueKind::Boolean, "TRUE"},
        {6, 1, 7, ValueKind::Number, "39539"},  // the target keeps its own (general) format
        {5, 1, 8, ValueKind::Empty, ""},
    };
    // Column 8 is filled first so that the last entry, a copy of an empty cell, has something to
    // erase.
    sheet.setText(700, 8, QStringLiteral("消える"));
    for (const auto& c : copies)
        sheet.copyValue(c.fromRow, c.fromColumn, 700, c.toColumn);
    auto again = savedAndReopened(*book, folder);
    Worksheet& reread = again->worksheet(QStringLiteral("住所 一覧"));
    for (const auto& c : copies) {
        EXPECT_EQ(reread.kind(700, c.toColumn), c.kind) << c.toColumn;
        EXPECT_EQ(reread.displayText(700, c.toColumn).toStdString(), c.text) << c.toColumn;
    }
    const SheetCells after = firstSheetCells(folder.filePath(QStringLiteral("saved.xls")));
    // The copy of the formula in (3,1) is a plain number, while the source itself must still be a
    // formula.
    EXPECT_EQ(cellAt(after, 700, 2)->kind, CellKind::Number);
    EXPECT_EQ(cellAt(after, 3, 1)->kind, CellKind::FormulaNumber);

    auto untouched = Workbook::open(fixture(QStringLiteral("libreoffice.xls")));
    // Copying a cell onto itself changes nothing, so the workbook must not count as modified.
    untouched->worksheet(QStringLiteral("住所 一覧")).copyValue(1, 2, 1, 2);
    EXPECT_FALSE(untouched->isModified());
}

TEST(WorkbookWrite, FontColorsReadBackAndOnlyTheColorChanges)
{
    QTemporaryDir folder;
    auto book = Workbook::open(fixture(QStringLiteral("read.xls")));
    Worksheet& sheet = book->worksheet(QStringLiteral("Data"));
    // The five colours go to columns 2 to 6 of row 3, and each is read back both right after it is
    // set and after the save.
    const int colors[] = {0, 1, 3, 5, 10};
    for (int i = 0; i < 5; ++i) {
        sheet.setFontColorIndex(3, 2 + i, colors[i]);
        EXPECT_EQ(sheet.fontColorIndex(3, 2 + i), colors[i]);
    }
    sheet.setFontColorIndex(30, 30, cell::color_index::kRed);  // an empty cell gets a formatted blank
    auto again = savedAndReopened(*book, folder);
    Worksheet& reread = again->worksheet(QStringLiteral("Data"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(reread.fontColorIndex(3, 2 + i), colors[i]);
    EXPECT_EQ(reread.fontColorIndex(30, 30), cell::color_index::kRed);
    // The formatted blank at (30,30) holds no value, so the last row stays 6.
    EXPECT_EQ(reread.lastRow(), 6);
    EXPECT_EQ(reread.displayText(4, 2), QStringLiteral("2008/04/01"));

    // The red font is the cell's own font with only the colour changed.
    const QByteArray original = test::workbookStream(test::fileBytes(fixture(QStringLiteral("read.xls"))));
    const QByteArray saved = test::workbookStream(test::fileBytes(folder.filePath(QStringLiteral("saved.xls"))));
    const Globals before = parseGlobals(original);
    const Globals after = parseGlobals(saved);
    // Used only in the failure message, to show the bytes of the last font in the table.
    const Record& lastFont = after.records[after.fontRecords.back()];
    const Record& dataFont = before.records[before.fontRecords.front()];
    QByteArray expected(dataFont.payload, dataFont.size);
    // Bytes 4 and 5 of a Font payload are the colour, low byte first. ColorIndex 1 is palette
    // entry 8, so ColorIndex 10 is 10 + 7 = 17.
    expected[4] = static_cast<char>(17);  // ColorIndex 10 is palette entry 17
    expected[5] = 0;
    bool found = false;
    // Any place in the font table will do: the test asks that such a font exists, not where it was
    // added.
    for (size_t index : after.fontRecords)
        found = found || QByteArray(after.records[index].payload, after.records[index].size) == expected;
    EXPECT_TRUE(found) << QByteArray(lastFont.payload, lastFont.size).toHex().toStdString();
}

// What every cell of a sheet but one shows: its text, font colour and
// whether it is in the text format, a line a cell.
std::string lookOfCells(Worksheet& sheet, int skipRow, int skipColumn)
{
    // Each cell gives a line such as "2,2 1.2 colour 5", with " @" added for the text format.
    // Since the loops run to the sheet's own last row and column, an edit that moved the extents
    // would show up as well.
    QStringList look;
    for (int row = 1; row <= sheet.lastRow(); ++row)
        for (int column = 1; column <= sheet.lastColumn(); ++column)
            if (row != skipRow || column != skipColumn)
                look << QStringLiteral("%1,%2 %3 colour %4%5")
                            .arg(row)
                            .arg(column)
                            .arg(sheet.displayText(row, column))
                            .arg(sheet.fontColorIndex(row, column))
                            .arg(sheet.hasTextFormat(row, column) ? QStringLiteral(" @") : QString());
    return look.join(QLatin1Char('\n')).toStdString();
}

// Some generators write cells that name formats past the end of the XF
// table. They read as General in font 0, whatever the default format (XF 15)
// shows, and they must look the same after an edit appends formats.
TEST(WorkbookWrite, CellsNamingFormatsPastTheTableLookTheSameAfterAFormatIsAdded)
{
    struct Case {
        QString path;
        QString sheet;
        int row;
        int column;
    };
    const Case cases[] = {
        {fixture(QStringLiteral("format_past_the_table.xls")), QStringLiteral("Data"), 4, 2},
        {QStringLiteral(NUPERA_XLS_REGRESSION_DIR "/dangling-xf-becomes-date.xls"), QStringLiteral("Blätt1"), 2, 2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.path.toStdString());
        QTemporaryDir folder;
        auto book = Workbook::open(test.path);
        Worksheet& sheet = book->worksheet(test.sheet);
        // Taken before the edits, with the cell about to change left out, so any difference later
        // is a side effect on other cells.
        const std::string before = lookOfCells(sheet, test.row, test.column);
        sheet.setText(test.row, test.column, QStringLiteral("x"));
        // The colour and the text format each call for a format the cell did not have. Formats
        // simply appended to the table could take the very numbers that the stray cells name, and
        // those cells would then change their look.
        sheet.setFontColorIndex(test.row, test.column, cell::color_index::kRed);
        sheet.setTextFormat(test.row, test.column);
        // Compared once in memory and again after saving, since the file is parsed afresh and its
        // format numbers are resolved anew.
        EXPECT_EQ(lookOfCells(sheet, test.row, test.column), before);
        auto again = savedAndReopened(*book, folder);
        Worksheet& reread = again->worksheet(test.sheet);
        EXPECT_EQ(lookOfCells(reread, test.row, test.column), before);
        EXPECT_EQ(reread.fontColorIndex(test.row, test.column), cell::color_index::kRed);
        EXPECT_TRUE(reread.hasTextFormat(test.row, test.column));
    }

    // The fixture's own cells: past the table General, in XF 15 a date.
    auto book = Workbook::open(fixture(QStringLiteral("format_past_the_table.xls")));
    Worksheet& sheet = book->worksheet(QStringLiteral("Data"));
    EXPECT_EQ(sheet.displayText(1, 2), QStringLiteral("1000.3"));
    EXPECT_EQ(sheet.displayText(2, 2), QStringLiteral("1.2"));
    EXPECT_EQ(sheet.displayText(3, 2), QStringLiteral("1899/12/31"));
    EXPECT_EQ(sheet.fontColorIndex(1, 2), cell::color_index::kAutomatic);
}

TEST(WorkbookWrite, TheTextFormatKeepsLeadingZeros)
{
    QTemporaryDir folder;
    auto book = Workbook::open(fixture(QStringLiteral("small.xls")));
    Worksheet& sheet = book->worksheet(QStringLiteral("First"));
    EXPECT_FALSE(sheet.hasTextFormat(3, 2));
    // The three setters run in turn on one cell, and each must leave alone what the others set:
    // the colour change comes last and must not undo the text format.
    sheet.setTextFormat(3, 2);
    sheet.setText(3, 2, QStringLiteral("0123456"));
    sheet.setFontColorIndex(3, 2, cell::color_index::kAutomatic);
    EXPECT_TRUE(sheet.hasTextFormat(3, 2));
    auto again = savedAndReopened(*book, folder);
    Worksheet& reread = again->worksheet(QStringLiteral("First"));
    EXPECT_EQ(reread.displayText(3, 2), QStringLiteral("0123456"));
    EXPECT_EQ(reread.kind(3, 2), ValueKind::Text);
    EXPECT_TRUE(reread.hasTextFormat(3, 2));
    EXPECT_EQ(reread.fontColorIndex(3, 2), cell::color_index::kAutomatic);
    // Another cell of the sheet must not pick up the text format.
    EXPECT_FALSE(reread.hasTextFormat(2, 1));
}

TEST(WorkbookWrite, ARunOverThousandsOfCellsAddsOnlyAFewRecords)
{
    QTemporaryDir folder;
    auto book = Workbook::open(fixture(QStringLiteral("rows5000.xls")));
    Worksheet& sheet = book->worksheet(QStringLiteral("Rows"));
    for (int r = 1; r <= 5000; ++r) {
        sheet.setText(r, 1, sheet.valueText(r, 1) + QStringLiteral("１"));
        // The remainder picks the colour, so 4999 (remainder 1) is green and 5000 (remainder 2) is
        // blue, as checked at the end.
        sheet.setFontColorIndex(r, 1,
                                r % 3 == 0   ? cell::color_index::kRed
                                : r % 3 == 1 ? cell::color_index::kGreen
                                             : cell::color_index::kBlue);
        sheet.setTextFormat(r, 2);
        sheet.setText(r, 2, QStringLiteral("070-0000"));
        sheet.setFontColorIndex(r, 2, cell::color_index::kAutomatic);
    }
    auto again = savedAndReopened(*book, folder);
    // The stream can be a temporary here because only the counts of `before` are used, never a
    // payload.
    const Globals before = parseGlobals(test::workbookStream(test::fileBytes(fixture(QStringLiteral("rows5000.xls")))));
    const QByteArray saved = test::workbookStream(test::fileBytes(folder.filePath(QStringLiteral("saved.xls"))));
    const Globals after = parseGlobals(saved);
    // Ten thousand cells are edited, yet few formats are needed: one for each of three colours in
    // column 1, and for column 2 the text format before and after its colour is set, which makes
    // five. The sizes are unsigned, so a table that shrank would wrap to a huge number and fail
    // too.
    EXPECT_LE(after.xfRecords.size() - before.xfRecords.size(), 5u);
    EXPECT_LE(after.fontRecords.size() - before.fontRecords.size(), 3u);
    Worksheet& reread = again->worksheet(QStringLiteral("Rows"));
    EXPECT_EQ(reread.displayText(4999, 1), QStringLiteral("北海道旭川市4998１"));
    EXPECT_EQ(reread.fontColorIndex(4999, 1), cell::color_index::kGreen);
    EXPECT_EQ(reread.fontColorIndex(5000, 1), cell::color_index::kBlue);
    EXPECT_EQ(reread.displayText(5000, 2), QStringLiteral("070-0000"));
}

// Adds formats until the workbook refuses one, then checks that the refused call left its cell as
// it was.
TEST(WorkbookWrite, TooManyCellFormatsIsRefusedAndChangesNothing)
{
    auto book = Workbook::open(fixture(QStringLiteral("many_formats.xls")));
    Worksheet& sheet = book->worksheet(QStringLiteral("Formats"));
    int refused = 0;
    // Up to 90 × 56 = 5040 colour changes are tried. The first refusal ends both loops: the break
    // leaves the inner one and the condition here stops the outer one.
    for (int r = 1; r <= 90 && refused == 0; ++r) {
        for (int color = 1; color <= 56; ++color) {
            // Read anew before each attempt, because the cell already carries the colour of the
            // last attempt that succeeded.
            const int before = sheet.fontColorIndex(r, 1);
            refused = test::errorNumberOf([&] { sheet.setFontColorIndex(r, 1, color); });
            if (refused != 0) {
                EXPECT_EQ(sheet.fontColorIndex(r, 1), before);
                break;
            }
        }
    }
    // If no call was refused, the number is still 0 and this fails, so the test cannot pass
    // without reaching the limit.
    EXPECT_EQ(refused, static_cast<int>(ErrorCode::TooManyCellFormats));
}

}  // namespace
}  // namespace nupera::xls
