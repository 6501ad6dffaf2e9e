// Font colours, the text number format and the format of new cells: derived
// from the cell's own format, once per combination, in the styles part's
// own order and counts.

#include "formats/xlsx/workbook.h"
#include "package_builder.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace nupera::xlsx::test {
namespace {

// Changes font colours and number formats of cells and compares the saved styles part and the
// cells' s attributes with what should follow. An edit goes through three levels: the cell names a
// format in cellXfs, the format names a font, and both are copied with the change or matched to an
// equal one, after which the cell is pointed to the result. Fonts and formats are numbered from 0
// by their place in the list, so new ones go to the end and old numbers stay valid. The numbers
// expected below can be worked out from the lists a test starts with.
const QString kSheet = QStringLiteral("Sheet1");

// The closing bracket in "<font>" matters to the callers: with it, neither "<fonts count" nor
// "</font>" is counted.
int count(const QByteArray& text, const char* what) { return static_cast<int>(text.count(what)); }

// Starts with fonts 0 and 1 and formats 0 and 1. Red on A1 adds font 2 and format 2, and B1, which
// has the same starting format, takes both over. Green on C1 adds number 3 to each list and the
// automatic colour on D1 number 4, so both lists end with five entries.
TEST(XlsxFormat, FontColourIsADerivedFontAndFormatReusedForTheSameCombination)
{
    WorkbookParts parts;
    parts.sheetData = R"(<row r="1"><c r="A1" s="1"><v>1</v></c><c r="B1" s="1"><v>2</v></c><c r="C1"><v>3</v></c>)"
                      R"(<c r="D1" s="1"><v>4</v></c></row>)";
    parts.styles = stylesPart(R"(<font><sz val="11"/><name val="A"/></font><font><b/><sz val="14"/>)"
                              R"(<color theme="1"/><name val="B"/></font>)",
                              R"(<xf numFmtId="0" fontId="0"/><xf numFmtId="3" fontId="1" fillId="0" borderId="0">)"
                              R"(<alignment horizontal="center"/></xf>)");
    const auto book = Workbook::openFromBytes(parts.zip());
    Worksheet& sheet = book->worksheet(kSheet);
    sheet.setFontColorIndex(1, 1, 3);   // red: indexed 10
    sheet.setFontColorIndex(1, 2, 3);   // the same combination again
    sheet.setFontColorIndex(1, 3, 10);  // green from the default format
    sheet.setFontColorIndex(1, 4, 0);   // automatic
    // The refused index must leave no trace: A1 still reads 3 after the save and the lists hold
    // five entries each.
    EXPECT_THROW(sheet.setFontColorIndex(1, 1, 57), Error);
    const QByteArray saved = book->savedBytes();
    const QByteArray styles = entriesOf(saved).at("xl/styles.xml").data;
    // The colour index of the interface is not the one in the file: 3 is written as 10 and 10 as
    // 17, so 7 higher. The new colour takes the place of the theme colour and the other children
    // stay in order.
    EXPECT_TRUE(styles.contains(R"(<font><b/><sz val="14"/><color indexed="10"/><name val="B"/></font>)"))
        << styles.toStdString();
    // The default font has no colour to replace, so the new element is put in between sz and name.
    EXPECT_TRUE(styles.contains(R"(<font><sz val="11"/><color indexed="17"/><name val="A"/></font>)"));
    EXPECT_TRUE(styles.contains(R"(<font><b/><sz val="14"/><color auto="1"/><name val="B"/></font>)"));
    // The format is copied with its alignment. Only fontId changes, and applyFont is added to say
    // that the font is meant to apply.
    EXPECT_TRUE(styles.contains(R"(<xf numFmtId="3" fontId="2" fillId="0" borderId="0" applyFont="1">)"
                                R"(<alignment horizontal="center"/></xf>)"))
        << styles.toStdString();
    EXPECT_EQ(count(styles, "<font>"), 5);
    EXPECT_TRUE(styles.contains(R"(<fonts count="5">)"));
    EXPECT_TRUE(styles.contains(R"(<cellXfs count="5">)"));

    const auto again = Workbook::openFromBytes(saved);
    Worksheet& read = again->worksheet(kSheet);
    EXPECT_EQ(read.fontColorIndex(1, 1), 3);
    EXPECT_EQ(read.fontColorIndex(1, 2), 3);
    EXPECT_EQ(read.fontColorIndex(1, 3), 10);
    EXPECT_EQ(read.fontColorIndex(1, 4), 0);
    const QByteArray xml = entriesOf(saved).at("xl/worksheets/sheet1.xml").data;
    EXPECT_TRUE(xml.contains(R"(<c r="A1" s="2"><v>1</v></c><c r="B1" s="2"><v>2</v></c>)")) << xml.toStdString();
}

// A derived font or format equal to one the part holds, whatever the order of
// its attributes and children, is that one; nothing is appended twice.
TEST(XlsxFormat, DerivedFontsAndFormatsEqualToExistingOnesAreReused)
{
    WorkbookParts parts;
    parts.sheetData = R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1" s="3"><v>2</v></c><c r="C1"><v>3</v></c>)"
                      R"(<c r="D1"><v>4</v></c></row>)";
    // Font 1 is font 0 in red with its children in another order, and format 2 is format 0 with
    // that font and its attributes in another order. Format 3 equals format 0. A comparison of the
    // raw text would find none of these pairs.
    parts.styles = stylesPart(R"(<font><sz val="11"/><name val="A"/></font>)"
                              R"(<font><name val="A"/><color indexed="10"/><sz val="11"/></font>)",
                              R"(<xf numFmtId="0" fontId="0"/><xf numFmtId="2" fontId="0"/>)"
                              R"(<xf applyFont="1" fontId="1" numFmtId="0"/><xf fontId="0" numFmtId="0"/>)");
    const QByteArray original = parts.zip();

    const auto onlyRed = Workbook::openFromBytes(original);
    onlyRed->worksheet(kSheet).setFontColorIndex(1, 1, 3);
    // Both the red font and its format exist already, so the edit only changes A1's s attribute,
    // and the styles entry keeps even its compressed bytes.
    EXPECT_EQ(entriesOf(onlyRed->savedBytes()).at("xl/styles.xml").raw, entriesOf(original).at("xl/styles.xml").raw);
    EXPECT_TRUE(entriesOf(onlyRed->savedBytes()).at("xl/worksheets/sheet1.xml").data.contains(R"(<c r="A1" s="2">)"));

    const auto book = Workbook::openFromBytes(original);
    Worksheet& sheet = book->worksheet(kSheet);
    sheet.setFontColorIndex(1, 1, 3);   // the red font and its format, as they are
    sheet.setFontColorIndex(1, 2, 10);  // green from a format equal to the default one
    sheet.setFontColorIndex(1, 3, 10);  // green from the default format: the same new one
    sheet.setFontColorIndex(1, 4, 3);   // red, then green: from the red font, the same new one
    sheet.setFontColorIndex(1, 4, 10);
    // Green needs one new font, number 2, and one new format, number 4. B1, C1 and D1 reach them
    // from formats 3, 0 and 2, and all three must end at the same pair.
    const QByteArray saved = book->savedBytes();
    const QByteArray styles = entriesOf(saved).at("xl/styles.xml").data;
    EXPECT_EQ(count(styles, "<font>"), 3) << styles.toStdString();
    EXPECT_TRUE(styles.contains(R"(<font><sz val="11"/><color indexed="17"/><name val="A"/></font></fonts>)"));
    // The attribute order is that of format 3, from which B1's edit made this format first. C1 and
    // D1 then found it equal to theirs, despite the other order.
    EXPECT_TRUE(styles.contains(R"(<xf fontId="2" numFmtId="0" applyFont="1"/></cellXfs>)")) << styles.toStdString();
    EXPECT_TRUE(styles.contains(R"(<cellXfs count="5">)"));
    const QByteArray xml = entriesOf(saved).at("xl/worksheets/sheet1.xml").data;
    EXPECT_TRUE(xml.contains(R"(<c r="A1" s="2"><v>1</v></c><c r="B1" s="4"><v>2</v></c><c r="C1" s="4"><v>3</v></c>)"
                             R"(<c r="D1" s="4"><v>4</v></c>)"))
        << xml.toStdString();
    const auto again = Workbook::openFromBytes(saved);
    EXPECT_EQ(again->worksheet(kSheet).fontColorIndex(1, 1), 3);
    EXPECT_EQ(again->worksheet(kSheet).fontColorIndex(1, 4), 10);
}

// A workbook of two worksheets whose cells refer to formats past the list of
// two: A1 of each shows the default format.
Parts partsWithFormatsPastTheList(const QByteArray& pastFormat)
{
    // Only formats 0 and 1 exist, so s="2" in A1 already lies past the list. The second sheet's A1
    // gets the index that the caller chooses.
    WorkbookParts parts;
    parts.sheetData = R"(<row r="1"><c r="A1" s="2"><v>1</v></c><c r="B1" s="1"><v>2</v></c></row>)";
    // The default font is given a colour, so that a cell showing the default format can be told
    // from one that shows nothing: 12 in the file reads as index 5.
    parts.styles = stylesPart(R"(<font><color indexed="12"/><name val="A"/></font><font><b/><name val="B"/></font>)",
                              R"(<xf numFmtId="0" fontId="0"/><xf numFmtId="0" fontId="1"/>)");
    parts.extraParts = {{"xl/worksheets/sheet2.xml", QByteArray("<worksheet xmlns=\"") + kMain +
                                                         "\"><sheetData><row r=\"1\"><c r=\"A1\" s=\"" + pastFormat +
                                                         "\"><v>3</v></c></row></sheetData></worksheet>"}};
    parts.extraRelationships = R"(<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/)"
                               R"(2006/relationships/worksheet" Target="worksheets/sheet2.xml"/>)";
    parts.extraContentTypes = R"(<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/)"
                              R"(vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)";
    Parts all = parts.parts();
    // The workbook part is patched to list the second sheet, and its r:id must match the
    // relationship added above.
    for (auto& [name, bytes] : all)
        if (name == QLatin1String("xl/workbook.xml"))
            bytes.replace("</sheets>", R"(<sheet name="Sheet2" sheetId="2" r:id="rId8"/></sheets>)");
    return all;
}

