// Reading: cell texts as the .xls engine gives them, rows and cells without
// their r, the used range, the parts found through relationships, namespaces
// by URI whatever their prefix, strict Open XML, a large sheet read in
// pieces exactly as it reads whole, and the bound on the cells of a sheet.

#include "formats/xlsx/parallel_sheet_parse.h"
#include "formats/xlsx/sheet_cells.h"
#include "formats/xlsx/sheet_parse_while_inflating.h"
#include "formats/xlsx/workbook.h"
#include "formats/xlsx/workbook_data.h"
#include "package_builder.h"

#include <gtest/gtest.h>

#include <functional>

namespace nupera::xlsx::test {
namespace {

struct CellCase {
    const char* why;
    QByteArray cell;  // a <c> element in row 1
    ValueKind kind;
    QString text;
};

TEST(XlsxRead, EveryKindOfCellReadsAsTheXlsEngineReadsIt)
{
    // A few results are not obvious. 0.1234567890123456789 is rounded to 15 digits and ends in
    // 346. A CR written as &#13; survives, while CR LF and a bare CR in the bytes both become LF,
    // as XML line ends do. _x12_ has too few hex digits for an escape and stays. An ISO date
    // becomes a number that shows as a date although its cell has no date style.
    const std::vector<CellCase> cases = {
        {"shared string", R"(<c r="A1" t="s"><v>0</v></c>)", ValueKind::Text, QStringLiteral("札幌市")},
        {"rich text without its phonetic run", R"(<c r="A1" t="s"><v>1</v></c>)", ValueKind::Text,
         QStringLiteral("北海道札幌市")},
        {"inline string", R"(<c r="A1" t="inlineStr"><is><t>函館市</t></is></c>)", ValueKind::Text,
         QStringLiteral("函館市")},
        {"inline rich text", R"(<c r="A1" t="inlineStr"><is><r><t>小樽</t></r><r><t>市</t></r></is></c>)",
         ValueKind::Text, QStringLiteral("小樽市")},
        {"CR escaped, a literal escape kept", R"(<c r="A1" t="inlineStr"><is><t>a_x000D_b_x005F_x0041_</t></is></c>)",
         ValueKind::Text, QStringLiteral("a\rb_x0041_")},
        {"a _x that is no escape", R"(<c r="A1" t="inlineStr"><is><t>_x12_</t></is></c>)", ValueKind::Text,
         QStringLiteral("_x12_")},
        // An inline text is read back from the part's bytes when a cell asks for it.
        {"references of every kind",
         R"(<c r="A1" t="inlineStr"><is><t>A&amp;B &lt;&gt;&quot;&apos; &#21271;&#x6D77;&#x20BB7;x</t></is></c>)",
         ValueKind::Text, QStringLiteral("A&B <>\"' 北海\U00020BB7x")},
        {"a CR by reference stays, one in the bytes is a line end",
         "<c r=\"A1\" t=\"inlineStr\"><is><t>a&#13;b\r\nc\rd</t></is></c>", ValueKind::Text,
         QStringLiteral("a\rb\nc\nd")},
        {"CDATA", R"(<c r="A1" t="inlineStr"><is><t><![CDATA[<札幌&>]]></t></is></c>)", ValueKind::Text,
         QStringLiteral("<札幌&>")},
        {"a comment inside the text", R"(<c r="A1" t="inlineStr"><is><t>札<!-- x -->幌</t></is></c>)",
         ValueKind::Text, QStringLiteral("札幌")},
        {"an inline phonetic run left out",
         R"(<c r="A1" t="inlineStr"><is><t>函館</t><rPh sb="0" eb="2"><t>はこだて</t></rPh></is></c>)",
         ValueKind::Text, QStringLiteral("函館")},
        {"an empty inline text", R"(<c r="A1" t="inlineStr"><is><t/></is></c>)", ValueKind::Text, QString()},
        {"a cached string with references and an escape", R"(<c r="A1" t="str"><f>A2</f><v>a&amp;_x000D_&#x5E2F;</v></c>)",
         ValueKind::Text, QStringLiteral("a&\r帯")},
        {"integer", R"(<c r="A1"><v>0600001</v></c>)", ValueKind::Number, QStringLiteral("600001")},
        {"15 significant digits", R"(<c r="A1" t="n"><v>0.1234567890123456789</v></c>)", ValueKind::Number,
         QStringLiteral("0.123456789012346")},
        {"large number", R"(<c r="A1"><v>1.5E+20</v></c>)", ValueKind::Number, QStringLiteral("1.5E+20")},
        {"date by built-in format", R"(<c r="A1" s="1"><v>39448</v></c>)", ValueKind::Number,
         QStringLiteral("2008/01/01")},
        {"date and time by custom format", R"(<c r="A1" s="2"><v>39448.5</v></c>)", ValueKind::Number,
         QStringLiteral("2008/01/01 12:00:00")},
        {"ISO date cell", R"(<c r="A1" t="d"><v>2008-01-01T00:00:00</v></c>)", ValueKind::Number,
         QStringLiteral("2008/01/01")},
        {"boolean 1", R"(<c r="A1" t="b"><v>1</v></c>)", ValueKind::Boolean, QStringLiteral("TRUE")},
        {"boolean false", R"(<c r="A1" t="b"><v>false</v></c>)", ValueKind::Boolean, QStringLiteral("FALSE")},
        {"error value", R"(<c r="A1" t="e"><v>#N/A</v></c>)", ValueKind::Error, QStringLiteral("#N/A")},
        {"formula by its cached number", R"(<c r="A1"><f>1+1</f><v>2</v></c>)", ValueKind::Number, QStringLiteral("2")},
        {"formula by its cached string", R"(<c r="A1" t="str"><f>"a"&amp;"b"</f><v>ab</v></c>)", ValueKind::Text,
         QStringLiteral("ab")},
        {"formula without a cached value", R"(<c r="A1"><f>1+1</f></c>)", ValueKind::Empty, QString()},
        {"formatted, no value", R"(<c r="A1" s="1"/>)", ValueKind::Empty, QString()},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.why);
        WorkbookParts parts;
        // The test looks at row 1, column 1, so a case's cell must be A1.
        parts.sheetData = "<row r=\"1\">" + c.cell + "</row>";
        // Item 1 is a rich text: its two runs join to 北海道札幌市, and the katakana of the phonetic run
        // must not appear in it.
        parts.sharedStrings = "<si><t>札幌市</t></si><si><r><t>北海道</t></r><r><rPr><b/></rPr><t>札幌市</t></r>"
                              "<rPh sb=\"0\" eb=\"3\"><t>ホッカイドウ</t></rPh><phoneticPr fontId=\"0\"/></si>";
        // Style 1 uses the built-in date format 14 and style 2 the custom format 164. The custom
        // code has no seconds, yet 39448.5 is expected as "2008/01/01 12:00:00": the format marks
        // the number as a date and does not lay out its text.
        parts.styles = stylesPart("<font/>", R"(<xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/>)",
                                  R"(<numFmt numFmtId="164" formatCode="yyyy/mm/dd\ hh:mm"/>)");
        const auto book = Workbook::openFromBytes(parts.zip());
        Worksheet& sheet = book->worksheet(QStringLiteral("Sheet1"));
        EXPECT_EQ(sheet.kind(1, 1), c.kind);
        EXPECT_EQ(sheet.displayText(1, 1), c.text);
        // The two texts differ for error cells: displayText gives "#N/A", while valueText throws,
        // so that an error is not taken for a value.
        if (c.kind == ValueKind::Error)
            EXPECT_THROW(sheet.valueText(1, 1), Error);
        else
            EXPECT_EQ(sheet.valueText(1, 1), c.text);
    }
}

TEST(XlsxRead, The1904DateSystemShiftsDates)
{
    WorkbookParts parts;
    parts.workbookExtra = "";
    parts.sheetData = R"(<row r="1"><c r="A1" s="1"><v>0</v></c></row>)";
    parts.styles = stylesPart("<font/>", R"(<xf numFmtId="0"/><xf numFmtId="14"/>)");
    Parts list = parts.parts();
    // The builder's workbookExtra goes after <sheets>, but workbookPr belongs before it, so the
    // finished workbook part is patched instead.
    for (auto& [name, bytes] : list)
        if (name == QLatin1String("xl/workbook.xml"))
            bytes.replace("<sheets>", "<workbookPr date1904=\"true\"/><sheets>");
    const auto book = Workbook::openFromBytes(zipOf(list));
    // In the 1904 system day 0 is 1 January 1904, so the value 0 shows the shift by itself.
    EXPECT_EQ(book->worksheet(QStringLiteral("Sheet1")).displayText(1, 1), QStringLiteral("1904/01/01"));
}

TEST(XlsxRead, RowsAndCellsWithoutTheirReferenceFollowOnAndOnlyValuesCountForTheUsedRange)
{
    WorkbookParts parts;
    parts.sheetBefore = R"(<dimension ref="A1:B2"/>)";  // understates the used range
    // The first row's cells are A2 and B2. The next row has no r and is row 3, where the cell
    // after C3 is D3. Z9 has a style but no value, so it does not stretch the used range to row 9
    // or column 26.
    parts.sheetData =
        R"(<row r="2"><c><v>1</v></c><c><v>2</v></c></row><row><c r="C3"><v>3</v></c><c><v>4</v></c></row>)"
        R"(<row r="9"><c r="Z9" s="1"/></row>)";
    const auto book = Workbook::openFromBytes(parts.zip());
    Worksheet& sheet = book->worksheet(QStringLiteral("Sheet1"));
    EXPECT_EQ(sheet.displayText(2, 1), QStringLiteral("1"));
    EXPECT_EQ(sheet.displayText(2, 2), QStringLiteral("2"));
    EXPECT_EQ(sheet.displayText(3, 4), QStringLiteral("4"));
    EXPECT_EQ(sheet.lastRow(), 3);
    EXPECT_EQ(sheet.lastColumn(), 4);
    // The grid runs from A1 to the last used row and column, so the empty row 1 is part of it and
    // its rows have the sheet's own numbers.
    const SheetGrid grid = sheet.readGrid();
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.columnCount(), 4);
    EXPECT_EQ(grid.text(3, 3), QStringLiteral("3"));
    EXPECT_EQ(sheet.readGrid(3).columnCount(), 3);  // the preview's cut
}

