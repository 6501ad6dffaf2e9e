// Reading: cell texts as the .xls engine gives them, rows and cells without
// their r, the used range, the parts found through relationships, namespaces
// by URI whatever their prefix, and strict Open XML.

#include "formats/xlsx/workbook.h"
#include "package_builder.h"

#include <gtest/gtest.h>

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
        parts.sheetData = "<row r=\"1\">" + c.cell + "</row>";
        parts.sharedStrings = "<si><t>札幌市</t></si><si><r><t>北海道</t></r><r><rPr><b/></rPr><t>札幌市</t></r>"
                              "<rPh sb=\"0\" eb=\"3\"><t>ホッカイドウ</t></rPh><phoneticPr fontId=\"0\"/></si>";
        parts.styles = stylesPart("<font/>", R"(<xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/>)",
                                  R"(<numFmt numFmtId="164" formatCode="yyyy/mm/dd\ hh:mm"/>)");
        const auto book = Workbook::openFromBytes(parts.zip());
        Worksheet& sheet = book->worksheet(QStringLiteral("Sheet1"));
        EXPECT_EQ(sheet.kind(1, 1), c.kind);
        EXPECT_EQ(sheet.displayText(1, 1), c.text);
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
    for (auto& [name, bytes] : list)
        if (name == QLatin1String("xl/workbook.xml"))
            bytes.replace("<sheets>", "<workbookPr date1904=\"true\"/><sheets>");
    const auto book = Workbook::openFromBytes(zipOf(list));
    EXPECT_EQ(book->worksheet(QStringLiteral("Sheet1")).displayText(1, 1), QStringLiteral("1904/01/01"));
}

TEST(XlsxRead, RowsAndCellsWithoutTheirReferenceFollowOnAndOnlyValuesCountForTheUsedRange)
{
    WorkbookParts parts;
    parts.sheetBefore = R"(<dimension ref="A1:B2"/>)";  // understates the used range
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
    const SheetGrid grid = sheet.readGrid();
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.columnCount(), 4);
    EXPECT_EQ(grid.text(3, 3), QStringLiteral("3"));
    EXPECT_EQ(sheet.readGrid(3).columnCount(), 3);  // the preview's cut
}

TEST(XlsxRead, RowsPastTheXlsLimitAndColumnsPastIvAreRead)
{
    WorkbookParts parts;
    parts.sheetData = R"(<row r="1048576"><c r="XFD1048576"><v>7</v></c></row>)";
    const auto book = Workbook::openFromBytes(parts.zip());
    Worksheet& sheet = book->worksheet(QStringLiteral("Sheet1"));
    EXPECT_EQ(sheet.lastRow(), 1048576);
    EXPECT_EQ(sheet.lastColumn(), 16384);
    EXPECT_EQ(sheet.displayText(1048576, 16384), QStringLiteral("7"));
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
    const auto book = Workbook::openFromBytes(zipOf(parts));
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
        bytes.replace(kMain, "http://purl.oclc.org/ooxml/spreadsheetml/main");
        bytes.replace("http://schemas.openxmlformats.org/officeDocument/2006/relationships",
                      "http://purl.oclc.org/ooxml/officeDocument/relationships");
    }
    const auto book = Workbook::openFromBytes(zipOf(list));
    EXPECT_EQ(book->worksheet(QStringLiteral("Sheet1")).displayText(1, 1), QStringLiteral("釧路市"));
}

}  // namespace
}  // namespace nupera::xlsx::test
