/*
 * Finds the multi-cell range that covers a given cell. Adding ranges discards the per-column
 * index; covering rebuilds it for a column when first asked and then searches by first row. The
 * pointer it returns leads into m_ranges, so a later add can invalidate it.
 */
#include "formats/xlsx/array_formula_ranges.h"

#include <algorithm>

namespace nupera::xlsx {

void ArrayFormulaRanges::add(const CellRange& range)
{
    if (range.first.row == range.last.row && range.first.column == range.last.column)
        return;  // one cell: overwritten like any formula
    m_ranges.push_back(range);
    m_byColumn.clear();
}

void ArrayFormulaRanges::add(const ArrayFormulaRanges& more)
{
    m_ranges.insert(m_ranges.end(), more.m_ranges.begin(), more.m_ranges.end());
    m_byColumn.clear();
}

const CellRange* ArrayFormulaRanges::covering(int row, int column)
{
    if (m_ranges.empty())
        return nullptr;
    auto [found, isNew] = m_byColumn.try_emplace(column);
    std::vector<size_t>& over = found->second;
    if (isNew) {
        for (size_t i = 0; i < m_ranges.size(); ++i)
            if (m_ranges[i].first.column <= column && column <= m_ranges[i].last.column)
                over.push_back(i);
        std::sort(over.begin(), over.end(),
                  [this](size_t a, size_t b) { return m_ranges[a].first.row < m_ranges[b].first.row; });
    }
    const auto after =
        std::upper_bound(over.begin(), over.end(), row, [this](int r, size_t i) { return r < m_ranges[i].first.row; });
    if (after == over.begin())
        return nullptr;
    // With ranges over rows 2 to 5 and 8 to 9, row 7 finds the first, whose last row 5 falls
    // short: nullptr.
    const CellRange& candidate = m_ranges[*(after - 1)];
    return candidate.last.row >= row ? &candidate : nullptr;
}

}  // namespace nupera::xlsx
