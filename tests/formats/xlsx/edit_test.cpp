// Editing: what changes in the saved package, and everything that must not.

#include "formats/xlsx/workbook.h"
#include "package_builder.h"

#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

namespace nupera::xlsx::test {
namespace {

const QString kSheet = QStringLiteral("Sheet1");
const QString kSheetPart = QStringLiteral("xl/worksheets/sheet1.xml");

std::unique_ptr<Workbook> reopened(const Workbook& book) { return Workbook::openFromBytes(book.savedBytes()); }

// A workbook with what a lossless edit must keep: namespaces and
// mc:Ignorable, row attributes, a formula with its cached value, extLst, and
// parts the edit never touches (a macro project, document properties).
WorkbookParts richWorkbook()
{
    WorkbookParts parts;
    parts.sheetBefore = R"(<dimension ref="A1:C2"/><sheetViews><sheetView workbookViewId="0"/></sheetViews>)";
    parts.sheetData =
        R"(<row r="1" spans="1:3" ht="20" customHeight="1" x14ac:dyDescent="0.25"><c r="A1" t="s"><v>0</v></c>)"
        R"(<c r="B1" s="1"><f>1+2</f><v>3</v></c><c r="C1" t="s"><v>0</v></c></row>)"
        R"(<row r="2" spans="1:3"><c r="A2" t="s"><v>1</v></c></row>)";
    parts.sheetAfter = R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"
                       R"(<extLst><ext uri="{X}"><x14:thing xmlns:x14="urn:x14"/></ext></extLst>)";
    parts.sharedStrings = "<si><t>札幌市中央区</t></si><si><t xml:space=\"preserve\"> 函館市 </t></si>";
    parts.styles = stylesPart(R"(<font><b/><sz val="11"/><color theme="1"/><name val="MS PGothic"/></font>)",
                              R"(<xf numFmtId="0" fontId="0"/><xf numFmtId="2" fontId="0" applyNumberFormat="1"/>)");
    parts.extraParts = {{"xl/vbaProject.bin", QByteArray(3000, '\x5a')},
                        {"docProps/app.xml", "<Properties><Application>Microsoft Excel</Application></Properties>"}};
    parts.extraContentTypes = R"(<Default Extension="bin" ContentType="application/vnd.ms-office.vbaProject"/>)";
    parts.extraRelationships = R"(<Relationship Id="rId9" Type="http://schemas.microsoft.com/office/2006/)"
                               R"(relationships/vbaProject" Target="vbaProject.bin"/>)";
    return parts;
}

QByteArray withMarkupCompatibility(QByteArray sheet)
{
    return sheet.replace(
        "<worksheet ",
        "<worksheet xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
        "xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\" mc:Ignorable=\"x14ac\" ");
}

Parts richParts()
{
    Parts parts = richWorkbook().parts();
    for (auto& [name, bytes] : parts)
        if (name == kSheetPart)
            bytes = withMarkupCompatibility(bytes);
    return parts;
}

TEST(XlsxEdit, OneCellEditChangesOnlyTheCellAndTheCountsThatFollowFromIt)
{
    const QByteArray original = zipOf(richParts());
    const auto book = Workbook::openFromBytes(original);
    book->worksheet(kSheet).setText(2, 3, QStringLiteral("北海道旭川市"));
    const QByteArray saved = book->savedBytes();

    const auto before = entriesOf(original);
    const auto after = entriesOf(saved);
    ASSERT_EQ(before.size(), after.size());
    for (const auto& [name, entry] : before) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(after.count(name));
        if (name == kSheetPart || name == QLatin1String("xl/sharedStrings.xml"))
            continue;
        // Untouched entries keep their compressed bytes, not just their content.
        EXPECT_EQ(after.at(name).raw, entry.raw);
        EXPECT_EQ(after.at(name).method, entry.method);
    }
    const QByteArray oldSheet = before.at(kSheetPart).data;
    const QByteArray newSheet = after.at(kSheetPart).data;
    const QByteArray cell = R"(<c r="C2" t="s"><v>2</v></c>)";
    ASSERT_TRUE(newSheet.contains(cell)) << newSheet.toStdString();
    QByteArray expected = oldSheet;
    expected.replace(R"(<c r="A2" t="s"><v>1</v></c></row>)", R"(<c r="A2" t="s"><v>1</v></c>)" + cell + "</row>");
    EXPECT_EQ(newSheet, expected);

