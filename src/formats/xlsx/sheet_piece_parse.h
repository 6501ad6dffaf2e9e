#pragma once

// Reading one piece of a worksheet's rows, and the part without them, as the
// whole part's parse would read them; and the pieces' rows joined in order.
// Nothing comes back where the pieces could read otherwise than the whole
// part: the part is then parsed whole.

#include "formats/xlsx/sheet_cells.h"
#include "formats/xlsx/sheet_piece_bounds.h"
#include "formats/xlsx/sheet_reader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace nupera::xlsx {

// What every piece is parsed inside: the start tags of the worksheet and of
// its sheetData as the part writes them, so that each piece sees the
// namespaces the part declares there, and their end tags.
struct PieceFrame {
    QByteArray head;
    qsizetype headAt = 0;  // so that sheetData's start tag lies where it lies in the part
    qsizetype sheetDataBegin = 0;
    QByteArray tail;
};

PieceFrame frameOf(QByteArrayView part, qsizetype rootBegin, qsizetype rootTagEnd, const SheetDataSpan& span);

// The part with its rows left out, read as the whole part would be; nothing
// unless the parser finds sheetData where the bytes showed it.
std::optional<SheetReader> readOutsideRows(QByteArrayView part, const SheetDataSpan& span, const QString& partName,
                                           SheetCellCount& count);

// One piece's rows, its cells added to `count`, which the sheet's pieces
// share; nothing when the piece is not whole rows as the part's own parse
// would read them. Past the count's bound the sheet is refused
// (WorkbookTooLarge), whichever piece passes it.
std::optional<SheetCells> readPiece(QByteArrayView piece, qsizetype at, const PieceFrame& frame, bool first,
                                    const QString& partName, int roomPerRow, SheetCellCount& count);

// The pieces' rows after one another, with what the sheet counts over all
// of them; nothing when a piece is missing or its rows do not come after the
// ones before.
std::optional<SheetCells> joinPieces(SheetCells sheet, std::vector<std::optional<SheetCells>>& pieces);

}  // namespace nupera::xlsx
