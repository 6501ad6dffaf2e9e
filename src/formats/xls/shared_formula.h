#pragma once

// A shared formula's body (SHRFMLA) follows the FORMULA record of the first
// cell that uses it; the other cells only point at that cell. When an edit
// replaces that first cell, the body moves to the next cell that uses it and
// every remaining user points there, so that no formula loses its body.

#include "formats/xls/sheet_cells.h"

#include <QByteArray>

namespace nupera::xls {

// The records that stand for the cell now (its replacement or its original records).
QByteArray cellRecords(const QByteArray& stream, const SheetCells& sheet, size_t row, const Cell& cell);

// Called before the cell at row, column (0-based) loses its formula.
void handOverSharedFormula(const QByteArray& stream, SheetCells& sheet, size_t row, uint16_t column);

}  // namespace nupera::xls
