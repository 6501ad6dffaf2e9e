// Editing: what changes in the saved package, and everything that must not.

#include "formats/xlsx/workbook.h"
#include "package_builder.h"

#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

namespace nupera::xlsx::test {
namespace {

// Worksheets are looked up by the name in the workbook, while entriesOf keys its map by ZIP entry
// name, so the part name has no leading slash.
const QString kSheet = QStringLiteral("Sheet1");
const QString kSheetPart = QStringLiteral("xl/worksheets/sheet1.xml");

// Saves and parses again from the bytes, so that what a test reads through the result comes from
// the package and not from the edited workbook's memory.
std::unique_ptr<Workbook> reopened(const Workbook& book) { return Workbook::openFromBytes(book.savedBytes()); }

// A workbook with what a lossless edit must keep: namespaces and
// mc:Ignorable, row attributes, a formula with its cached value, extLst, and
// parts the edit never touches (a macro project, document properties).
WorkbookParts richWorkbook()
{
    // The sheet uses the x14ac prefix without declaring it. richParts adds the declaration, so
    // take the package from there and not from this struct's own zip().
    WorkbookParts parts;
    parts.sheetBefore = R"(<dimension ref="A1:C2"/><sheetViews><sheetView workbookViewId="0"/></sheetViews>)";
    // A1 and C1 both refer to shared item 0 and A2 to item 1. Row 2 ends at A2 although its spans
    // reach column 3, which leaves room for a new C2 inside the row's spans and the sheet's
    // dimension.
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
    // The Open Packaging Conventions want a content type for a part and, for a part the workbook
    // owns, a relationship, so the macro project comes with both.
    parts.extraContentTypes = R"(<Default Extension="bin" ContentType="application/vnd.ms-office.vbaProject"/>)";
    parts.extraRelationships = R"(<Relationship Id="rId9" Type="http://schemas.microsoft.com/office/2006/)"
                               R"(relationships/vbaProject" Target="vbaProject.bin"/>)";
    return parts;
}

QByteArray withMarkupCompatibility(QByteArray sheet)
{
    // The space after the name keeps the match to the start tag, as the end tag reads
    // "</worksheet>". Without xmlns:x14ac the row's x14ac:dyDescent attribute would be an
    // undeclared prefix and the sheet no valid namespaced XML.
    return sheet.replace(
        "<worksheet ",
        "<worksheet xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
        "xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\" mc:Ignorable=\"x14ac\" ");
}

Parts richParts()
{
    Parts parts = richWorkbook().parts();
    // The builder has already put the parts together here, so the declarations are patched into
    // the finished sheet bytes; the other parts pass through as they are.
    for (auto& [name, bytes] : parts)
        if (name == kSheetPart)
            bytes = withMarkupCompatibility(bytes);
    return parts;
}

TEST(XlsxEdit, OneCellEditChangesOnlyTheCellAndTheCountsThatFollowFromIt)
{
    const QByteArray original = zipOf(richParts());
    const auto book = Workbook::openFromBytes(original);
    // Arguments are row, then column, both from 1: this is C2. It lies inside the dimension A1:C2
    // and the row's spans 1:3, so neither has to grow and the new cell is the sheet's whole
    // difference.
    book->worksheet(kSheet).setText(2, 3, QStringLiteral("北海道旭川市"));
    const QByteArray saved = book->savedBytes();

    const auto before = entriesOf(original);
    const auto after = entriesOf(saved);
    // Equal sizes together with the lookup of each old name below mean that no entry was added,
    // dropped or renamed.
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
    // Items 0 and 1 exist already, so the new text becomes item 2. No B2 is written to fill the
    // gap after A2.
    const QByteArray cell = R"(<c r="C2" t="s"><v>2</v></c>)";
    ASSERT_TRUE(newSheet.contains(cell)) << newSheet.toStdString();
    QByteArray expected = oldSheet;
    // The expected sheet is the old one with a single insertion, so an attribute, a space or an
    // extension rewritten elsewhere fails the comparison.
    expected.replace(R"(<c r="A2" t="s"><v>1</v></c></row>)", R"(<c r="A2" t="s"><v>1</v></c>)" + cell + "</row>");
    EXPECT_EQ(newSheet, expected);

    const QByteArray oldStrings = before.at("xl/sharedStrings.xml").data;
    const QByteArray newStrings = after.at("xl/sharedStrings.xml").data;
    QByteArray expectedStrings = oldStrings;
    // The two numbers are reached differently. The builder's header says 1 and 1 here, though
    // three cells refer to two items. `count` is the recorded number plus the one reference added,
    // 1 + 1 = 2, while `uniqueCount` is the true number of items, 2 + 1 = 3.
    expectedStrings.replace("count=\"1\" uniqueCount=\"1\"", "count=\"2\" uniqueCount=\"3\"");
    // The new item goes at the end because cells refer to items by position; put anywhere earlier,
    // it would shift the texts of other cells.
    expectedStrings.replace("</sst>", "<si><t>北海道旭川市</t></si></sst>");
    EXPECT_EQ(newStrings, expectedStrings);

    const auto again = Workbook::openFromBytes(saved);
    EXPECT_EQ(again->worksheet(kSheet).displayText(2, 3), QStringLiteral("北海道旭川市"));
    // B1 has style 1, whose number format 2 is "0.00", yet its text is expected as "3":
    // displayText does not apply such a format.
    EXPECT_EQ(again->worksheet(kSheet).displayText(1, 2), QStringLiteral("3"));  // the formula's cached value
}

TEST(XlsxEdit, LargeUntouchedEntriesBeforeTheEditedOnesAreCopiedAsTheyWere)
{
    QByteArray noise;
    // The values run from 0 to 250 and repeat every 251 bytes. The largest product, 59999 * 7919 =
    // 475132081, still fits a 32-bit int; a much longer run would overflow it.
    for (int i = 0; i < 60000; ++i)
        noise.append(static_cast<char>((i * 7919) % 251));
    Parts parts = richParts();
    // Both inserts aim at index 1, so the theme, inserted second, ends up before the thumbnail:
    // first part, theme, thumbnail, then the rest.
    parts.insert(parts.begin() + 1, {"docProps/thumbnail.bin", noise});
    parts.insert(parts.begin() + 1, {"xl/theme/theme1.xml", QByteArray(30000, 'x')});
    const QByteArray original = zipOf(parts);
    const auto book = Workbook::openFromBytes(original);
    book->worksheet(kSheet).setText(1, 1, QStringLiteral("石狩市"));
    // A font colour is kept in the styles part, so this edit reaches a further part besides the
    // sheet and the shared strings.
    book->worksheet(kSheet).setFontColorIndex(1, 1, 10);
    const auto before = entriesOf(original);
    const auto after = entriesOf(book->savedBytes());
    EXPECT_EQ(after.at("docProps/thumbnail.bin").raw, before.at("docProps/thumbnail.bin").raw);
    EXPECT_EQ(after.at("xl/theme/theme1.xml").raw, before.at("xl/theme/theme1.xml").raw);
    // This is a second save of the same book, so it also shows that one save does not use up the
    // pending edits.
    EXPECT_EQ(Workbook::openFromBytes(book->savedBytes())->worksheet(kSheet).fontColorIndex(1, 1), 10);
}

// Reads four bytes with the lowest first, starting from the highest: 50 4B 05 06 gives 0x06054B50.
// The cast to quint8 matters because char may be signed, and a byte from 0x80 up would then set
// the bits above it. The caller must see to it that at + 3 lies inside the array.
quint32 le32(const QByteArray& bytes, qsizetype at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<quint8>(bytes[at + i]);
    return value;
}
// Goes through le32, so four bytes must be readable at `at` even though two are used. The ZIP
// fields read below have further fields after them in their records.
quint16 le16(const QByteArray& bytes, qsizetype at) { return static_cast<quint16>(le32(bytes, at) & 0xffff); }

// CRC-32 and sizes of every entry as the central directory and as its local
// header give them, which readers that stream the file believe.
struct RecordedEntry {
    // The order of these six fields is the order of the braces in recordedEntries; change both
    // together.
    quint32 crc, compressed, size;
    quint32 localCrc, localCompressed, localSize;
};
std::map<QString, RecordedEntry> recordedEntries(const QByteArray& zip)
{
    std::map<QString, RecordedEntry> entries;
    // The end record is searched from the back, since the same four bytes may turn up earlier in
    // compressed data. The explicit length keeps the literal to those four bytes.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    // In the end record the central directory's offset is at 16 and the number of entries at 10.
    qsizetype at = le32(zip, end + 16);
    for (int i = 0, count = le16(zip, end + 10); i < count; ++i) {
        // A central header has 46 fixed bytes, followed by the name, the extra field and the
        // comment, whose lengths are at 28, 30 and 32. The offset of the entry's local header is
        // at 42.
        const QString name = QString::fromUtf8(zip.mid(at + 46, le16(zip, at + 28)));
        const qsizetype local = le32(zip, at + 42);
        // The local header lacks the two-byte "version made by" field, so its CRC and sizes sit
        // two bytes earlier than in the central header: 14, 18 and 22 against 16, 20 and 24.
        entries[name] = {le32(zip, at + 16),    le32(zip, at + 20),    le32(zip, at + 24),
                         le32(zip, local + 14), le32(zip, local + 18), le32(zip, local + 22)};
        // With the 24-byte name of the worksheet entry and no extra field or comment, the step
        // would be 46 + 24 = 70 bytes.
        at += 46 + le16(zip, at + 28) + le16(zip, at + 30) + le16(zip, at + 32);
    }
    return entries;
}

// A sheet of megabytes is deflated in chunks side by side: the entry must
// still say its CRC and sizes rightly in both places, and inflate to every edit.
TEST(XlsxEdit, ALargeSheetDeflatedInChunksHoldsEveryEditWithItsCrcAndSizes)
{
    WorkbookParts parts;
    // Column A gets row * 37, so a row lost, doubled or moved shows up as a wrong number.
    for (int row = 1; row <= 40000; ++row)
        parts.sheetData += "<row r=\"" + QByteArray::number(row) + "\"><c r=\"A" + QByteArray::number(row) + "\"><v>" +
                           QByteArray::number(row * 37) + "</v></c></row>";
    // The rows come to about 2 MB. The assertion stops the test if a shorter row format ever
    // brings the sheet under 1 MiB, where it might no longer show what it is for.
    ASSERT_GT(parts.sheetData.size(), 1 << 20);
    const auto book = Workbook::openFromBytes(parts.zip());
    // Rows 1, 4, 7 and so on up to 40000 get a text, each a different one, so the shared strings
    // grow by 13334 items as well. Row 40001 is not among them, as 40001 % 3 is 2.
    for (int row = 1; row <= 40001; row += 3)
        book->worksheet(kSheet).setText(row, 2, QStringLiteral("北海道 %1").arg(row));
    const QByteArray saved = book->savedBytes();

    const auto entries = entriesOf(saved);  // inflated, and checked against its CRC
    for (const auto& [name, recorded] : recordedEntries(saved)) {
        SCOPED_TRACE(name.toStdString());
        // An entry that left its CRC and sizes to a data descriptor after the data would have
        // zeros in the local header and fail here.
        EXPECT_EQ(recorded.localCrc, recorded.crc);
        EXPECT_EQ(recorded.localCompressed, recorded.compressed);
        EXPECT_EQ(recorded.localSize, recorded.size);
        EXPECT_EQ(recorded.size, static_cast<quint32>(entries.at(name).data.size()));
        EXPECT_EQ(recorded.compressed, static_cast<quint32>(entries.at(name).raw.size()));
    }
    const auto again = Workbook::openFromBytes(saved);
    Worksheet& sheet = again->worksheet(kSheet);
    // Reads one row past the data, where both columns must be empty. ASSERT stops at the first
    // wrong row instead of reporting thousands.
    for (int row = 1; row <= 40001; ++row) {
        ASSERT_EQ(sheet.displayText(row, 2), row % 3 == 1 ? QStringLiteral("北海道 %1").arg(row) : QString()) << row;
        ASSERT_EQ(sheet.displayText(row, 1), row <= 40000 ? QString::number(row * 37) : QString()) << row;
    }
}

TEST(XlsxEdit, ATextOfAnotherCellIsAppendedNotRewrittenAndRichItemsAreNotReused)
{
    WorkbookParts parts;
    // A1 and B1 share the plain item 0; C1 has item 1, a rich text.
    parts.sheetData = R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>0</v></c>)"
                      R"(<c r="C1" t="s"><v>1</v></c></row>)";
    parts.sharedStrings = "<si><t>室蘭市</t></si><si><r><rPr><color rgb=\"FFFF0000\"/></rPr><t>帯広市</t></r></si>";
    const auto book = Workbook::openFromBytes(parts.zip());
    Worksheet& sheet = book->worksheet(kSheet);
    // Rewriting item 0 in place would change B1 too, so the new text is appended as item 2.
    sheet.setText(1, 1, QStringLiteral("苫小牧市"));  // B1 shares A1's item
    // Item 1 has the same characters, but taking it would turn D1 red. A further plain item is
    // appended, the 3 checked below.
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
    // No shared strings are given, so the package starts without that part; the save has to create
    // it, or the lookup of the entry below throws.
    WorkbookParts parts;
    parts.sheetData = R"(<row r="1"><c r="A1"><v>1</v></c></row>)";
    const QString text = QStringLiteral(" 改行\r\n_x0041_ & <タグ> \x01");
    const auto book = Workbook::openFromBytes(parts.zip());
    book->worksheet(kSheet).setText(1, 1, text);
    const QByteArray strings = entriesOf(book->savedBytes()).at("xl/sharedStrings.xml").data;
    EXPECT_TRUE(strings.contains("xml:space=\"preserve\"")) << strings.toStdString();
    // An XML reader turns CR LF into LF, so the CR is written as _x000D_ and the LF stays. The
    // text's own _x0041_ would read back as "A", so its first underscore becomes _x005F_.
    // Character 1 is not allowed in XML 1.0 at all and is written as _x0001_.
    EXPECT_TRUE(strings.contains("_x000D_\n_x005F_x0041_ &amp; &lt;タグ&gt; _x0001_")) << strings.toStdString();
    EXPECT_EQ(reopened(*book)->worksheet(kSheet).displayText(1, 1), text);
}

