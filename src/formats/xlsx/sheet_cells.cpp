/*
 * Gets a worksheet's cells from its part, and reads or replaces the text of a cell. The parse in
 * pieces is tried first, and the whole part is parsed when that gives nothing. A cell's text is
 * either held in a list of the sheet or left in the part's bytes.
 */
#include "formats/xlsx/sheet_cells.h"

#include "formats/xlsx/parallel_sheet_parse.h"
#include "formats/xlsx/sheet_reader.h"
#include "formats/xlsx/xlsx_errors.h"
#include "formats/xlsx/xml_text.h"

namespace nupera::xlsx {
namespace {

SheetCells parseWhole(const QByteArray& bytes, const QString& partName, const SheetParsing& parsing)
{
    SheetCellCount count(parsing.mostCells);
    SheetReader reader(partName, count, parsing.roomPerRow);
    reader.readTextsFrom(bytes.constData());
    parseXml(bytes, reader, partName);
    if (reader.sheet.sheetDataBegin < 0)
        throwDamaged(QStringLiteral("%1 に sheetData がありません").arg(partName));
    return std::move(reader.sheet);
}

}  // namespace

// `part` must be the bytes the cell's positions refer to: with begin 1000 and a text at 12,
// reading starts at byte 1012.
QString SheetCells::textOf(const Cell& cell, QByteArrayView part) const
{
    switch (cell.textPlace) {
    case TextPlace::None:
        return {};
    case TextPlace::Held:
        return heldTexts[static_cast<size_t>(cell.heldText)];
    case TextPlace::InPart:
        break;
    }
    // Read back as the parser read it when the sheet was read: it cannot fail now.
    const QString stored =
        unescapedXml(part.sliced(cell.begin + cell.textInPart.at, cell.textInPart.size)).value_or(QString());
    // XML's escapes are undone first and the `_xHHHH_` ones second, the reverse of how a text is
    // written.
    return decodeXstring(stored);
}

void SheetCells::holdText(Cell& cell, const QString& text)
{
    // A text already held is overwritten in its slot, so that editing a cell again does not
    // lengthen the list.
    if (cell.textPlace == TextPlace::Held) {
        heldTexts[static_cast<size_t>(cell.heldText)] = text;
        return;
    }
    cell.textPlace = TextPlace::Held;
    // Taken before the push: with three texts held, the new one is number 3.
    cell.heldText = static_cast<int64_t>(heldTexts.size());
    heldTexts.push_back(text);
}

SheetCells parseSheetCells(const QByteArray& bytes, const QString& partName, const SheetParsing& parsing)
{
    if (std::optional<SheetCells> cells = parseSheetInPieces(bytes, partName, parsing))
        return std::move(*cells);
    return parseWhole(bytes, partName, parsing);
}

}  // namespace nupera::xlsx
