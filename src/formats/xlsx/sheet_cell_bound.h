#pragma once

// How many cells one worksheet may hold, counted over every piece its rows
// are parsed in, so that a few megabytes of deflated bare `<c/>` elements
// (four bytes a cell, a gigabyte of them unpacked) are refused before the
// engine holds a quarter of a billion cells in memory.

#include "formats/xlsx/limits.h"

#include <QString>
#include <QtGlobal>

#include <atomic>

namespace nupera::xlsx {

// The most cells one sheet may hold: eight columns on every row a sheet can
// have (8,388,608, where the benchmark's million rows have two), and never
// more than fit in what the memory targets of the million-row workbooks
// leave for cells, 576 MiB, at the size the engine keeps a cell in. A
// hostile sheet then stops there, where its four-byte `<c/>` elements would
// otherwise ask for 12 times its unpacked part.
inline constexpr qsizetype kMostCellBytesPerSheet = qsizetype(576) << 20;
inline constexpr qsizetype kMostCellsPerRowOnAverage = 8;
qsizetype mostCellsPerSheet();

// A worksheet part that expands more than this many times is inflated as a
// stream, so that the bound on its cells also stops the inflating: real
// worksheets expand about eight times (openpyxl's and LibreOffice's alike),
// runs of bare `<c/>` up to the 250 times a part may. Below it the part is
// inflated whole, which is faster.
inline constexpr qint64 kMostExpansionInflatedWhole = 32;

// Rows a worksheet's pieces may hold in all: more than one sheet can have
// means the pieces cannot be joined, and the whole part's parse says why.
inline constexpr qsizetype kMostRowsPerSheet = kMaxRows;

// The cells and rows of one worksheet's parse, shared by the threads that
// parse its pieces. Each reader adds what it read in batches, so that the
// threads seldom meet on the count.
class SheetCellCount {
public:
    explicit SheetCellCount(qsizetype mostCells) : m_mostCells(mostCells) {}
    SheetCellCount(const SheetCellCount&) = delete;
    SheetCellCount& operator=(const SheetCellCount&) = delete;

    // False once the sheet holds more cells than the bound.
    bool addCells(qsizetype cells);
    // False once the pieces hold more rows than one sheet can have.
    bool addRows(qsizetype rows);
    // Whether a reader went past the bound: every other one stops.
    bool passed() const { return m_passed.load(std::memory_order_relaxed); }
    qsizetype mostCells() const { return m_mostCells; }

private:
    const qsizetype m_mostCells;
    std::atomic<qsizetype> m_cells{0};
    std::atomic<qsizetype> m_rows{0};
    std::atomic<bool> m_passed{false};
};

[[noreturn]] void throwTooManyCells(const QString& partName, qsizetype mostCells);

}  // namespace nupera::xlsx
