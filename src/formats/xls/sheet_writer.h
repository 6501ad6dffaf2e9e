#pragma once

// Writes a worksheet substream. An edited sheet gets its cell table laid out
// anew (ROW records in blocks of 32 rows, the block's cells in row and column
// order, a DBCELL after each block; INDEX and DIMENSIONS to match); every
// other record stays as it was, in its order. A sheet nobody edited is copied
// as it is, with only the stream positions in its INDEX moved along.

#include "formats/xls/sheet_cells.h"

#include <QByteArray>

#include <functional>
#include <optional>

namespace nupera::xls {

// Appends the sheet to `out`, the stream positions it holds counted as if the
// stream began at out's first byte. Returns where in out its INDEX record is,
// if it has one, so that the caller can move those positions to where the
// sheet really goes.
std::optional<qsizetype> appendEditedSheet(QByteArray& out, const QByteArray& stream, const SheetCells& sheet);
// Writes a sheet nobody edited, which begins at newBegin in the new stream:
// its bytes as they are, but for the stream positions in its INDEX.
void writeMovedSheet(const QByteArray& stream, const SheetCells& sheet, uint32_t newBegin,
                     const std::function<void(const char*, size_t)>& write);
// Moves the stream positions an INDEX record's payload holds by delta.
void moveIndexPositions(char* payload, uint32_t size, int64_t delta);

// Once the cells are parsed, the cell-table records are not needed any more:
// drops them from sheet.records and notes where the cell table stood.
void dropCellTableRecords(SheetCells& sheet);

}  // namespace nupera::xls
