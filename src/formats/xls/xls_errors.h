#pragma once

// The engine's failures, each with its number and a Japanese description the
// user can act on.

#include "base/error.h"
#include "formats/cell/cell_errors.h"

namespace nupera::xls {

[[noreturn]] inline void throwDamaged(const QString& detail)
{
    throw Error(ErrorCode::WorkbookDamaged,
                QStringLiteral("ブックの構造が壊れているため読み込めません（%1）。").arg(detail));
}

[[noreturn]] inline void throwCellOutOfRange(int row, int column)
{
    cell::throwCellOutOfRange(row, column, 65536, 256);
}

}  // namespace nupera::xls
