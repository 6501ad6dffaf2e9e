/*
 * Adds up the cells and rows that several threads read from one worksheet, so that the bounds hold
 * for the sheet and not for each piece.
 */
#include "formats/xlsx/sheet_cell_bound.h"

#include "formats/xlsx/sheet_cells.h"
#include "formats/xlsx/xlsx_errors.h"

#include <algorithm>

namespace nupera::xlsx {

qsizetype mostCellsPerSheet()
{
    return std::min(kMostCellsPerRowOnAverage * kMaxRows, kMostCellBytesPerSheet / qsizetype(sizeof(Cell)));
}

bool SheetCellCount::addCells(qsizetype cells)
{
    // fetch_add gives the total before this batch, so the batch is added again before comparing:
    // 90 held and 20 more against 100 is past.
    if (m_cells.fetch_add(cells, std::memory_order_relaxed) + cells > m_mostCells)
        m_passed.store(true, std::memory_order_relaxed);
    // Asks the shared flag, so a reader also stops when another one went past.
    return !passed();
}

bool SheetCellCount::addRows(qsizetype rows)
{
    return m_rows.fetch_add(rows, std::memory_order_relaxed) + rows <= kMostRowsPerSheet;
}

void throwTooManyCells(const QString& partName, qsizetype mostCells)
{
    throwTooLarge(QStringLiteral("%1 のセルが上限の %L2 個を超えています").arg(partName).arg(mostCells));
}

}  // namespace nupera::xlsx
