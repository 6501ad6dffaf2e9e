// Hostile and broken packages: each is refused with one of the engine's
// errors, never a crash, a hang or exhausted memory; and the ZIP layouts other
// writers use are read and survive an edit.

#include "formats/xlsx/workbook.h"
#include "package_builder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace nupera::xlsx::test {
namespace {

// Must match the sheet name the package builder writes into workbook.xml.
const QString kSheet = QStringLiteral("Sheet1");

// Takes the list by value, so the caller's parts stay intact and one base can serve many cases. A
// name that is not in the list changes nothing.
Parts replaced(Parts parts, const QString& name, const QByteArray& bytes)
{
    for (auto& [partName, partBytes] : parts)
        if (partName == name)
            partBytes = bytes;
    return parts;
}

// Also works on its own copy; the result is a package that lacks just this one part.
Parts without(Parts parts, const QString& name)
{
    std::erase_if(parts, [&](const auto& part) { return part.first == name; });
    return parts;
}

// The prologue goes before the root element, the only place where XML allows a DOCTYPE. Rows are
// inserted as raw XML, so a case can pass broken or badly ordered content.
QByteArray sheetWith(const QByteArray& prologue, const QByteArray& rows)
{
    return prologue + "<worksheet xmlns=\"" + kMain + "\"><sheetData>" + rows + "</sheetData></worksheet>";
}

// Opens the package and reads every cell of its sheet; the error number, 0 for none.
int errorOfReading(const QByteArray& package)
{
    // Opening alone is not enough: readGrid makes the engine go through the cells as well. Only
    // the engine's Error is caught, so another kind of exception leaves the helper and fails the
    // test.
    try {
        const auto book = Workbook::openFromBytes(package);
        for (const QString& name : book->worksheetNames())
            book->worksheet(name).readGrid();
    } catch (const Error& error) {
        // An ASSERT would not compile here, because it returns without a value and this function
        // returns an int.
        EXPECT_FALSE(error.description().isEmpty());
        return error.number();
    }
    return 0;
}

// Each case breaks one thing in a package that is otherwise sound, so the number it yields can be
// traced to that one fault.
TEST(XlsxHostile, EveryKindOfBrokenOrHostilePackageHasItsNumber)
{
    WorkbookParts base;
    base.sheetData = R"(<row r="1"><c r="A1"><v>1</v></c></row>)";
    const Parts parts = base.parts();
    const QString sheet = QStringLiteral("xl/worksheets/sheet1.xml");
    // Each level repeats the one below ten times: a is 10 letters, b is 100 and c is 1000. The
    // engine must refuse the DTD itself, however small the expansion is.
    const QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                              "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
                              "<sst xmlns=\"" +
                              QByteArray(kMain) + "\"><si><t>&c;</t></si></sst>";
    Parts withLaughs = parts;
    withLaughs.push_back({"xl/sharedStrings.xml", laughs});
    // The base has no shared strings, so its relationships do not mention the part. The whole
    // relationship part is replaced to add rId2, which leads the engine to the hostile table.
    withLaughs = replaced(withLaughs, "xl/_rels/workbook.xml.rels",
                          QByteArray("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                     "relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats."
                                     "org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/"
                                     "sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats."
                                     "org/officeDocument/2006/relationships/sharedStrings\" "
                                     "Target=\"sharedStrings.xml\"/></Relationships>"));
    // The second name matches the worksheet part except for case, and part names in a package are
    // compared without regard to case.
    Parts twoCases = parts;
    twoCases.push_back({"XL/Worksheets/Sheet1.xml", "<x/>"});
    // The package relationship now leads to workbook.bin, although xl/workbook.xml is still in the
    // package. The engine must follow the relationship and give this format a number of its own.
    Parts binary = replaced(parts, "_rels/.rels",
                            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                            "relationships/officeDocument\" Target=\"xl/workbook.bin\"/></Relationships>");
    binary.push_back({"xl/workbook.bin", QByteArray(64, '\0')});

    // Each tuple holds a label, the package and the expected number. Row 1048577 is one past the
    // last, 1048576. The 4 << 20 spaces are 4194304 bytes of harmless white space that deflate
    // shrinks to about a thousandth, so only the ratio can give 1013. Cutting the archive to 300
    // bytes removes the directory at its end. The empty archive is a bare end record: 4 signature
    // bytes and 18 zeros, 22 in all, with no entries.
    const std::vector<std::tuple<const char*, QByteArray, int>> cases = {
        {"a DTD with nested entities", zipOf(withLaughs), 1007},
        {"a DTD in a worksheet", zipOf(replaced(parts, sheet, sheetWith("<!DOCTYPE worksheet SYSTEM \"x.dtd\">", ""))),
         1007},
        {"an external entity",
         zipOf(replaced(parts, sheet,
                        sheetWith("<!DOCTYPE w [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>",
                                  "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&e;</t></is></c></row>"))),
         1007},
        {"an undeclared entity",
         zipOf(replaced(parts, sheet,
                        sheetWith("", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&e;</t></is></c></row>"))),
         1007},
        {"two entries whose names differ only in case", zipOf(twoCases), 1007},
        {"no content types", zipOf(without(parts, "[Content_Types].xml")), 1007},
        {"no package relationships", zipOf(without(parts, "_rels/.rels")), 1007},
        {"no workbook part", zipOf(without(parts, "xl/workbook.xml")), 1007},
        {"a worksheet part missing", zipOf(without(parts, sheet)), 1007},
        {"a workbook in another namespace", zipOf(replaced(parts, "xl/workbook.xml", "<workbook xmlns=\"urn:x\"/>")),
         1007},
        {"malformed XML", zipOf(replaced(parts, sheet, "<worksheet><sheetData><row>")), 1007},
        {"cells out of order",
         zipOf(replaced(parts, sheet, sheetWith("", R"(<row r="1"><c r="B1"/><c r="A1"/></row>)"))), 1007},
        {"rows out of order", zipOf(replaced(parts, sheet, sheetWith("", R"(<row r="2"/><row r="1"/>)"))), 1007},
        {"a row past the last", zipOf(replaced(parts, sheet, sheetWith("", R"(<row r="1048577"/>)"))), 1007},
        {"a number that is none",
         zipOf(replaced(parts, sheet, sheetWith("", R"(<row r="1"><c r="A1"><v>x</v></c></row>)"))), 1007},
        {"an entry that expands a thousandfold", zipOf(replaced(parts, sheet, sheetWith("", QByteArray(4 << 20, ' ')))),
         1013},
        {"a binary workbook (.xlsb)", zipOf(binary), 1019},
        {"a truncated archive", zipOf(parts).left(300), 1007},
        {"an empty archive", QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'), 1007},
    };
    for (const auto& [why, package, number] : cases)
        EXPECT_EQ(errorOfReading(package), number) << why;
}

// An edit that never reads the cell must refuse it as well: saved, the cell
// would name the first text the edit appends.
TEST(XlsxHostile, ACellNamingASharedStringTheTableDoesNotHoldIsRefusedBeforeAnyEdit)
{
    // An empty entry makes the builder leave out the shared strings part altogether. With one item
    // the only valid index is 0.
    const std::vector<std::pair<const char*, QByteArray>> tables = {
        {"no shared strings part", {}},
        {"a table of one item", "<si><t>札幌市</t></si>"},
    };
    for (const auto& [why, items] : tables) {
        // Index 1 is the first one past the table of one item, exactly where an appended text
        // would land; 44 is far beyond either table.
        for (const char* index : {"1", "44"}) {
            SCOPED_TRACE(std::string(why) + ", item " + index);
            WorkbookParts parts;
            parts.sharedStrings = items;
            parts.sheetData =
                QByteArray(R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1" t="s"><v>)") + index + "</v></c></row>";
            // Opening stands outside the try, so it must succeed; the refusal is expected from
            // fetching the sheet or from one of the edits.
            const auto book = Workbook::openFromBytes(parts.zip());
            try {
                Worksheet& sheet = book->worksheet(kSheet);
                // Both edits go to A2 and never touch B1, the cell with the bad index.
                sheet.setText(2, 1, QStringLiteral("北海道函館市"));
                sheet.setFontColorIndex(2, 1, 3);
                ADD_FAILURE() << "the edit was taken; saved: " << book->savedBytes().size() << " bytes";
            } catch (const Error& error) {
                EXPECT_EQ(error.number(), 1007);
                // The description must name the faulty cell, not the one being edited.
                EXPECT_TRUE(error.description().contains(QLatin1String("B1"))) << error.description().toStdString();
            }
        }
    }
}

// The directory macro has to be a string literal, since it is joined to the slash at compile time.
// If the file cannot be opened, the failure is recorded and an empty array is returned, which then
// fails to open as a workbook.
QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(NUPERA_XLSX_FIXTURE_DIR "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Reading is checked first, then a round trip: A2 is written, and after saving and opening again
// the old text in A1 must still be there beside the new one.
TEST(XlsxHostile, DataDescriptorsAndZip64AreReadAndEdited)
{
    for (const char* name : {"data-descriptors.xlsx", "zip64.xlsx"}) {
        SCOPED_TRACE(name);
        const auto book = Workbook::openFromBytes(fixture(name));
        Worksheet& sheet = book->worksheet(QStringLiteral("住所"));
        EXPECT_EQ(sheet.displayText(1, 1), QStringLiteral("北海道札幌市"));
        sheet.setText(2, 1, QStringLiteral("北海道函館市"));
        const auto again = Workbook::openFromBytes(book->savedBytes());
        EXPECT_EQ(again->worksheet(QStringLiteral("住所")).displayText(1, 1), QStringLiteral("北海道札幌市"));
        EXPECT_EQ(again->worksheet(QStringLiteral("住所")).displayText(2, 1), QStringLiteral("北海道函館市"));
    }
}

}  // namespace
}  // namespace nupera::xlsx::test