// A text with one of the four characters XML gives a meaning, and no other,
// is escaped all the same: "a<b" as it is makes a part no reader opens.
TEST(XlsxEdit, EachCharacterXmlGivesAMeaningIsEscapedAlsoWhenItIsTheOnlyOne)
{
    const std::vector<std::pair<QString, QByteArray>> cases = {
        {QStringLiteral("a<b"), "a&lt;b"},
        {QStringLiteral("a>b"), "a&gt;b"},
        {QStringLiteral("a&b"), "a&amp;b"},
        {QStringLiteral("a\"b"), "a&quot;b"},
    };
    for (const auto& [text, escaped] : cases) {
        SCOPED_TRACE(text.toStdString());
        WorkbookParts parts;
        parts.sheetData = R"(<row r="1"><c r="A1"><v>1</v></c></row>)";
        const auto book = Workbook::openFromBytes(parts.zip());
        book->worksheet(kSheet).setText(1, 1, text);
        const QByteArray strings = entriesOf(book->savedBytes()).at("xl/sharedStrings.xml").data;
        // Matching the whole <t> element also shows that a text without spaces at its ends gets no
        // xml:space attribute.
        EXPECT_TRUE(strings.contains("<t>" + escaped + "</t>")) << strings.toStdString();
        EXPECT_EQ(reopened(*book)->worksheet(kSheet).displayText(1, 1), text);
    }
}