    const QByteArray oldStrings = before.at("xl/sharedStrings.xml").data;
    const QByteArray newStrings = after.at("xl/sharedStrings.xml").data;
    QByteArray expectedStrings = oldStrings;
    expectedStrings.replace("count=\"1\" uniqueCount=\"1\"", "count=\"2\" uniqueCount=\"3\"");
    expectedStrings.replace("</sst>", "<si><t>北海道旭川市</t></si></sst>");
    EXPECT_EQ(newStrings, expectedStrings);

    const auto again = Workbook::openFromBytes(saved);
    EXPECT_EQ(again->worksheet(kSheet).displayText(2, 3), QStringLiteral("北海道旭川市"));
    EXPECT_EQ(again->worksheet(kSheet).displayText(1, 2), QStringLiteral("3"));  // the formula's cached value
}

TEST(XlsxEdit, LargeUntouchedEntriesBeforeTheEditedOnesAreCopiedAsTheyWere)
{
    QByteArray noise;
    for (int i = 0; i < 60000; ++i)
        noise.append(static_cast<char>((i * 7919) % 251));
    Parts parts = richParts();
    parts.insert(parts.begin() + 1, {"docProps/thumbnail.bin", noise});
    parts.insert(parts.begin() + 1, {"xl/theme/theme1.xml", QByteArray(30000, 'x')});
    const QByteArray original = zipOf(parts);
    const auto book = Workbook::openFromBytes(original);
    book->worksheet(kSheet).setText(1, 1, QStringLiteral("石狩市"));
    book->worksheet(kSheet).setFontColorIndex(1, 1, 10);
    const auto before = entriesOf(original);
    const auto after = entriesOf(book->savedBytes());
    EXPECT_EQ(after.at("docProps/thumbnail.bin").raw, before.at("docProps/thumbnail.bin").raw);
    EXPECT_EQ(after.at("xl/theme/theme1.xml").raw, before.at("xl/theme/theme1.xml").raw);
    EXPECT_EQ(Workbook::openFromBytes(book->savedBytes())->worksheet(kSheet).fontColorIndex(1, 1), 10);
}

TEST(XlsxEdit, ATextOfAnotherCellIsAppendedNotRewrittenAndRichItemsAreNotReused)
{
    WorkbookParts parts;
    parts.sheetData = R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>0</v></c>)"
                      R"(<c r="C1" t="s"><v>1</v></c></row>)";
    parts.sharedStrings = "<si><t>室蘭市</t></si><si><r><rPr><color rgb=\"FFFF0000\"/></rPr><t>帯広市</t></r></si>";
    const auto book = Workbook::openFromBytes(parts.zip());
    Worksheet& sheet = book->worksheet(kSheet);
    sheet.setText(1, 1, QStringLiteral("苫小牧市"));  // B1 shares A1's item
    sheet.setText(1, 4, QStringLiteral("帯広市"));    // a plain item, not the red rich one
    sheet.setText(1, 5, QStringLiteral("室蘭市"));    // the plain item is reused
    const auto again = reopened(*book);
    Worksheet& read = again->worksheet(kSheet);
    EXPECT_EQ(read.displayText(1, 1), QStringLiteral("苫小牧市"));
    EXPECT_EQ(read.displayText(1, 2), QStringLiteral("室蘭市"));
    const QByteArray sheetXml = entriesOf(book->savedBytes()).at(kSheetPart).data;
    EXPECT_TRUE(sheetXml.contains(R"(<c r="D1" t="s"><v>3</v></c>)")) << sheetXml.toStdString();
    EXPECT_TRUE(sheetXml.contains(R"(<c r="E1" t="s"><v>0</v></c>)")) << sheetXml.toStdString();
}