// As the .xls engine: a cell whose format lies past the list shows the
// default one, and new formats go past every index a sheet refers to, so
// that such cells go on showing the default.
TEST(XlsxFormat, CellsWithAFormatPastTheListKeepShowingTheDefaultOneAfterAnEdit)
{
    // The highest index in use is 3, on the second sheet. Numbers 2 and 3 are therefore filled
    // with copies of the default format, and the new ones start at 4: B1 gets 4, A1 gets 5 and C1
    // gets 6, which makes seven in all.
    const auto book = Workbook::openFromBytes(zipOf(partsWithFormatsPastTheList("3")));
    Worksheet& sheet = book->worksheet(kSheet);
    EXPECT_EQ(sheet.fontColorIndex(1, 1), 5);
    sheet.setFontColorIndex(1, 2, 3);   // a new format, which must not be index 2 or 3
    sheet.setFontColorIndex(1, 1, 10);  // derived from the default format
    sheet.setTextFormat(1, 3);          // the default format with "@"
    const QByteArray saved = book->savedBytes();
    const QByteArray styles = entriesOf(saved).at("xl/styles.xml").data;
    // Two copies of the default format follow the two original ones. The fifth entry is the first
    // real addition.
    EXPECT_TRUE(styles.contains(R"(<cellXfs count="7"><xf numFmtId="0" fontId="0"/><xf numFmtId="0" fontId="1"/>)"
                                R"(<xf numFmtId="0" fontId="0"/><xf numFmtId="0" fontId="0"/><xf numFmtId="0" )"))
        << styles.toStdString();
    const QByteArray xml = entriesOf(saved).at("xl/worksheets/sheet1.xml").data;
    EXPECT_TRUE(xml.contains(R"(<c r="A1" s="5"><v>1</v></c><c r="B1" s="4"><v>2</v></c><c r="C1" s="6"/>)"))
        << xml.toStdString();
    const auto again = Workbook::openFromBytes(saved);
    // The second sheet was never edited, but its A1 now finds a real format at index 3. It would
    // have turned red had B1's new format been put there.
    EXPECT_EQ(again->worksheet(QStringLiteral("Sheet2")).fontColorIndex(1, 1), 5);
    EXPECT_FALSE(again->worksheet(QStringLiteral("Sheet2")).hasTextFormat(1, 1));
    EXPECT_EQ(again->worksheet(kSheet).fontColorIndex(1, 1), 10);
    EXPECT_EQ(again->worksheet(kSheet).fontColorIndex(1, 2), 3);
    EXPECT_TRUE(again->worksheet(kSheet).hasTextFormat(1, 3));
}

