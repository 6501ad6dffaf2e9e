#pragma once

// The failures both engines report the same way, each with its number and a
// Japanese description the user can act on.

#include "base/error.h"

namespace nupera::cell {

[[noreturn]] inline void throwDamaged(const QString& detail)
{
    throw Error(ErrorCode::WorkbookDamaged,
                QStringLiteral("ブックの構造が壊れているため読み込めません（%1）。").arg(detail));
}

// The row or column lies outside rows 1 … lastRow, columns 1 … lastColumn.
[[noreturn]] inline void throwCellOutOfRange(int row, int column, int lastRow, int lastColumn)
{
    throw Error(ErrorCode::CellOutOfRange,
                QStringLiteral("セルの位置（%1 行 %2 列）が範囲外です。行は 1 ～ %3、列は 1 ～ %4 です。")
                    .arg(row)
                    .arg(column)
                    .arg(lastRow)
                    .arg(lastColumn));
}

}  // namespace nupera::cell
