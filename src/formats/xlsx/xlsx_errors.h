#pragma once

// The .xlsx engine's failures, each with its number and a Japanese
// description the user can act on.

#include "base/error.h"
#include "formats/xlsx/limits.h"

namespace nupera::xlsx {

[[noreturn]] inline void throwDamaged(const QString& detail)
{
    throw Error(ErrorCode::WorkbookDamaged,
                QStringLiteral("ブックの構造が壊れているため読み込めません（%1）。").arg(detail));
}

[[noreturn]] inline void throwTooLarge(const QString& detail)
{
    throw Error(ErrorCode::WorkbookTooLarge,
                QStringLiteral("ブックが大きすぎるため読み込めません（%1）。").arg(detail));
}

[[noreturn]] inline void throwCellOutOfRange(int row, int column)
{
    throw Error(ErrorCode::CellOutOfRange,
                QStringLiteral("セルの位置（%1 行 %2 列）が範囲外です。行は 1 ～ 1048576、列は 1 ～ 16384 です。")
                    .arg(row)
                    .arg(column));
}

}  // namespace nupera::xlsx