// Copies up to an index past Excel's limit on formats would make a file
// Excel repairs: the edit is refused, and nothing changes.
TEST(XlsxFormat, AFormatIndexPastExcelsLimitRefusesNewFormats)
{
    // Index 70000 with a list of two would take 69999 copies of the default before the first new
    // format.
    const QByteArray original = zipOf(partsWithFormatsPastTheList("70000"));
    const auto book = Workbook::openFromBytes(original);
    Worksheet& sheet = book->worksheet(kSheet);
    try {
        sheet.setFontColorIndex(1, 2, 3);
        ADD_FAILURE() << "no refusal";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), ErrorCode::TooManyCellFormats);
    }
    // Refusing is not enough: the workbook must not count as modified, B1 must still read as
    // automatic, and the styles entry must be the same bytes as before.
    EXPECT_FALSE(book->isModified());
    EXPECT_EQ(sheet.fontColorIndex(1, 2), 0);
    EXPECT_EQ(entriesOf(book->savedBytes()).at("xl/styles.xml").raw, entriesOf(original).at("xl/styles.xml").raw);
}

// C1 takes format 1 from its row although column C has format 2, and C2 takes format 2 from its
// column. With the text format they become new formats 4 and 5. D2 lies past the columns 2 to 3,
// so it starts from format 0, and its derived format equals number 5.
TEST(XlsxFormat, TextFormatIsTheBuiltInAtSignAndNewCellsTakeTheirRowsOrColumnsFormat)
{
    WorkbookParts parts;
    parts.sheetBefore = R"(<cols><col min="2" max="3" width="9" style="2" customWidth="1"/></cols>)";
    parts.sheetData = R"(<row r="1" s="1" customFormat="1"><c r="A1"><v>1</v></c></row><row r="2"/>)";
    // Format 3 has number format 49 too, but lacks applyNumberFormat. A derived format carries
    // that attribute, so it does not count as equal, and the new ones start at 4.
    parts.styles = stylesPart("<font/><font><i/></font>", R"(<xf numFmtId="0"/><xf numFmtId="0" fontId="1"/>)"
                                                          R"(<xf numFmtId="4"/><xf numFmtId="49"/>)");
    const auto book = Workbook::openFromBytes(parts.zip());
    Worksheet& sheet = book->worksheet(kSheet);
    sheet.setText(1, 3, QStringLiteral("0600001"));  // the row's format wins over the column's
    sheet.setText(2, 3, QStringLiteral("0600002"));  // a row without a format: the column's
    sheet.setTextFormat(1, 3);
    sheet.setTextFormat(2, 3);
    sheet.setTextFormat(2, 4);  // a new cell of the default format: C2's derived format is equal
    EXPECT_FALSE(sheet.hasTextFormat(1, 1));
    const QByteArray saved = book->savedBytes();
    const QByteArray xml = entriesOf(saved).at("xl/worksheets/sheet1.xml").data;
    EXPECT_TRUE(xml.contains(R"(<c r="C1" s="4" t="s">)")) << xml.toStdString();
    EXPECT_TRUE(xml.contains(R"(<c r="C2" s="5" t="s">)")) << xml.toStdString();
    EXPECT_TRUE(xml.contains(R"(<c r="D2" s="5"/>)")) << xml.toStdString();
    const QByteArray styles = entriesOf(saved).at("xl/styles.xml").data;
    // The fontId of 1 shows that C1's format was derived from the row's italic one, not from the
    // column's or the default.
    EXPECT_TRUE(styles.contains(R"(<xf numFmtId="49" fontId="1" applyNumberFormat="1"/>)")) << styles.toStdString();
    const auto again = Workbook::openFromBytes(saved);
    EXPECT_TRUE(again->worksheet(kSheet).hasTextFormat(1, 3));
    EXPECT_TRUE(again->worksheet(kSheet).hasTextFormat(2, 3));
    EXPECT_EQ(again->worksheet(kSheet).fontColorIndex(1, 3), 0);
}

