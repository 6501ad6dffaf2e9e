#pragma once

// Writes a worksheet substream. An edited sheet gets its cell table laid out
// anew (ROW records in blocks of 32 rows, the block's cells in row and column
// order, a DBCELL after each block; INDEX and DIMENSIONS to match); every
// other record stays as it was, in its order. A sheet nobody edited is copied
// as it is, with only the stream positions in its INDEX moved along.

#include "platform/xls/sheet_cells.h"

#include <QByteArray>

namespace nupera::xls {

// The sheet as it will stand at stream position `newBegin`.
QByteArray writeEditedSheet(const QByteArray& stream, const SheetCells& sheet, uint32_t newBegin);
QByteArray copyMovedSheet(const QByteArray& stream, const SheetCells& sheet, uint32_t newBegin);

}  // namespace nupera::xls
