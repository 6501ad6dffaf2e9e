/*
 * Keeps a worksheet's cell texts and error marks in two flat arrays, row after row, and addresses
 * them by 1-based row and column. The reads and the write share one bounds check.
 */
#include "platform/xls/workbook.h"

#include "platform/xls/xls_errors.h"

namespace nupera::xls {

SheetGrid::SheetGrid(int rowCount, int columnCount)
    : m_rows(rowCount), m_columns(columnCount),
      m_texts(static_cast<size_t>(rowCount) * static_cast<size_t>(columnCount)),
      m_errors(static_cast<size_t>(rowCount) * static_cast<size_t>(columnCount), false)
{
}

namespace {
size_t cellIndex(int rows, int columns, int row, int column)
{
    if (row < 1 || row > rows || column < 1 || column > columns)
        throwCellOutOfRange(row, column);
    // With 5 columns, row 2, column 3 gives 1 * 5 + 2 = 7. Without the check, column 6 of row 1
    // would reach row 2, column 1.
    return static_cast<size_t>(row - 1) * static_cast<size_t>(columns) + static_cast<size_t>(column - 1);
}
}  // namespace

const QString& SheetGrid::text(int row, int column) const
{
    return m_texts[cellIndex(m_rows, m_columns, row, column)];
}

bool SheetGrid::isError(int row, int column) const
{
    return m_errors[cellIndex(m_rows, m_columns, row, column)];
}

void SheetGrid::set(int row, int column, QString text, bool isError)
{
    const size_t index = cellIndex(m_rows, m_columns, row, column);
    m_texts[index] = std::move(text);
    m_errors[index] = isError;
}

}  // namespace nupera::xls