TEST(XlsxRead, RowsPastTheXlsLimitAndColumnsPastIvAreRead)
{
    WorkbookParts parts;
    // The last cell the format allows: row 2^20 and column XFD, which is 24 * 676 + 6 * 26 + 4 =
    // 16384.
    parts.sheetData = R"(<row r="1048576"><c r="XFD1048576"><v>7</v></c></row>)";
    const auto book = Workbook::openFromBytes(parts.zip());
    Worksheet& sheet = book->worksheet(QStringLiteral("Sheet1"));
    EXPECT_EQ(sheet.lastRow(), 1048576);
    EXPECT_EQ(sheet.lastColumn(), 16384);
    EXPECT_EQ(sheet.displayText(1048576, 16384), QStringLiteral("7"));
    // One past either limit is an error and not an empty cell.
    EXPECT_THROW(sheet.kind(1048577, 1), Error);
    EXPECT_THROW(sheet.kind(1, 16385), Error);
}

TEST(XlsxRead, PartsAreFoundThroughRelationshipsAndNamespacesByUri)
{
    // The workbook at the package root, the sheet by an absolute target, every
    // element with a prefix, a chart sheet that is no worksheet, and a
    // lower-case content types entry with a backslash-named sheet.
    const QByteArray rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    Parts parts = {
        {"[content_types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"xml\" "
         "ContentType=\"application/xml\"/></Types>"},
        {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"a\" Type=\"" +
                            rels + "/officeDocument\" Target=\"/workbook.xml\"/></Relationships>"},
        {"workbook.xml", QByteArray("<x:workbook xmlns:x=\"") + kMain + "\" xmlns:q=\"" + rels +
                             "\"><x:sheets><x:sheet name=\"グラフ\" sheetId=\"2\" q:id=\"c\"/>"
                             "<x:sheet name=\"住所\" sheetId=\"1\" q:id=\"s\"/></x:sheets></x:workbook>"},
        {"_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"s\" Type=\"" +
             rels + "/worksheet\" Target=\"/sheets/one.xml\"/><Relationship Id=\"c\" Type=\"" + rels +
             "/chartsheet\" Target=\"chart.xml\"/></Relationships>"},
        {"sheets\\one.xml", QByteArray("<x:worksheet xmlns:x=\"") + kMain +
                                "\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>旭川市</x:t>"
                                "</x:is></x:c></x:row></x:sheetData></x:worksheet>"},
        {"chart.xml", "<chartsheet/>"},
    };
    // The sheet's target is /sheets/one.xml but its entry is named sheets\one.xml, so opening the
    // book depends on the two being matched. The chart's target has no leading slash and counts
    // from the workbook's folder, here the root.
    const auto book = Workbook::openFromBytes(zipOf(parts));
    // The chart sheet comes first in <sheets> and is still left out: the relationship's type
    // decides what counts as a worksheet.
    EXPECT_EQ(book->worksheetNames(), QStringList{QStringLiteral("住所")});
    EXPECT_EQ(book->worksheet(QStringLiteral("住所")).displayText(1, 1), QStringLiteral("旭川市"));
}