TEST(XlsxEdit, NewCellsAndRowsGoToTheirPlaceAndCellsWithoutReferenceKeepTheirPosition)
{
    WorkbookParts parts;
    parts.sheetBefore = R"(<dimension ref="B2:C4"/>)";
    // Positions follow on where r is absent: the second cell of row 2 is C2, and the row after it
    // is row 3.
    parts.sheetData = R"(<row r="2" spans="2:3"><c r="B2"><v>1</v></c><c><v>2</v></c></row>)"
                      R"(<row><c r="B3"><v>3</v></c></row><row r="5"/>)";
    const auto book = Workbook::openFromBytes(parts.zip());
    Worksheet& sheet = book->worksheet(kSheet);
    sheet.setText(2, 1, QStringLiteral("前"));    // before a cell whose follower has no r
    sheet.setText(1, 1, QStringLiteral("上"));    // a new first row, before rows without r
    sheet.setText(4, 2, QStringLiteral("間"));    // a new row between
    sheet.setText(5, 1, QStringLiteral("空行"));  // into an empty <row/>
    // Column 30 is AD, 26 + 4, which is where the dimension checked below gets its far corner.
    sheet.setText(7, 30, QStringLiteral("末"));   // after the last row
    const QByteArray saved = book->savedBytes();
    const QByteArray xml = entriesOf(saved).at(kSheetPart).data;
    // The dimension grows from B2:C4 on all four sides, and row 2's spans from 2:3 to 1:3 because
    // of the new A2.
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
    // Setting the empty text is the same as emptying. B1 has no style and goes altogether, while
    // A1 stays as a bare cell with its s="1".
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
    // The source comes first, then the target: row 1 is copied to the same columns of row 2, which
    // does not exist yet.
    for (int column = 1; column <= 4; ++column)
        sheet.copyValue(1, column, 2, column);
    sheet.copyValue(1, 1, 1, 1);
    const auto again = reopened(*book);
    Worksheet& read = again->worksheet(kSheet);
    EXPECT_EQ(read.kind(2, 1), ValueKind::Number);
    // The number is copied as a value and displayed without the leading zero of its bytes.
    EXPECT_EQ(read.displayText(2, 1), QStringLiteral("600001"));
    EXPECT_EQ(read.kind(2, 2), ValueKind::Text);
    EXPECT_EQ(read.kind(2, 3), ValueKind::Boolean);
    EXPECT_EQ(read.displayText(2, 4), QStringLiteral("網走市"));
    EXPECT_FALSE(entriesOf(book->savedBytes()).at(kSheetPart).data.contains("<c r=\"B2\" t=\"str\"><f>"));
}

