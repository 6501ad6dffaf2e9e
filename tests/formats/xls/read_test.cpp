/*
 * Checks what reading an .xls workbook gives, from the list of worksheets down to the text and
 * kind of single cells. The tests open small prepared workbooks, take a worksheet by name and
 * compare it with values spelled out here, either through a SheetGrid that holds a block of texts
 * or cell by cell through kind, valueText and displayText. Rows and columns are counted from 1
 * throughout. A few tests also write and save, always in a temporary folder, to see that what was
 * read unusually is still read correctly afterwards.
 */
#include "test_support.h"

#include "formats/xls/compound_file.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <vector>

namespace nupera::xls {
namespace {

using test::fixture;

TEST(WorkbookRead, WorksheetsAreListedInOrderWithTheirNamesAsShown)
{
    EXPECT_EQ(Workbook::open(fixture(QStringLiteral("read.xls")))->worksheetNames(),
              (QStringList{QStringLiteral("Data"), QStringLiteral("My Sheet"), QStringLiteral("住所 'A'"),
                           QStringLiteral("Long"), QStringLiteral("Numbers")}));
    // The named range Prices is no worksheet.
    EXPECT_EQ(Workbook::open(fixture(QStringLiteral("libreoffice.xls")))->worksheetNames(),
              (QStringList{QStringLiteral("住所 一覧"), QStringLiteral("It's"), QStringLiteral("Data"),
                           QStringLiteral("Formulas")}));
    EXPECT_EQ(Workbook::open(fixture(QStringLiteral("chart_sheet.xls")))->worksheetNames(),
              QStringList{QStringLiteral("First")});
}

TEST(WorkbookRead, TheGridStartsAtA1AndEndsAtTheLastValue)
{
    auto book = Workbook::open(fixture(QStringLiteral("read.xls")));
    // The sheet is a reference obtained from the book, so the book stays in a local variable for
    // as long as the sheet is used.
    Worksheet& sheet = book->worksheet(QStringLiteral("Data"));
    // Formatted blanks at row 8, in column N and at row 13 do not widen the grid.
    EXPECT_EQ(sheet.lastRow(), 6);
    // Column 11 is K. Row 3 has #DIV/0! there, so an error counts as a value when the width is
    // measured.
    EXPECT_EQ(sheet.lastColumn(), 11);
    const SheetGrid grid = sheet.readGrid();
    // The sizes are asserted, not just expected, because the loops below read cells up to these
    // bounds.
    ASSERT_EQ(grid.rowCount(), 6);
    ASSERT_EQ(grid.columnCount(), 11);
    // The first value is at B3, yet rows 1 and 2 and column A belong to the grid as empty texts.
    // Grid indexes are therefore the sheet's own row and column numbers, with no offset to add.
    for (int c = 1; c <= 11; ++c) {
        EXPECT_TRUE(grid.text(1, c).isEmpty());
        EXPECT_TRUE(grid.text(2, c).isEmpty());
    }
    for (int r = 1; r <= 6; ++r)
        EXPECT_TRUE(grid.text(r, 1).isEmpty());
    // Numbers show at most 15 significant digits and turn to exponent form when very large, as in
    // 1.23456789012346E+20, while 1234567.89 stays plain.
    const QStringList row3 = {QString(),
                              QStringLiteral("テキスト"),
                              QStringLiteral("123"),
                              QStringLiteral("0.5"),
                              QStringLiteral("1234567.89"),
                              QStringLiteral("1.23456789012346E+20"),
                              QStringLiteral("-42"),
                              QStringLiteral("TRUE"),
                              QStringLiteral("FALSE"),
                              QStringLiteral("#N/A"),
                              QStringLiteral("#DIV/0!")};
    // Only a date format turns a number into a date: 40000.5 stays a number although it could be
    // read as a day and a half-day. A time alone shows no date.
    const QStringList row4 = {QString(),
                              QStringLiteral("2008/04/01"),
                              QStringLiteral("2008/04/01 13:45:30"),
                              QStringLiteral("1E-05"),
                              QStringLiteral("1.23456789012346E+17"),
                              QStringLiteral("0.3"),
                              QStringLiteral("40000.5"),
                              QStringLiteral("2012/04/01"),
                              QStringLiteral("18:00:00"),
                              QString(),
                              QString()};
    // The lists count from 0 and the columns from 1, hence c - 1. The column is streamed so that a
    // failure names the cell.
    for (int c = 1; c <= 11; ++c) {
        EXPECT_EQ(grid.text(3, c), row3[c - 1]) << c;
        EXPECT_EQ(grid.text(4, c), row4[c - 1]) << c;
        // An error's text looks like any other text, so isError is what tells them apart. In row 3
        // that is columns 10 and 11 and no earlier one.
        EXPECT_EQ(grid.isError(3, c), c >= 10) << c;
    }
    EXPECT_EQ(grid.text(5, 2), QStringLiteral("太字と普通"));
    EXPECT_EQ(grid.text(6, 2), QStringLiteral("最後の行"));

    // A narrower grid keeps the rows and cuts the columns past its width.
    const SheetGrid cut = sheet.readGrid(3);
    ASSERT_EQ(cut.rowCount(), 6);
    ASSERT_EQ(cut.columnCount(), 3);
    // Column 3 is the last that remains: the width given to readGrid is included.
    EXPECT_EQ(cut.text(3, 3), QStringLiteral("123"));
    EXPECT_EQ(cut.text(4, 2), QStringLiteral("2008/04/01"));
}

TEST(WorkbookRead, KindsAndTheTextsOfSingleCells)
{
    auto book = Workbook::open(fixture(QStringLiteral("read.xls")));
    Worksheet& sheet = book->worksheet(QStringLiteral("Data"));
    EXPECT_EQ(sheet.kind(3, 2), ValueKind::Text);
    EXPECT_EQ(sheet.kind(3, 3), ValueKind::Number);
    EXPECT_EQ(sheet.kind(3, 8), ValueKind::Boolean);
    EXPECT_EQ(sheet.kind(3, 10), ValueKind::Error);
    EXPECT_EQ(sheet.kind(4, 2), ValueKind::Number);  // a date is a number with a date format
    EXPECT_EQ(sheet.kind(8, 2), ValueKind::Empty);   // formatting only
    // This is the last cell a BIFF8 sheet can have, IV65536. Asking far beyond the last value
    // gives Empty and does not fail.
    EXPECT_EQ(sheet.kind(65536, 256), ValueKind::Empty);
    EXPECT_EQ(sheet.valueText(3, 3), QStringLiteral("123"));
    EXPECT_EQ(sheet.valueText(4, 2), QStringLiteral("2008/04/01"));
    // An empty cell has an empty text as its value; only error cells are refused below.
    EXPECT_EQ(sheet.valueText(1, 1), QString());
    EXPECT_EQ(sheet.displayText(3, 10), QStringLiteral("#N/A"));
    // The same cell that displayText shows as #N/A has no value as text, so valueText fails with
    // an error number of its own.
    EXPECT_EQ(test::errorNumberOf([&] { sheet.valueText(3, 10); }), static_cast<int>(ErrorCode::CellValueHasNoText));
    EXPECT_EQ(test::errorNumberOf([&] { sheet.valueText(3, 11); }), static_cast<int>(ErrorCode::CellValueHasNoText));
}

TEST(WorkbookRead, LongStringTablesOverContinueRecords)
{
    auto book = Workbook::open(fixture(QStringLiteral("read.xls")));
    Worksheet& sheet = book->worksheet(QStringLiteral("Long"));
    ASSERT_EQ(sheet.lastRow(), 3000);
    const SheetGrid grid = sheet.readGrid();
    // One BIFF8 record holds at most 8224 bytes of data. These addresses have at least 19
    // characters of two bytes each, so 3000 of them need well over 100,000 bytes and the table
    // must run on through many CONTINUE records. For i = 31, row 32 holds 北31条西1丁目31番地, since 31 %
    // 30 is 1.
    for (int i = 0; i < 3000; ++i) {
        ASSERT_EQ(grid.text(i + 1, 1),
                  QStringLiteral("北海道札幌市中央区北%1条西%2丁目%3番地").arg(i).arg(i % 30).arg(i));
        ASSERT_EQ(grid.text(i + 1, 2), QStringLiteral("ascii string number %1 with some length to it").arg(i));
    }
    // Here a single string is longer than a record: 6000 characters at two bytes make 12,000
    // bytes. The next one has 9003 characters, too many even at one byte each, and ends in
    // characters that need two, so the reader must cope with the character width at each record
    // boundary.
    EXPECT_EQ(grid.text(1, 3), QString(6000, QChar(0x9577)));
    EXPECT_EQ(grid.text(2, 3), QString(9000, u'a') + QStringLiteral("終わり"));
}

TEST(WorkbookRead, NumbersStoredEveryWay)
{
    auto book = Workbook::open(fixture(QStringLiteral("libreoffice.xls")));
    Worksheet& sheet = book->worksheet(QStringLiteral("住所 一覧"));
    const SheetGrid grid = sheet.readGrid();
    EXPECT_EQ(grid.rowCount(), 606);
    const QStringList row1 = {QStringLiteral("住所"), QStringLiteral("100"), QStringLiteral("1.5"),
                              QStringLiteral("0.1"), QStringLiteral("1234567.891")};
    // Row 2 holds its own column numbers, so a value read into the wrong column of a shared record
    // would show at once.
    for (int c = 1; c <= 5; ++c) {
        EXPECT_EQ(grid.text(1, c), row1[c - 1]);
        EXPECT_EQ(grid.text(2, c), QString::number(c));  // a MULRK row
        EXPECT_EQ(sheet.kind(2, c), ValueKind::Number);
    }
    EXPECT_EQ(grid.text(3, 1), QStringLiteral("200"));  // a formula's cached number
    EXPECT_EQ(sheet.kind(3, 1), ValueKind::Number);
    EXPECT_EQ(grid.text(3, 3), QStringLiteral("#DIV/0!"));
    EXPECT_TRUE(grid.isError(3, 3));
    EXPECT_EQ(grid.text(3, 4), QStringLiteral("TRUE"));
    EXPECT_EQ(grid.text(4, 1), QStringLiteral("普通赤い太字の後"));
    for (int c = 1; c <= 4; ++c)
        EXPECT_EQ(sheet.kind(5, c), ValueKind::Empty);  // a MULBLANK
    // The cell behind the blanks must keep its column: taking the blank record for one cell would
    // not lead to F.
    EXPECT_EQ(grid.text(5, 6), QStringLiteral("F5"));
    EXPECT_EQ(grid.text(6, 1), QStringLiteral("2008/04/01"));
    EXPECT_EQ(grid.text(606, 1), QStringLiteral("北海道函館市末広町599番4号 ビル名称がとても長い建物の5階"));

    auto numbers = Workbook::open(fixture(QStringLiteral("read.xls")));
    Worksheet& written = numbers->worksheet(QStringLiteral("Numbers"));
    // Row 200 holds 199 in the first column and 199 / 4 = 49.75 in the second.
    EXPECT_EQ(written.displayText(200, 1), QStringLiteral("199"));
    EXPECT_EQ(written.displayText(200, 2), QStringLiteral("49.75"));
    // The leading zeros must survive, which a plain conversion of the number 1234 to text would
    // drop.
    EXPECT_EQ(written.displayText(2, 3), QStringLiteral("0001234"));
}

TEST(WorkbookRead, FormulaStringResultsComeFromTheirStringRecord)
{
    auto book = Workbook::open(fixture(QStringLiteral("formula_string.xls")));
    Worksheet& sheet = book->worksheet(QStringLiteral("Formulas"));
    // A FORMULA record has no room for a string result; it only marks that there is one, and the
    // text follows in a STRING record.
    EXPECT_EQ(sheet.displayText(1, 1), QStringLiteral("abc"));
    EXPECT_EQ(sheet.kind(1, 1), ValueKind::Text);
    // A cell stored after the STRING record must still be found, so that record may not end or
    // upset the reading of the row.
    EXPECT_EQ(sheet.displayText(1, 3), QStringLiteral("after"));
    EXPECT_EQ(sheet.displayText(2, 1), QStringLiteral("2"));
    EXPECT_EQ(sheet.kind(2, 1), ValueKind::Number);
}

// A string that claims more characters than its record holds is read as far
// as the record goes, as xlrd and LibreOffice read it; the rest of the sheet
// reads as usual.
TEST(WorkbookRead, StringsCutShortAreReadAsFarAsTheirRecordsGo)
{
    // Each case lists all rows the sheet must have; an empty string stands for a cell that shows
    // nothing.
    const struct {
        const char* file;
        std::vector<std::vector<const char*>> rows;
    } cases[] = {
        {"string_cut_short.xls", {{"abcdefghijklmnopqrstuvw", "", "after"}, {"7", "", ""}}},
        {"sst_cut_short.xls", {{"住所"}, {"12345"}, {"x"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto book = Workbook::open(test::fixture(QString::fromLatin1(c.file)));
        const Worksheet& sheet = book->worksheet(QStringLiteral("Data"));
        // A row too many or too few stops the case here, so the cut string can neither swallow the
        // cells after it nor add any.
        ASSERT_EQ(sheet.lastRow(), int(c.rows.size()));
        for (int row = 0; row < int(c.rows.size()); ++row)
            for (int column = 0; column < int(c.rows[row].size()); ++column)
                EXPECT_EQ(sheet.displayText(row + 1, column + 1), QString::fromUtf8(c.rows[row][column]))
                    << row << "," << column;
    }
}

// The cut string is the table's last: strings appended after it at a save
// must not read as its rest.
TEST(WorkbookRead, AStringTableCutShortTakesNewStringsAfterItsLast)
{
    // The test saves, so it works on a copy and leaves the fixture as it is.
    QTemporaryDir folder;
    const QString path = test::copyOfFixture(folder, QStringLiteral("sst_cut_short.xls"));
    {
        // The book is gone at the end of this block, so the checks below see only what reached the
        // file.
        auto book = Workbook::open(path);
        book->worksheet(QStringLiteral("Data")).setText(4, 1, QStringLiteral("北海道札幌市"));
        book->worksheet(QStringLiteral("Data")).setText(5, 2, QStringLiteral("new"));
        book->save();
    }
    auto saved = Workbook::open(path);
    const Worksheet& sheet = saved->worksheet(QStringLiteral("Data"));
    // Cells refer to shared strings by their index in the table. Had the cut string taken in the
    // appended ones, an old text would change or the new cells would show the wrong strings.
    EXPECT_EQ(sheet.displayText(3, 1), QStringLiteral("x"));
    EXPECT_EQ(sheet.displayText(4, 1), QStringLiteral("北海道札幌市"));
    EXPECT_EQ(sheet.displayText(5, 2), QStringLiteral("new"));
}

TEST(WorkbookRead, The1904DateSystem)
{
    // The 1904 system counts days from a start 1462 days later. 2021/01/01 is day 42735 there and
    // 44197 in the 1900 system, so reading the number without regard to the workbook's date system
    // would show 2016/12/31.
    auto xlwt = Workbook::open(fixture(QStringLiteral("dates1904.xls")));
    EXPECT_EQ(xlwt->worksheet(QStringLiteral("Dates")).displayText(1, 1), QStringLiteral("2021/01/01"));
    EXPECT_EQ(xlwt->worksheet(QStringLiteral("Dates")).displayText(1, 2), QStringLiteral("2021/01/01 06:00:00"));
    auto libreOffice = Workbook::open(fixture(QStringLiteral("libreoffice1904.xls")));
    EXPECT_EQ(libreOffice->worksheet(QStringLiteral("Dates")).displayText(1, 1), QStringLiteral("2021/01/01"));
}

// BIFF8 workbooks normally keep their stream under the name Workbook, while older formats used
// Book. The name found at opening, here in capitals, must be the one written at a save.
TEST(WorkbookRead, ABiff8StreamUnderTheOldNameOpensAndKeepsItsName)
{
    QTemporaryDir folder;
    auto book = Workbook::open(fixture(QStringLiteral("biff8_in_book_stream.xls")));
    EXPECT_EQ(book->worksheetNames(), (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
    book->worksheet(QStringLiteral("First")).setText(3, 1, QStringLiteral("追加"));
    const QString path = folder.filePath(QStringLiteral("saved.xls"));
    book->saveAs(path);
    // The saved file is taken apart as a container, because the workbook itself does not tell the
    // name of its stream.
    const CompoundFile saved = CompoundFile::parse(test::fileBytes(path));
    // Exactly one child means that no second stream was added beside the old one.
    ASSERT_EQ(saved.root.children.size(), 1u);
    EXPECT_EQ(saved.root.children.front().name, QStringLiteral("BOOK"));
    EXPECT_EQ(Workbook::open(path)->worksheet(QStringLiteral("First")).displayText(3, 1), QStringLiteral("追加"));
}

TEST(WorkbookRead, TheFileIsNotHeldOpen)
{
    QTemporaryDir folder;
    const QString path = test::copyOfFixture(folder, QStringLiteral("small.xls"));
    auto book = Workbook::open(path);
    // The links in /proc/self/fd give resolved paths, so the path is resolved too; a temporary
    // folder behind a symbolic link would otherwise never match.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // Each entry is a link to something this process has open. QDir::System also lists the ones
    // that lead to pipes, sockets and devices. The book is still alive here, which is what makes
    // the check count.
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
        EXPECT_NE(fd.symLinkTarget(), canonical);
    // The path is kept as it was given to open.
    EXPECT_EQ(book->path(), path);
}

TEST(WorkbookRead, OpeningFromBytesReadsTheSame)
{
    auto fromFile = Workbook::open(fixture(QStringLiteral("libreoffice.xls")));
    auto fromBytes = Workbook::openFromBytes(test::fileBytes(fixture(QStringLiteral("libreoffice.xls"))));
    EXPECT_EQ(test::everyCell(*fromBytes), test::everyCell(*fromFile));
    // Without a file there is no path, and this is how a caller can tell.
    EXPECT_TRUE(fromBytes->path().isEmpty());
}

}  // namespace
}  // namespace nupera::xls