TEST(XlsxRead, StrictOpenXmlIsRead)
{
    WorkbookParts parts;
    parts.sheetData = R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)";
    parts.sharedStrings = "<si><t>釧路市</t></si>";
    Parts list = parts.parts();
    for (auto& [name, bytes] : list) {
        // Replacing the URIs in the finished parts gives a strict package from the ordinary
        // builder. The second replacement also turns the relationship types built on that URI into
        // their strict forms.
        bytes.replace(kMain, "http://purl.oclc.org/ooxml/spreadsheetml/main");
        bytes.replace("http://schemas.openxmlformats.org/officeDocument/2006/relationships",
                      "http://purl.oclc.org/ooxml/officeDocument/relationships");
    }
    const auto book = Workbook::openFromBytes(zipOf(list));
    EXPECT_EQ(book->worksheet(QStringLiteral("Sheet1")).displayText(1, 1), QStringLiteral("釧路市"));
}

// --- A sheet read in pieces -------------------------------------------------

const QString kSheetPart = QStringLiteral("/xl/worksheets/sheet1.xml");
// A piece size of 0 on one thread is how these tests ask for the plain reading in one go, whose
// result the readings in pieces are measured against.
const SheetParsing kWhole{0, 1};

// Wraps the rows in a worksheet that also has elements before and after sheetData. These check
// that the dimension, the column styles and the offsets around the rows come out the same when the
// rows are parsed apart from them.
QByteArray worksheetOf(const QByteArray& sheetData, const QByteArray& sheetDataTag = "<sheetData>",
                       const QByteArray& root = QByteArray("<worksheet xmlns=\"") + kMain + "\">")
{
    // Takes the name from a start tag so that the end tag fits: "<x:sheetData a=\"1\">" gives
    // "x:sheetData". It starts after the "<" and stops at a space or ">".
    const auto nameOf = [](const QByteArray& tag) {
        qsizetype end = 1;
        while (end < tag.size() && tag[end] != ' ' && tag[end] != '>')
            ++end;
        return tag.mid(1, end - 1);
    };
    const QByteArray rootName = nameOf(root);
    const QByteArray dataName = nameOf(sheetDataTag);
    // The part must begin with an XML declaration, since a test below swaps everything up to the
    // first "?>" for another one.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n" + root +
           "<dimension ref=\"A1\"/><cols><col min=\"2\" max=\"3\" style=\"4\"/></cols>" + sheetDataTag + sheetData +
           "</" + dataName + "><mergeCells count=\"1\"><mergeCell ref=\"A1:B1\"/></mergeCells></" + rootName + ">";
}