// The list holds four font elements but only three numbers, since a reader uses either the Choice
// or the Fallback.
TEST(XlsxFormat, FontsInsideAlternateContentCountAsOneEach)
{
    // The second font is wrapped: a reader that honours markup compatibility
    // sees it as font 1, so fontId 2 is the third.
    WorkbookParts parts;
    parts.sheetData = R"(<row r="1"><c r="A1" s="1"><v>1</v></c></row>)";
    parts.styles = stylesPart(
        R"(<font><name val="A"/></font><mc:AlternateContent xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006">)"
        R"(<mc:Choice Requires="x14"><font><name val="B"/></font></mc:Choice><mc:Fallback><font><name val="B"/></font>)"
        R"(</mc:Fallback></mc:AlternateContent><font><color indexed="12"/><name val="C"/></font>)",
        R"(<xf numFmtId="0" fontId="0"/><xf numFmtId="0" fontId="2"/>)");
    const auto book = Workbook::openFromBytes(parts.zip());
    // Font 2 is the blue one, so the index is 5. Counting both wrapped fonts would make number 2
    // the Fallback's font, which has no colour.
    EXPECT_EQ(book->worksheet(kSheet).fontColorIndex(1, 1), 5);
    book->worksheet(kSheet).setFontColorIndex(1, 1, 3);
    const QByteArray styles = entriesOf(book->savedBytes()).at("xl/styles.xml").data;
    EXPECT_TRUE(styles.contains(R"(<font><color indexed="10"/><name val="C"/></font></fonts>)"))
        << styles.toStdString();
    // The appended font is number 3 by the same way of counting. The number of font elements
    // before it would give 4, a font that a reader does not find.
    EXPECT_TRUE(styles.contains(R"(<xf numFmtId="0" fontId="3" applyFont="1"/>)")) << styles.toStdString();
}

