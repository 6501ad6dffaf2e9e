#pragma once

// The engine's failures, each with its number and a Japanese description the
// user can act on.

#include "base/error.h"
#include "formats/cell/cell_errors.h"
#include "formats/xls/workbook.h"

namespace nupera::xls {

using cell::throwDamaged;

[[noreturn]] inline void throwCellOutOfRange(int row, int column)
{
    cell::throwCellOutOfRange(row, column, kMaxRows, kMaxColumns);
}

}  // namespace nupera::xls