void expectSameFormula(const Formula* got, const Formula* wanted)
{
    // After this check both pointers are null or neither is, so the comparisons further down may
    // follow them. A failed ASSERT leaves this function alone and not the test that called it.
    ASSERT_EQ(got == nullptr, wanted == nullptr);
    if (wanted == nullptr)
        return;
    EXPECT_EQ(got->text, wanted->text);
    EXPECT_EQ(got->type, wanted->type);
    EXPECT_EQ(got->ref, wanted->ref);
    EXPECT_EQ(got->sharedIndex, wanted->sharedIndex);
    EXPECT_EQ(got->begin, wanted->begin);
    EXPECT_EQ(got->end, wanted->end);
}

// Texts are compared as read: where each is kept may differ with the pieces.
struct CellOf {
    // Holds references to a cell and to the sheet it belongs to, because a text is looked up
    // through its sheet. Both must live as long as the comparison.
    const Cell& cell;
    const SheetCells& sheet;
};

void expectSameCell(CellOf gotOf, CellOf wantedOf, QByteArrayView part)
{
    const Cell& got = gotOf.cell;
    const Cell& wanted = wantedOf.cell;
    EXPECT_EQ(got.column, wanted.column);
    EXPECT_EQ(got.type, wanted.type);
    EXPECT_EQ(got.hasReference, wanted.hasReference);
    // The cell's offsets are compared as they stand, so a piece has to give them from the start of
    // the whole part and not from its own start.
    EXPECT_EQ(got.tagLength, wanted.tagLength);
    EXPECT_EQ(got.style, wanted.style);
    EXPECT_EQ(got.textPlace, wanted.textPlace);
    // The number is compared where the cell has no text. For a cell with a text, a differing
    // number is let pass, and the texts are compared below.
    if (wanted.textPlace == TextPlace::None) {
        EXPECT_EQ(got.number, wanted.number);
    }
    // The part's bytes are handed in because some texts are read back from them instead of being
    // kept in the sheet.
    EXPECT_EQ(gotOf.sheet.textOf(got, part), wantedOf.sheet.textOf(wanted, part));
    EXPECT_EQ(got.begin, wanted.begin);
    EXPECT_EQ(got.end, wanted.end);
    expectSameFormula(got.formula.get(), wanted.formula.get());
}

void expectSameRow(const Row& got, const SheetCells& gotSheet, const Row& wanted, const SheetCells& wantedSheet,
                   QByteArrayView part)
{
    SCOPED_TRACE(testing::Message() << "row " << wanted.number);
    // A row without r takes its number from the row before it, which may lie in the piece before,
    // so this also checks how numbers carry over a cut.
    EXPECT_EQ(got.number, wanted.number);
    EXPECT_EQ(got.begin, wanted.begin);
    EXPECT_EQ(got.tagEnd, wanted.tagEnd);
    EXPECT_EQ(got.endBegin, wanted.endBegin);
    EXPECT_EQ(got.end, wanted.end);
    EXPECT_EQ(got.cellsEnd, wanted.cellsEnd);
    EXPECT_EQ(got.hasReference, wanted.hasReference);
    EXPECT_EQ(got.customFormat, wanted.customFormat);
    EXPECT_EQ(got.style, wanted.style);
    EXPECT_EQ(got.valueCount, wanted.valueCount);
    // ASSERT, since the loop indexes both vectors by the wanted size.
    ASSERT_EQ(got.cells.size(), wanted.cells.size());
    for (size_t i = 0; i < wanted.cells.size(); ++i)
        expectSameCell({got.cells[i], gotSheet}, {wanted.cells[i], wantedSheet}, part);
}

