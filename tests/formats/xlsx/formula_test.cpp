// Overwriting formula cells: a shared formula's master hands its text on,
// moved to the heir's position; the calculation chain loses the cell's entry.

#include "formats/xlsx/shared_formula.h"
#include "formats/xlsx/workbook.h"
#include "package_builder.h"

#include <gtest/gtest.h>

#include <functional>

namespace nupera::xlsx::test {
namespace {

// The name the package builder writes into workbook.xml for its one sheet. Lookups by name depend
// on the two agreeing.
const QString kSheet = QStringLiteral("Sheet1");

// Calls shiftFormula directly, without a workbook, so a failure here lies in the text handling and
// not in reading or saving.
TEST(XlsxFormula, SharedFormulaTextsMoveTheirRelativeReferences)
{
    // rows and columns are offsets from the old position to the new one, not cell coordinates; a
    // negative value moves up or to the left.
    struct Case {
        const char* formula;
        int rows, columns;
        const char* expected;
    };
    // Moved by one row and one column, A1 becomes B2, $B$1 stays, B$2 becomes C$2 and $C3 becomes
    // $C4. Whole columns and rows move too, and a sheet prefix is kept. Quoted text, the function
    // name LOG10, the table name Table1 and the exponent in 1.5E+3 look like references but stay,
    // while ABC1 is a real cell and moves. Row 0, or a column after XFD, does not exist, so such a
    // reference turns into #REF!.
    const std::vector<Case> cases = {
        {"A1+$B$1+B$2+$C3", 1, 1, "B2+$B$1+C$2+$C4"},
        {"SUM(A1:B2)*2", 2, 0, "SUM(A3:B4)*2"},
        {"SUM(A:A,1:1)", 1, 1, "SUM(B:B,2:2)"},
        {"Sheet2!A1&'My Sheet'!B1", 0, 1, "Sheet2!B1&'My Sheet'!C1"},
        {"\"A1\"&A1", 1, 0, "\"A1\"&A2"},
        {"LOG10(A1)+ABC1", 1, 0, "LOG10(A2)+ABC2"},
        {"Table1[Col1]+A1", 1, 0, "Table1[Col1]+A2"},
        {"A1-1.5E+3", 1, 0, "A2-1.5E+3"},
        {"A2", -1, 0, "A1"},
        {"A1", -1, 0, "#REF!"},
        {"XFD1", 0, 1, "#REF!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shiftFormula(QString::fromLatin1(c.formula), c.rows, c.columns), QString::fromLatin1(c.expected))
            << c.formula;
}

// Only the master holds the formula text; the other cells name it by si. Dropping the master
// without an heir would leave C1, B2 and C2 pointing at a formula with no text.
TEST(XlsxFormula, OverwritingTheMasterOfASharedFormulaHandsItOnToTheNextCell)
{
    // B1:C2 share B1's formula; B1 is overwritten.
    WorkbookParts parts;
    // The cached values follow from the formula: C1 is B1*2 = 4, B2 is A2*2 = 6 and C2 is B2*2 =
    // 12.
    parts.sheetData = R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><f t="shared" ref="B1:C2" si="0">A1*2</f>)"
                      R"(<v>2</v></c><c r="C1"><f t="shared" si="0"/><v>4</v></c></row>)"
                      R"(<row r="2"><c r="A2"><v>3</v></c><c r="B2"><f t="shared" si="0"/><v>6</v></c>)"
                      R"(<c r="C2"><f t="shared" si="0"/><v>12</v></c></row>)";
    const auto book = Workbook::openFromBytes(parts.zip());
    // Positions are row first, then column, counted from 1, so (1, 2) is B1.
    book->worksheet(kSheet).setText(1, 2, QStringLiteral("上書き"));
    // The heir lies one column to the right of B1, so its text must be A1*2 moved by one column,
    // which is B1*2.
    const QByteArray xml = entriesOf(book->savedBytes()).at("xl/worksheets/sheet1.xml").data;
    // C1 is the heir; C1:C2 alone would leave B2 out, so the range still spans B1:C2.
    EXPECT_TRUE(xml.contains(R"(<c r="C1"><f t="shared" ref="B1:C2" si="0">B1*2</f><v>4</v></c>)"))
        << xml.toStdString();
    // The remaining cells keep their short form, because si 0 still leads to a master.
    EXPECT_TRUE(xml.contains(R"(<c r="B2"><f t="shared" si="0"/><v>6</v></c>)"));
    // The book had no shared strings, so the new text becomes item 0. Both the formula and the old
    // number are gone from the cell.
    EXPECT_TRUE(xml.contains(R"(<c r="B1" t="s"><v>0</v></c>)"));
    const auto again = Workbook::openFromBytes(book->savedBytes());
    EXPECT_EQ(again->worksheet(kSheet).displayText(2, 3), QStringLiteral("12"));
}

// Wraps the given c elements in a calculation chain and links it the way a package needs: the part
// itself, a relationship from the workbook and a content type. The id rId7 keeps clear of rId1 to
// rId3, which the builder uses itself.
WorkbookParts withCalcChain(const QByteArray& entries)
{
    WorkbookParts parts;
    parts.sheetData = R"(<row r="1"><c r="A1"><f>1</f><v>1</v></c><c r="B1"><f>2</f><v>2</v></c></row>)";
    parts.extraParts = {
        {"xl/calcChain.xml", QByteArray("<calcChain xmlns=\"") + kMain + "\">" + entries + "</calcChain>"}};
    parts.extraRelationships = R"(<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/)"
                               R"(2006/relationships/calcChain" Target="calcChain.xml"/>)";
    parts.extraContentTypes = R"(<Override PartName="/xl/calcChain.xml" ContentType="application/)"
                              R"(vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/>)";
    return parts;
}

// An entry without i belongs to the same sheet as the entry before it. B1 relies on A1 for its
// sheet 1, so when A1 goes, B1 must take over i="1". The A1 entry of sheet 2 has the same cell
// name but must survive.
TEST(XlsxFormula, TheCalculationChainLosesTheOverwrittenCellAndHandsOnItsSheet)
{
    const auto book = Workbook::openFromBytes(withCalcChain(R"(<c r="A1" i="1"/><c r="B1"/><c r="A1" i="2"/>)").zip());
    book->worksheet(kSheet).setText(1, 1, QStringLiteral("値"));
    const QByteArray chain = entriesOf(book->savedBytes()).at("xl/calcChain.xml").data;
    // The closing tag in the pattern also proves that nothing follows the entry of sheet 2.
    EXPECT_TRUE(chain.contains(R"(<c r="B1" i="1"/><c r="A1" i="2"/></calcChain>)")) << chain.toStdString();
}

// Both formula cells are overwritten, one by a text and one by clearing, so no entry is left. The
// part, its relationship and its content type must go together, or the package would refer to a
// part it does not hold.
TEST(XlsxFormula, AnEmptiedCalculationChainGoesWithItsRelationshipAndContentType)
{
    const auto book = Workbook::openFromBytes(withCalcChain(R"(<c r="A1" i="1"/><c r="B1"/>)").zip());
    book->worksheet(kSheet).setText(1, 1, QStringLiteral("値"));
    book->worksheet(kSheet).setEmpty(1, 2);
    const auto entries = entriesOf(book->savedBytes());
    EXPECT_FALSE(entries.count("xl/calcChain.xml"));
    EXPECT_FALSE(entries.at("xl/_rels/workbook.xml.rels").data.contains("calcChain"));
    EXPECT_FALSE(entries.at("[Content_Types].xml").data.contains("calcChain"));
    // Opening the result again shows that the package is still complete without the chain.
    const auto again = Workbook::openFromBytes(book->savedBytes());
    EXPECT_EQ(again->worksheet(kSheet).kind(1, 2), ValueKind::Empty);
}

// As the application: no value goes into part of an array formula (or data
// table) of several cells, and nothing changes; its formatting may change,
// and an array formula of one cell is overwritten like any formula.
TEST(XlsxFormula, PartOfAnArrayFormulaOfSeveralCellsIsRefusedAndChangesNothing)
{
    WorkbookParts parts;
    // B1 is the master of B1:C2. C1 and B2 carry only a cached value, and C2 has no element at
    // all. D1 is an array formula of one cell. The data table covers B4:B5, but only B4 is
    // written.
    parts.sheetData = R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><f t="array" ref="B1:C2">A1:A2*2</f><v>2</v></c>)"
                      R"(<c r="C1"><v>2</v></c><c r="D1"><f t="array" ref="D1">SUM(A1:A2)</f><v>3</v></c></row>)"
                      R"(<row r="2"><c r="A2"><v>2</v></c><c r="B2"><v>4</v></c></row>)"
                      R"(<row r="4"><c r="B4"><f t="dataTable" ref="B4:B5" dt2D="0" dtr="0" r1="A1"/><v>1</v></c>)"
                      R"(</row>)";
    const QByteArray original = parts.zip();
    // Each edit runs on a freshly opened book, and range is the text the error must quote.
    struct Case {
        const char* name;
        std::function<void(Worksheet&)> edit;
        const char* range;
    };
    // C2 and B5 are absent from the file and B2 has no f element, so the refusal must come from
    // the ref of the master and not from the cell itself. The copy goes from A1, outside the
    // array, to B2 inside it.
    const Case refused[] = {
        {"the master", [](Worksheet& s) { s.setText(1, 2, QStringLiteral("札幌市")); }, "B1:C2"},
        {"a cell with its cached value", [](Worksheet& s) { s.setText(2, 2, QStringLiteral("札幌市")); }, "B1:C2"},
        {"a cell not in the file", [](Worksheet& s) { s.setText(2, 3, QStringLiteral("札幌市")); }, "B1:C2"},
        {"emptied", [](Worksheet& s) { s.setEmpty(1, 3); }, "B1:C2"},
        {"a copied value", [](Worksheet& s) { s.copyValue(1, 1, 2, 2); }, "B1:C2"},
        {"a data table", [](Worksheet& s) { s.setText(5, 2, QStringLiteral("札幌市")); }, "B4:B5"},
    };
    for (const Case& test : refused) {
        SCOPED_TRACE(test.name);
        const auto book = Workbook::openFromBytes(original);
        try {
            test.edit(book->worksheet(kSheet));
            ADD_FAILURE() << "written";
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), ErrorCode::CellInArrayFormula);
            EXPECT_TRUE(error.description().contains(QLatin1String(test.range))) << error.what();
            EXPECT_TRUE(error.description().contains(QStringLiteral("Sheet1"))) << error.what();
        }
        // The check has to come before any change. Comparing the compressed bytes is stricter than
        // comparing the XML: the part must be passed on exactly as it was read.
        EXPECT_FALSE(book->isModified());
        EXPECT_EQ(entriesOf(book->savedBytes()).at("xl/worksheets/sheet1.xml").raw,
                  entriesOf(original).at("xl/worksheets/sheet1.xml").raw);
    }

    const auto book = Workbook::openFromBytes(original);
    Worksheet& sheet = book->worksheet(kSheet);
    // The allowed edits: B2 gets only a font colour, D1 is an array of its own, and B3 lies just
    // between the ranges B1:C2 and B4:B5.
    sheet.setFontColorIndex(2, 2, 3);
    sheet.setText(1, 4, QStringLiteral("旭川市"));
    sheet.setText(3, 2, QStringLiteral("函館市"));
    const QByteArray xml = entriesOf(book->savedBytes()).at("xl/worksheets/sheet1.xml").data;
    EXPECT_TRUE(xml.contains(R"(<f t="array" ref="B1:C2">A1:A2*2</f>)")) << xml.toStdString();
    EXPECT_FALSE(xml.contains("SUM(A1:A2)")) << xml.toStdString();
    const auto again = Workbook::openFromBytes(book->savedBytes());
    EXPECT_EQ(again->worksheet(kSheet).displayText(1, 4), QStringLiteral("旭川市"));
    // B2 keeps its cached 4 although its formatting changed.
    EXPECT_EQ(again->worksheet(kSheet).displayText(2, 2), QStringLiteral("4"));
    EXPECT_EQ(again->worksheet(kSheet).fontColorIndex(2, 2), 3);
}

}  // namespace
}  // namespace nupera::xlsx::test
