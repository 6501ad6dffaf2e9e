#include "formats/xlsx/sheet_cells.h"

#include "formats/xlsx/parallel_sheet_parse.h"
#include "formats/xlsx/sheet_reader.h"
#include "formats/xlsx/xlsx_errors.h"

namespace nupera::xlsx {
namespace {

SheetCells parseWhole(const QByteArray& bytes, const QString& partName, const SheetParsing& parsing)
{
    SheetCellCount count(parsing.mostCells);
    SheetReader reader(partName, count, parsing.roomPerRow);
    parseXml(bytes, reader, partName);
    if (reader.sheet.sheetDataBegin < 0)
        throwDamaged(QStringLiteral("%1 に sheetData がありません").arg(partName));
    return std::move(reader.sheet);
}

}  // namespace

SheetCells parseSheetCells(const QByteArray& bytes, const QString& partName, const SheetParsing& parsing)
{
    if (std::optional<SheetCells> cells = parseSheetInPieces(bytes, partName, parsing))
        return std::move(*cells);
    return parseWhole(bytes, partName, parsing);
}

}  // namespace nupera::xlsx