// A copy of a cell onto itself changes nothing: a formula stays a formula,
// and the sheet's bytes stay as they were.
TEST(XlsxEdit, ACopyOfACellOntoItselfLeavesItAsItWas)
{
    WorkbookParts parts;
    parts.sheetData = R"(<row r="1"><c r="A1" t="str"><f>"x"&amp;"y"</f><v>xy</v></c><c r="B1"><v>42</v></c></row>)";
    const QByteArray zip = parts.zip();
    const QByteArray before = entriesOf(zip).at(kSheetPart).data;
    const auto book = Workbook::openFromBytes(zip);
    Worksheet& sheet = book->worksheet(kSheet);
    // Copying otherwise replaces a formula by its value, so source and target being the same cell
    // has to be a case of its own.
    sheet.copyValue(1, 1, 1, 1);
    sheet.copyValue(1, 2, 1, 2);
    EXPECT_EQ(entriesOf(book->savedBytes()).at(kSheetPart).data, before);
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
    // The part starts with count 3 and uniqueCount 2. Emptying A1 gives 3 - 1 = 2. A new text in
    // A1 drops one reference and adds another, so count stays 3 while the items become 3.
    // Overwriting C1 with a number leaves item 1 without a cell, yet uniqueCount stays 2: an item
    // no longer used is kept, as removing it would renumber those after it.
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
        // A new workbook for each case keeps one edit's references out of the next one's counts.
        const auto book = Workbook::openFromBytes(zipOf(original));
        test.edit(book->worksheet(kSheet));
        const QByteArray strings = entriesOf(book->savedBytes()).at("xl/sharedStrings.xml").data;
        // Where counts is null the starting numbers must still be there.
        EXPECT_TRUE(strings.contains(test.counts ? test.counts : R"(count="3" uniqueCount="2")"))
            << strings.toStdString();
    }
}

}  // namespace
}  // namespace nupera::xlsx::test