TEST(XlsxEdit, TextsThatXmlCannotHoldAsTheyAreAreEscaped)
{
    WorkbookParts parts;
    parts.sheetData = R"(<row r="1"><c r="A1"><v>1</v></c></row>)";
    const QString text = QStringLiteral(" 改行\r\n_x0041_ & <タグ> \x01");
    const auto book = Workbook::openFromBytes(parts.zip());
    book->worksheet(kSheet).setText(1, 1, text);
    const QByteArray strings = entriesOf(book->savedBytes()).at("xl/sharedStrings.xml").data;
    EXPECT_TRUE(strings.contains("xml:space=\"preserve\"")) << strings.toStdString();
    EXPECT_TRUE(strings.contains("_x000D_\n_x005F_x0041_ &amp; &lt;タグ&gt; _x0001_")) << strings.toStdString();
    EXPECT_EQ(reopened(*book)->worksheet(kSheet).displayText(1, 1), text);
}

TEST(XlsxEdit, NewCellsAndRowsGoToTheirPlaceAndCellsWithoutReferenceKeepTheirPosition)
{
    WorkbookParts parts;
    parts.sheetBefore = R"(<dimension ref="B2:C4"/>)";
    parts.sheetData = R"(<row r="2" spans="2:3"><c r="B2"><v>1</v></c><c><v>2</v></c></row>)"
                      R"(<row><c r="B3"><v>3</v></c></row><row r="5"/>)";
    const auto book = Workbook::openFromBytes(parts.zip());
    Worksheet& sheet = book->worksheet(kSheet);
    sheet.setText(2, 1, QStringLiteral("前"));    // before a cell whose follower has no r
    sheet.setText(1, 1, QStringLiteral("上"));    // a new first row, before rows without r
    sheet.setText(4, 2, QStringLiteral("間"));    // a new row between
    sheet.setText(5, 1, QStringLiteral("空行"));  // into an empty <row/>
    sheet.setText(7, 30, QStringLiteral("末"));   // after the last row
    const QByteArray saved = book->savedBytes();
    const QByteArray xml = entriesOf(saved).at(kSheetPart).data;
    EXPECT_TRUE(xml.contains(R"(<dimension ref="A1:AD7"/>)")) << xml.toStdString();
    EXPECT_TRUE(xml.contains(R"(<row r="2" spans="1:3">)")) << xml.toStdString();
    const auto again = Workbook::openFromBytes(saved);
    Worksheet& read = again->worksheet(kSheet);
    const std::vector<std::tuple<int, int, QString>> expected = {
        {1, 1, "上"}, {2, 1, "前"}, {2, 2, "1"}, {2, 3, "2"}, {3, 2, "3"}, {4, 2, "間"}, {5, 1, "空行"}, {7, 30, "末"}};
    for (const auto& [row, column, text] : expected)
        EXPECT_EQ(read.displayText(row, column), text) << row << "," << column;
    EXPECT_EQ(read.lastRow(), 7);
    EXPECT_EQ(read.lastColumn(), 30);
}

TEST(XlsxEdit, EmptyingKeepsFormattingAndRemovesUnformattedCells)
{
    WorkbookParts parts;
    parts.sheetData = R"(<row r="1"><c r="A1" s="1"><v>1</v></c><c r="B1"><v>2</v></c><c r="C1"><v>3</v></c></row>)";
    parts.styles = stylesPart("<font/>", R"(<xf numFmtId="0"/><xf numFmtId="2"/>)");
    const auto book = Workbook::openFromBytes(parts.zip());
    Worksheet& sheet = book->worksheet(kSheet);
    sheet.setEmpty(1, 1);
    sheet.setText(1, 2, QString());
    const QByteArray xml = entriesOf(book->savedBytes()).at(kSheetPart).data;
    EXPECT_TRUE(xml.contains(R"(<row r="1"><c r="A1" s="1"/><c r="C1"><v>3</v></c></row>)")) << xml.toStdString();
}

