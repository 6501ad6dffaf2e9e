#pragma once

// A large worksheet's rows parsed in pieces on several threads, each piece
// inside the start tags of the worksheet and its sheetData, its offsets
// those of the part. Anything the pieces could read otherwise than the whole
// part's parse (markup a cut could fall inside, a piece that is not whole
// rows, a row that needs the piece before it to know its number, another
// encoding, a sheetData the bytes do not show plainly) leaves the part to be
// parsed whole, which also tells what is wrong with a damaged one.

#include "formats/xlsx/sheet_cells.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace nupera::xlsx {

// The cells the whole part's parse gives; nothing when it must be parsed whole.
std::optional<SheetCells> parseSheetInPieces(const QByteArray& bytes, const QString& partName,
                                             const SheetParsing& parsing);

}  // namespace nupera::xlsx