void expectSameSheet(const SheetCells& got, const SheetCells& wanted, QByteArrayView part)
{
    EXPECT_EQ(got.prefix, wanted.prefix);
    EXPECT_EQ(got.dimensionBegin, wanted.dimensionBegin);
    EXPECT_EQ(got.dimensionEnd, wanted.dimensionEnd);
    EXPECT_EQ(got.sheetDataBegin, wanted.sheetDataBegin);
    EXPECT_EQ(got.sheetDataTagEnd, wanted.sheetDataTagEnd);
    EXPECT_EQ(got.sheetDataEndBegin, wanted.sheetDataEndBegin);
    // These two describe the sheet as a whole, so a reading in pieces must bring together what its
    // pieces found.
    EXPECT_EQ(got.shareGroupSizes, wanted.shareGroupSizes);
    EXPECT_EQ(got.highestStyle, wanted.highestStyle);
    ASSERT_EQ(got.columnStyles.size(), wanted.columnStyles.size());
    for (size_t i = 0; i < wanted.columnStyles.size(); ++i) {
        EXPECT_EQ(got.columnStyles[i].first, wanted.columnStyles[i].first);
        EXPECT_EQ(got.columnStyles[i].last, wanted.columnStyles[i].last);
        EXPECT_EQ(got.columnStyles[i].style, wanted.columnStyles[i].style);
    }
    // Ranges are compared by index, so the pieces must deliver the array formulas in the order of
    // the part and not as threads happen to finish.
    const std::vector<CellRange>& gotRanges = got.arrayFormulas.ranges();
    const std::vector<CellRange>& wantedRanges = wanted.arrayFormulas.ranges();
    ASSERT_EQ(gotRanges.size(), wantedRanges.size());
    for (size_t i = 0; i < wantedRanges.size(); ++i) {
        EXPECT_EQ(gotRanges[i].first.row, wantedRanges[i].first.row);
        EXPECT_EQ(gotRanges[i].first.column, wantedRanges[i].first.column);
        EXPECT_EQ(gotRanges[i].last.row, wantedRanges[i].last.row);
        EXPECT_EQ(gotRanges[i].last.column, wantedRanges[i].last.column);
    }
    ASSERT_EQ(got.rows.size(), wanted.rows.size());
    for (size_t i = 0; i < wanted.rows.size(); ++i)
        expectSameRow(got.rows[i], got, wanted.rows[i], wanted, part);
}

// Rows of every kind of cell, and the cells of each shared formula and
// array formula spread over many rows, so that pieces cut through them.
QByteArray manyKindsOfRows(int count)
{
    // Begins with white space, so the first row does not directly follow the sheetData tag.
    QByteArray rows = "\r\n  ";
    for (int r = 1; r <= count; ++r) {
        const QByteArray n = QByteArray::number(r);
        // Rows 3, 10, 17 and so on have no r and depend on the row before. The others have a style
        // from 0 to 4.
        rows +=
            r % 7 == 3 ? "<row>" : "<row r=\"" + n + "\" s=\"" + QByteArray::number(r % 5) + "\" customFormat=\"1\">";
        // Puts character references, a line end in the bytes, an escape and a phonetic run into
        // one inline text, each of which makes the text differ from its bytes.
        rows += "<c r=\"A" + n + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> &#21271;&#28023;道\r\n" + n +
                "_x000D_</t><rPh sb=\"0\" eb=\"1\"><t>ホ</t></rPh></is></c>";
        // Has no r, so it is column B by following A. No column C is written, and the next cell
        // jumps to D.
        rows += "<c t=\"s\" s=\"" + QByteArray::number(r % 9) + "\"><v>" + QByteArray::number(r % 4) + "</v></c>";
        // Rows sharing r / 40 form one shared formula. Row 40 holds the text and the range
        // D40:D79, and rows 41 to 79 refer to it by si="1" alone. Rows 1 to 39 use index 0, which
        // no row defines.
        rows +=
            "<c r=\"D" + n + "\"><f t=\"shared\" si=\"" + QByteArray::number(r / 40) + "\"" +
            (r % 40 == 0 ? " ref=\"D" + n + ":D" + QByteArray::number(r + 39) + "\">B" + n + "*2" : QByteArray(">")) +
            "</f><v>" + QByteArray::number(r * 2.5) + "</v></c>";
        // Each array formula covers two rows and two columns, for example E11:F12, so its range
        // reaches into the next row and possibly the next piece.
        if (r % 11 == 0)
            rows += "<c r=\"E" + n + "\"><f t=\"array\" ref=\"E" + n + ":F" + QByteArray::number(r + 1) +
                    "\">SUM(A1:A2)</f><v>1</v></c>";
        rows += "<c r=\"G" + n + "\" t=\"b\"><v>" + QByteArray::number(r % 2) + "</v></c>";
        // The remainder plus 1 runs from 1 to 9, which keeps the day to one digit after the "0"
        // already written.
        rows += "<c r=\"H" + n + "\" t=\"e\"><v>#N/A</v></c><c r=\"I" + n + "\" t=\"d\"><v>2008-01-0" +
                QByteArray::number(r % 9 + 1) + "</v></c><c r=\"J" + n +
                "\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c>";
        // The x prefix has to be declared by an element around the rows; the tests that use
        // worksheetOf do so on sheetData. Style 12 is above the other styles in these rows, so it
        // decides highestStyle.
        rows += "<c r=\"K" + n + "\" x:note=\"1\" s=\"12\"/>";
        // An element after the last cell that is not a cell itself, so the row's cells end before
        // the row's end tag begins.
        if (r % 13 == 0)
            rows += "<extLst><ext uri=\"u\"/></extLst>";
        rows += "</row>\n";
    }
    return rows;
}

