#pragma once

// The ranges of a worksheet's array formulas and data tables that span more
// than one cell. The application refuses to change part of one, and so does
// an edit: the master's formula would go on claiming the written cell, and
// the first recalculation would put its own result over the written value.

#include "formats/xlsx/cell_reference.h"

#include <map>
#include <vector>

namespace nupera::xlsx {

class ArrayFormulaRanges {
public:
    void add(const CellRange& range);
    // Those of another piece of the same sheet, after these.
    void add(const ArrayFormulaRanges& more);
    const std::vector<CellRange>& ranges() const { return m_ranges; }
    // The range that holds the cell; nullptr when none does.
    const CellRange* covering(int row, int column);

private:
    std::vector<CellRange> m_ranges;
    // For each column asked about, the ranges over it by their first row,
    // built on the first question: the ranges of a sound sheet never
    // overlap, so a search finds the only candidate.
    std::map<int, std::vector<size_t>> m_byColumn;
};

}  // namespace nupera::xlsx
