#pragma once

// The worksheet part with its edits: the bytes of every untouched row and
// cell are copied; an edited cell is written anew from its start tag (its
// other attributes kept), a new cell or row goes to its place in order, and
// the counts that follow (the row's spans, the dimension) grow to cover them.

#include "formats/xlsx/byte_splice.h"
#include "formats/xlsx/sheet_cells.h"

#include <QByteArray>

namespace nupera::xlsx {

// The part as bytes to be read out: a sheet is deflated as it is made.
SplicedBytes writeSheet(const QByteArray& original, const SheetCells& sheet);

}  // namespace nupera::xlsx