TEST(XlsxReadInPieces, ALargeSheetReadsInPiecesAsItReadsWholeOnAnyNumberOfThreads)
{
    const QByteArray bytes = worksheetOf(manyKindsOfRows(300), "<sheetData xmlns:x=\"urn:note\">");
    const SheetCells whole = parseSheetCells(bytes, kSheetPart, kWhole);
    ASSERT_EQ(whole.rows.size(), 300u);
    // With a size of 1 a piece is cut at each row tag, the smallest there can be; the larger sizes
    // put several rows together, so that cuts fall at other rows.
    for (const qsizetype pieceBytes : {qsizetype(1), qsizetype(700), qsizetype(20000)}) {
        for (const int threads : {1, 5}) {
            SCOPED_TRACE(testing::Message() << pieceBytes << " bytes a piece, " << threads << " threads");
            const std::optional<SheetCells> pieces = parseSheetInPieces(bytes, kSheetPart, {pieceBytes, threads});
            // No value would mean that the pieces were given up. That must not happen for this
            // sheet, or the comparison would prove nothing about them.
            ASSERT_TRUE(pieces.has_value());
            expectSameSheet(*pieces, whole, bytes);
        }
    }
}

struct PieceCase {
    const char* why;
    QByteArray sheetData;  // the rows, cut before every row tag
    // The defaults make an ordinary sheet, so a case names only the surroundings it changes.
    QByteArray sheetDataTag = "<sheetData>";
    QByteArray root = QByteArray("<worksheet xmlns=\"") + kMain + "\">";
    QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
};

TEST(XlsxReadInPieces, WhatPiecesCouldReadOtherwiseIsReadWholeWithTheWholePartsResultOrError)
{
    // Two sound rows come first in most cases, so the trouble lies in a later piece, after others
    // could already have been parsed.
    const QByteArray rows = R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="2"><c r="A2"><v>2</v></c></row>)";
    const QByteArray prefixed = QByteArray("<x:worksheet xmlns:x=\"") + kMain + "\">";
    // Many of these look harmless to a search for row tags but mean something else to an XML
    // reader: a "<row" within a comment or processing instruction is no row, and " r=1" inside the
    // value of spans is no reference. Others depend on what stands before the piece, such as a row
    // order, a prefix, an encoding or a DTD.
    const std::vector<PieceCase> cases = {
        {"a comment between rows", rows + "<!-- <row r=\"3\"> --><row r=\"4\"/>"},
        {"CDATA in a value", rows + "<row r=\"3\"><c r=\"A3\"><v><![CDATA[3]]></v></c></row>"},
        {"a processing instruction", rows + "<?note <row r=\"3\"/>?><row r=\"4\"/>"},
        {"an element named row inside a cell", rows + "<row r=\"3\"><c r=\"A3\"><is><row r=\"9\"/></is></c></row>"},
        {"a row without r where a piece begins", rows + "<row spans=' r=1'><c><v>3</v></c></row>"},
        {"a col inside sheetData", rows + "<col min=\"1\" max=\"1\" style=\"7\"/><row r=\"3\"/>"},
        {"rows out of order across pieces", rows + "<row r=\"2\"/>"},
        {"a row number that is no number", rows + "<row r=\"x\"/>"},
        {"a number that is no number", rows + "<row r=\"3\"><c r=\"A3\"><v>abc</v></c></row>"},
        {"a cell reference out of order", rows + "<row r=\"3\"><c r=\"B3\"/><c r=\"A3\"/></row>"},
        {"malformed XML in a later piece", rows + "<row r=\"3\"><c r=\"A3\"><v>1</c></row>"},
        {"an entity the part never declared", rows + "<row r=\"3\"><c r=\"A3\"><v>&bad;</v></c></row>"},
        {"an undeclared prefix in a piece", rows + "<row r=\"3\"><c r=\"A3\" y:a=\"1\"/></row>"},
        {"a second sheetData", rows + "</sheetData><sheetData><row r=\"3\"/>"},
        {"row tags that never end", rows + QByteArray("<row ").repeated(100000)},
        {"a prefixed main namespace", "<x:row r=\"1\"/><x:row r=\"2\"/><x:row r=\"3\"/>", "<x:sheetData>", prefixed},
        {"sheetData in another namespace", rows + rows, "<sheetData xmlns=\"urn:other\">"},
        {"another encoding", rows + "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>\xE9</t></is></c></row>",
         "<sheetData>", QByteArray("<worksheet xmlns=\"") + kMain + "\">",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"},
        {"a DTD", rows + rows, "<sheetData>", QByteArray("<worksheet xmlns=\"") + kMain + "\">",
         "<!DOCTYPE worksheet [<!ENTITY e \"x\">]>"},
    };
    for (const PieceCase& c : cases) {
        SCOPED_TRACE(c.why);
        QByteArray bytes = worksheetOf(c.sheetData, c.sheetDataTag, c.root);
        // Everything up to and including the first "?>" is swapped for the case's own declaration,
        // which for the DTD case is no XML declaration but a DOCTYPE.
        bytes.replace(bytes.left(bytes.indexOf("?>") + 2), c.declaration);
        // Reading in pieces must decline by returning no value and not throw, even for damaged
        // rows: the error is left to the reading of the whole part.
        EXPECT_FALSE(parseSheetInPieces(bytes, kSheetPart, {1, 3}).has_value());
        std::optional<SheetCells> whole;
        QString wholeError;
        // The whole reading may succeed or fail depending on the case. Either outcome is kept, as
        // the next step must arrive at the same one.
        try {
            whole = parseSheetCells(bytes, kSheetPart, kWhole);
        } catch (const Error& error) {
            wholeError = error.description();
        }
        try {
            // The same settings as above, but through parseSheetCells, which has to fall back to
            // the whole part when the pieces are declined.
            const SheetCells read = parseSheetCells(bytes, kSheetPart, {1, 3});
            ASSERT_TRUE(whole.has_value()) << "whole: " << wholeError.toStdString();
            expectSameSheet(read, *whole, bytes);
        } catch (const Error& error) {
            // If the whole part was read without error, wholeError is empty and this comparison
            // fails too, so an error that comes from the pieces alone is not let through.
            EXPECT_EQ(error.description(), wholeError);
            EXPECT_EQ(error.code(), ErrorCode::WorkbookDamaged);
        }
    }
}

