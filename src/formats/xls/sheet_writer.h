#pragma once

// Writes a worksheet substream. An edited sheet gets its cell table laid out
// anew (ROW records in blocks of 32 rows, the block's cells in row and column
// order, a DBCELL after each block; INDEX and DIMENSIONS to match); every
// other record stays as it was, in its order. A sheet nobody edited is copied
// as it is, with only the stream positions in its INDEX moved along.

#include "formats/xls/sheet_cells.h"

#include <QByteArray>

namespace nupera::xls {

// Appends the sheet to `out`, the new stream, where it begins at out.size().
void appendEditedSheet(QByteArray& out, const QByteArray& stream, const SheetCells& sheet);
void appendMovedSheet(QByteArray& out, const QByteArray& stream, const SheetCells& sheet);

// Once the cells are parsed, the cell-table records are not needed any more:
// drops them from sheet.records and notes where the cell table stood.
void dropCellTableRecords(SheetCells& sheet);

}  // namespace nupera::xls
