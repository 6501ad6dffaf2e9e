#pragma once

#include <QString>

#include <vector>

namespace nupera::cell {

// One worksheet read as a grid measured from A1: row r, column c of the grid
// are sheet row r, column c (1-based), up to the last row and column that hold
// a value. Cells that only carry formatting do not count.
class SheetGrid {
public:
    SheetGrid() = default;
    SheetGrid(int rowCount, int columnCount);

    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }

    // The cell as the user sees it: strings as stored, numbers, dates,
    // TRUE/FALSE, formula results; an error value as its own text (#N/A).
    const QString& text(int row, int column) const;
    bool isError(int row, int column) const;

    void set(int row, int column, QString text, bool isError);

private:
    // Sparse: a sheet with one cell far out costs one cell, not the whole rectangle.
    struct Entry {
        int column;
        QString text;
        bool isError;
    };
    const Entry* find(int row, int column) const;
    int m_rows = 0;
    int m_columns = 0;
    std::vector<std::vector<Entry>> m_cells;  // by row - 1, sorted by column
};

}  // namespace nupera::cell