TEST(XlsxReadInPieces, PiecesParsedAsThePartArrivesInAnySlicesReadAsTheWholePart)
{
    const QByteArray rows = manyKindsOfRows(300);
    const QByteArray sound = worksheetOf(rows, "<sheetData xmlns:x=\"urn:note\">");
    // The comment stands before row 291 of 300, so it arrives when earlier pieces may already be
    // parsed. Row 291 has its r, as 291 % 7 is 4; a row such as 290 would not be found by this
    // search.
    const QByteArray late = worksheetOf(QByteArray(rows).insert(rows.lastIndexOf("<row r=\"291\""), "<!-- x -->"),
                                        "<sheetData xmlns:x=\"urn:note\">");
    // The flag says whether the pieces are expected to stand. For the late comment finish must
    // return no value, and the work done until then is dropped.
    for (const auto& [bytes, readInPieces] : std::vector<std::pair<QByteArray, bool>>{{sound, true}, {late, false}}) {
        const SheetCells whole = parseSheetCells(bytes, kSheetPart, kWhole);
        // Slices of 97 bytes are shorter than a row, so they end within tags and can split a
        // multi-byte character. Slices of 5000 bytes bring several pieces of 700 at once.
        for (const qsizetype slice : {qsizetype(97), qsizetype(5000)}) {
            SCOPED_TRACE(testing::Message() << slice << " bytes a slice");
            SheetParseWhileInflating pieces(kSheetPart, {700, 4});
            // `filled` is the length of the part so far and not of one slice. A part of 250 bytes
            // in slices of 97 would be announced as 97, 194 and 250. The last call has the full
            // length, and the loop ends after it.
            for (qsizetype filled = std::min(slice, bytes.size());; filled = std::min(filled + slice, bytes.size())) {
                // The view covers everything from the start of the part, together with its final
                // size. It points into `bytes`, which does not change while the pieces are at
                // work.
                pieces.arrived(QByteArrayView(bytes).first(filled), bytes.size());
                if (filled == bytes.size())
                    break;
            }
            const std::optional<SheetCells> read = pieces.finish(bytes);
            ASSERT_EQ(read.has_value(), readInPieces);
            if (read)
                expectSameSheet(*read, whole, bytes);
        }
    }
}

// Through the workbook, as a run reads it: pieces parsed while the part is
// still being inflated, with the worksheet well over a piece.
TEST(XlsxReadInPieces, ALargeSheetReadAsItIsInflatedReadsAsItReadsWhole)
{
    const QByteArray rows = manyKindsOfRows(8000);
    // Row 7991 of 8000 has its r, as 7991 % 7 is 4, so its tag can be searched for. The check
    // below guards the inserts, for which a position of -1 would be wrong.
    const qsizetype late = rows.lastIndexOf("<row r=\"7991\"");
    ASSERT_GT(late, 0);
    struct Case {
        const char* why;
        QByteArray sheetData;
    };
    const std::vector<Case> cases = {
        {"sound rows", rows},
        {"a comment among the last rows", QByteArray(rows).insert(late, "<!-- x -->")},
        {"rows out of order at the end", rows + "<row r=\"5\"/>"},
        {"malformed XML among the last rows", QByteArray(rows).insert(late, "<row r=\"x\"><c></row>")},
        {"row tags that never end, over more than a piece", rows + QByteArray("<row ").repeated(500000)},
    };
    const QString part = QStringLiteral("/xl/worksheets/sheet1.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        WorkbookParts parts;
        parts.sheetData = c.sheetData;
        parts.sheetBefore = "<sheetViews/>";
        const std::unique_ptr<WorkbookData> book = WorkbookData::parse(parts.zip(), QString(), true);
        // Ensures that the part is longer than three pieces of the default size. If that default
        // grows, the number of rows above has to grow with it.
        ASSERT_GT(book->package->read(part).size(), 3 * SheetParsing().pieceBytes);
        std::optional<SheetCells> whole;
        QString wholeError;
        try {
            // A piece size of 0 again reads the part in one go, here from the bytes the package
            // itself returns.
            whole = parseSheetCells(book->package->read(part), part, {0, 1, 1});
        } catch (const Error& error) {
            wholeError = error.description();
        }
        try {
            // This goes through the workbook and not through the parser directly, and any error of
            // the sheet must come out of this call.
            const SheetPart& read = book->sheet(0, 1);
            ASSERT_TRUE(whole.has_value()) << "whole: " << wholeError.toStdString();
            expectSameSheet(*read.cells, *whole, read.bytes);
            // Equal capacities mean that rows read in pieces hold no more spare memory for their
            // cells than rows read whole, which no comparison of contents would show.
            for (size_t i = 0; i < whole->rows.size(); ++i)
                EXPECT_EQ(read.cells->rows[i].cells.capacity(), whole->rows[i].cells.capacity());
        } catch (const Error& error) {
            // An error is right only where the whole part failed as well, and then with the same
            // words.
            EXPECT_FALSE(whole.has_value());
            EXPECT_EQ(error.description(), wholeError);
        }
    }
}

