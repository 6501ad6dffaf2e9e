/*
 * Keeps a sheet's texts in one vector per row, sorted by column and holding only the cells that
 * were set. Reads go through find(), a binary search, and set() keeps the order that search needs.
 * Both refuse a position outside the size given at construction; the grid does not grow.
 */
#include "formats/cell/sheet_grid.h"

#include "formats/cell/cell_errors.h"

#include <algorithm>

namespace nupera::cell {

// A negative count makes no rows, and checkInside then refuses every position.
SheetGrid::SheetGrid(int rowCount, int columnCount)
    : m_rows(rowCount),
      m_columns(columnCount),
      m_cells(static_cast<size_t>(rowCount > 0 ? rowCount : 0))
{
}

namespace {
void checkInside(int rows, int columns, int row, int column)
{
    if (row < 1 || row > rows || column < 1 || column > columns)
        throwCellOutOfRange(row, column, rows, columns);
}
}  // namespace

const SheetGrid::Entry* SheetGrid::find(int row, int column) const
{
    checkInside(m_rows, m_columns, row, column);
    const std::vector<Entry>& cells = m_cells[static_cast<size_t>(row - 1)];
    const auto at = std::lower_bound(cells.begin(), cells.end(), column,
                                     [](const Entry& entry, int c) { return entry.column < c; });
    return at != cells.end() && at->column == column ? &*at : nullptr;
}

const QString& SheetGrid::text(int row, int column) const
{
    // Static, so that the reference returned for an unset cell stays valid.
    static const QString kEmpty;
    const Entry* entry = find(row, column);
    return entry ? entry->text : kEmpty;
}

bool SheetGrid::isError(int row, int column) const
{
    const Entry* entry = find(row, column);
    return entry && entry->isError;
}

void SheetGrid::set(int row, int column, QString text, bool isError)
{
    checkInside(m_rows, m_columns, row, column);
    std::vector<Entry>& cells = m_cells[static_cast<size_t>(row - 1)];
    // Cells arriving from left to right are appended without a search or a shift.
    if (cells.empty() || cells.back().column < column) {
        cells.push_back({column, std::move(text), isError});
        return;
    }
    const auto at = std::lower_bound(cells.begin(), cells.end(), column,
                                     [](const Entry& entry, int c) { return entry.column < c; });
    // Setting a cell again replaces its entry, so a column occurs once per row.
    if (at != cells.end() && at->column == column)
        *at = Entry{column, std::move(text), isError};
    else
        cells.insert(at, Entry{column, std::move(text), isError});
}

}  // namespace nupera::cell
