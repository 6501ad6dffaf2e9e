#pragma once

// The engine's failures, each with its number and a Japanese description the
// user can act on.

#include "base/error.h"

namespace nupera::xls {

[[noreturn]] inline void throwDamaged(const QString& detail)
{
    throw Error(ErrorCode::WorkbookDamaged,
                QStringLiteral("ブックの構造が壊れているため読み込めません（%1）。").arg(detail));
}

[[noreturn]] inline void throwCellOutOfRange(int row, int column)
{
    throw Error(ErrorCode::CellOutOfRange,
                QStringLiteral("セルの位置（%1 行 %2 列）が範囲外です。行は 1 ～ 65536、列は 1 ～ 256 です。")
                    .arg(row)
                    .arg(column));
}

}  // namespace nupera::xls