// --- The cells one sheet may hold --------------------------------------------

// Rows of bare and valued cells, `perRow` to a row: what a hostile sheet
// holds millions of.
QByteArray rowsOfCells(int rows, int perRow)
{
    QByteArray data;
    for (int r = 1; r <= rows; ++r) {
        data += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>1</v></c>";
        // The first and last cells have values and perRow - 2 bare ones stand between them, so 25
        // to a row is 1 + 23 + 1. perRow must be at least 2, as a row gets its two valued cells in
        // any case.
        data += QByteArray("<c/>").repeated(perRow - 2) + "<c s=\"1\"><v>2</v></c></row>";
    }
    return data;
}

// The sheet read whole, in pieces, or in pieces as it arrives a slice at a time.
using SheetRead = std::function<SheetCells(const QByteArray& bytes, qsizetype mostCells)>;

TEST(XlsxCellBound, ASheetAtTheBoundReadsAndOnePastItIsRefusedHoweverItIsParsed)
{
    // A row takes about 150 bytes, so a piece of 300 holds just a few rows and stays far below the
    // bound by itself. The sheet is refused only if the cells are added up over the pieces.
    const QByteArray bytes = worksheetOf(rowsOfCells(40, 25));
    constexpr qsizetype cells = 40 * 25;
    const std::vector<std::pair<const char*, SheetRead>> reads = {
        {"whole",
         [](const QByteArray& b, qsizetype most) {
             // The bound is the fourth value of the settings; the first two are the piece size and
             // the number of threads.
             return parseSheetCells(b, kSheetPart, {0, 1, 0, most});
         }},
        {"in pieces",
         [](const QByteArray& b, qsizetype most) {
             std::optional<SheetCells> read = parseSheetInPieces(b, kSheetPart, {300, 4, 0, most});
             // Going past the bound has to come as an exception. Returning no value would mean the
             // pieces were declined, and it fails here.
             EXPECT_TRUE(read.has_value());
             return read ? std::move(*read) : SheetCells();
         }},
        {"in pieces as it arrives",
         [](const QByteArray& b, qsizetype most) {
             SheetParseWhileInflating pieces(kSheetPart, {300, 4, 0, most});
             // Announces the growing part in steps of 97 bytes. The loop stops short of the full
             // length, which the call after it announces once.
             for (qsizetype filled = 97; filled < b.size(); filled += 97)
                 pieces.arrived(QByteArrayView(b).first(filled), b.size());
             pieces.arrived(QByteArrayView(b), b.size());
             std::optional<SheetCells> read = pieces.finish(b);
             EXPECT_TRUE(read.has_value());
             return read ? std::move(*read) : SheetCells();
         }},
    };
    for (const auto& [how, read] : reads) {
        SCOPED_TRACE(how);
        // 40 * 25 = 1000 cells with a bound of 1000 must still be read: the bound itself is
        // allowed.
        const SheetCells atTheBound = read(bytes, cells);
        ASSERT_EQ(atTheBound.rows.size(), 40u);
        EXPECT_EQ(atTheBound.rows.back().cells.size(), 25u);
        try {
            // With a bound of 999 the same 1000 cells are one too many. The result is not used, as
            // the call is expected to throw.
            read(bytes, cells - 1);
            ADD_FAILURE() << "a sheet past the bound was read";
        } catch (const Error& error) {
            // A code of its own tells a sheet that is too large from a damaged one.
            EXPECT_EQ(error.code(), ErrorCode::WorkbookTooLarge);
            // The message names the part and the bound that was passed in. The 999 is written out
            // here, so it must be changed along with the 40 rows of 25 cells.
            EXPECT_TRUE(
                error.description().contains(QStringLiteral("%1 のセルが上限の 999 個を超えています").arg(kSheetPart)))
                << error.description().toStdString();
        }
    }
}

}  // namespace
}  // namespace nupera::xlsx::test