TEST(XlsxEdit, CopyValueKeepsTheTypeAndTurnsFormulasIntoConstants)
{
    WorkbookParts parts;
    parts.sheetData = R"(<row r="1"><c r="A1"><v>0600001</v></c><c r="B1" t="str"><f>"x"</f><v>x</v></c>)"
                      R"(<c r="C1" t="b"><v>1</v></c><c r="D1" t="inlineStr"><is><t>網走市</t></is></c></row>)";
    const auto book = Workbook::openFromBytes(parts.zip());
    Worksheet& sheet = book->worksheet(kSheet);
    for (int column = 1; column <= 4; ++column)
        sheet.copyValue(1, column, 2, column);
    sheet.copyValue(1, 1, 1, 1);
    const auto again = reopened(*book);
    Worksheet& read = again->worksheet(kSheet);
    EXPECT_EQ(read.kind(2, 1), ValueKind::Number);
    EXPECT_EQ(read.displayText(2, 1), QStringLiteral("600001"));
    EXPECT_EQ(read.kind(2, 2), ValueKind::Text);
    EXPECT_EQ(read.kind(2, 3), ValueKind::Boolean);
    EXPECT_EQ(read.displayText(2, 4), QStringLiteral("網走市"));
    EXPECT_FALSE(entriesOf(book->savedBytes()).at(kSheetPart).data.contains("<c r=\"B2\" t=\"str\"><f>"));
}

// `count` is the number of cells that refer to an item: it follows every
// reference an edit adds or takes away, also when no item is appended.
TEST(XlsxEdit, SharedStringCountsFollowTheReferencesTheEditAddsAndRemoves)
{
    struct Case {
        const char* name;
        std::function<void(Worksheet&)> edit;
        const char* counts;  // on <sst> after the save; nullptr: the part is left as it was
    };
    const Case cases[] = {
        {"a text cell emptied", [](Worksheet& s) { s.setEmpty(1, 1); }, R"(count="2" uniqueCount="2")"},
        {"a text cell given the empty text", [](Worksheet& s) { s.setText(1, 2, QString()); },
         R"(count="2" uniqueCount="2")"},
        {"a text cell given a new text", [](Worksheet& s) { s.setText(1, 1, QStringLiteral("根室市")); },
         R"(count="3" uniqueCount="3")"},
        {"a text cell given another item's text", [](Worksheet& s) { s.setText(1, 1, QStringLiteral("帯広市")); },
         nullptr},
        {"a number cell given an item's text", [](Worksheet& s) { s.setText(1, 4, QStringLiteral("室蘭市")); },
         R"(count="4" uniqueCount="2")"},
        {"a text cell given a number", [](Worksheet& s) { s.copyValue(1, 4, 1, 3); }, R"(count="2" uniqueCount="2")"},
        {"a text copied over a text", [](Worksheet& s) { s.copyValue(1, 3, 1, 1); }, nullptr},
        {"an empty cell emptied", [](Worksheet& s) { s.setEmpty(2, 1); }, nullptr},
    };
    WorkbookParts parts;
    parts.sheetData = R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>0</v></c>)"
                      R"(<c r="C1" t="s"><v>1</v></c><c r="D1"><v>5</v></c></row>)";
    parts.sharedStrings = "<si><t>室蘭市</t></si><si><t>帯広市</t></si>";
    Parts original = parts.parts();
    for (auto& [name, bytes] : original)
        if (name == QLatin1String("xl/sharedStrings.xml"))
            bytes.replace(R"(count="1" uniqueCount="1")", R"(count="3" uniqueCount="2")");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto book = Workbook::openFromBytes(zipOf(original));
        test.edit(book->worksheet(kSheet));
        const QByteArray strings = entriesOf(book->savedBytes()).at("xl/sharedStrings.xml").data;
        EXPECT_TRUE(strings.contains(test.counts ? test.counts : R"(count="3" uniqueCount="2")"))
            << strings.toStdString();
    }
}

}  // namespace
}  // namespace nupera::xlsx::test
