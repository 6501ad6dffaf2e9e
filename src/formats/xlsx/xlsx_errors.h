#pragma once

// The .xlsx engine's failures, each with its number and a Japanese
// description the user can act on.

#include "base/error.h"
#include "formats/cell/cell_errors.h"
#include "formats/xlsx/limits.h"

namespace nupera::xlsx {

using cell::throwDamaged;

[[noreturn]] inline void throwTooLarge(const QString& detail)
{
    throw Error(ErrorCode::WorkbookTooLarge,
                QStringLiteral("ブックが大きすぎるため読み込めません（%1）。").arg(detail));
}

[[noreturn]] inline void throwCellOutOfRange(int row, int column)
{
    cell::throwCellOutOfRange(row, column, kMaxRows, kMaxColumns);
}

}  // namespace nupera::xlsx