// Text needs a string table, and colour and text format need a styles part, so three edits bring
// about both. Each new part is then checked in three places: the entry itself, its content type
// and the relationship from the workbook, without which a reader would not be led to it.
TEST(XlsxFormat, MissingSharedStringsAndStylesPartsAreAddedWithRelationshipAndContentType)
{
    WorkbookParts parts;  // neither sharedStrings.xml nor styles.xml
    parts.sheetData = R"(<row r="1"><c r="A1"><v>1</v></c></row>)";
    const auto book = Workbook::openFromBytes(parts.zip());
    Worksheet& sheet = book->worksheet(kSheet);
    sheet.setText(1, 2, QStringLiteral("根室市"));
    sheet.setFontColorIndex(1, 2, 5);
    sheet.setTextFormat(1, 3);
    const QByteArray saved = book->savedBytes();
    const auto entries = entriesOf(saved);
    ASSERT_TRUE(entries.count("xl/sharedStrings.xml"));
    ASSERT_TRUE(entries.count("xl/styles.xml"));
    const QByteArray types = entries.at("[Content_Types].xml").data;
    EXPECT_TRUE(types.contains(R"(PartName="/xl/sharedStrings.xml")"));
    EXPECT_TRUE(types.contains(R"(PartName="/xl/styles.xml")"));
    // Targets are relative to the folder of the workbook part, hence no "xl/" before the names,
    // while content types name parts from the root of the package.
    const QByteArray rels = entries.at("xl/_rels/workbook.xml.rels").data;
    EXPECT_TRUE(rels.contains(R"(Target="sharedStrings.xml")")) << rels.toStdString();
    EXPECT_TRUE(rels.contains(R"(Target="styles.xml")"));
    const auto again = Workbook::openFromBytes(saved);
    Worksheet& read = again->worksheet(kSheet);
    EXPECT_EQ(read.displayText(1, 2), QStringLiteral("根室市"));
    EXPECT_EQ(read.fontColorIndex(1, 2), 5);
    EXPECT_EQ(read.fontColorIndex(1, 1), 0);  // the default format stays the default
    EXPECT_TRUE(read.hasTextFormat(1, 3));
}

// A reader that finds the tables by content type, not by relationship,
// must not find the old unlinked part beside the new one.
TEST(XlsxFormat, ATablePartNoRelationshipLeadsToIsTakenOverInsteadOfAddedBeside)
{
    WorkbookParts parts;
    // Neither part is named by a relationship, yet both have their content type declared.
    parts.sheetData = R"(<row r="1"><c r="A1"><v>1</v></c></row>)";
    parts.extraParts = {{"xl/sharedStrings.xml", QByteArray("<sst xmlns=\"") + kMain + "\" count=\"0\"/>"},
                        {"xl/styles.xml", QByteArray("<styleSheet xmlns=\"") + kMain + "\"/>"}};
    parts.extraContentTypes = "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
                              "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
                              "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
                              "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    const auto book = Workbook::openFromBytes(parts.zip());
    Worksheet& sheet = book->worksheet(kSheet);
    sheet.setText(1, 2, QStringLiteral("根室市"));
    sheet.setFontColorIndex(1, 2, 5);
    const QByteArray saved = book->savedBytes();
    const auto entries = entriesOf(saved);
    // A second part would have to take another name beside the taken one, so numbered names must
    // not appear.
    EXPECT_FALSE(entries.count("xl/sharedStrings2.xml"));
    EXPECT_FALSE(entries.count("xl/styles2.xml"));
    EXPECT_TRUE(entries.at("xl/sharedStrings.xml").data.contains("根室市"));
    EXPECT_TRUE(entries.at("xl/styles.xml").data.contains(R"(indexed="12")"));
    const QByteArray types = entries.at("[Content_Types].xml").data;
    // Exactly one declaration of each type means that the existing one was kept and not repeated
    // when the part was linked.
    EXPECT_EQ(count(types, "sharedStrings+xml"), 1) << types.toStdString();
    EXPECT_EQ(count(types, "styles+xml"), 1) << types.toStdString();
    const QByteArray rels = entries.at("xl/_rels/workbook.xml.rels").data;
    // What was missing is added: the relationships now lead to the parts under their old names.
    EXPECT_TRUE(rels.contains(R"(Target="sharedStrings.xml")")) << rels.toStdString();
    EXPECT_TRUE(rels.contains(R"(Target="styles.xml")")) << rels.toStdString();
    const auto again = Workbook::openFromBytes(saved);
    EXPECT_EQ(again->worksheet(kSheet).displayText(1, 2), QStringLiteral("根室市"));
    EXPECT_EQ(again->worksheet(kSheet).fontColorIndex(1, 2), 5);
}

// The root element is closed in itself, so it has to be opened before fonts and formats can go
// inside. The lists do not exist either, and the new formats need a default one before them.
TEST(XlsxFormat, AnEmptyStylesPartTakesItsFontsAndFormatsInside)
{
    WorkbookParts parts;
    parts.sheetData = R"(<row r="1"><c r="A1"><v>1</v></c></row>)";
    parts.styles = QByteArray("<styleSheet xmlns=\"") + kMain + "\"/>";
    const auto book = Workbook::openFromBytes(parts.zip());
    book->worksheet(kSheet).setFontColorIndex(1, 1, 3);
    book->worksheet(kSheet).setTextFormat(1, 2);
    const auto again = Workbook::openFromBytes(book->savedBytes());
    EXPECT_EQ(again->worksheet(kSheet).fontColorIndex(1, 1), 3);
    EXPECT_TRUE(again->worksheet(kSheet).hasTextFormat(1, 2));
    // A cell that was never made shows format 0. Had the red format become the first in the list,
    // this cell and all others without a format would have turned red.
    EXPECT_EQ(again->worksheet(kSheet).fontColorIndex(1, 3), 0);
}

}  // namespace
}  // namespace nupera::xlsx::test
