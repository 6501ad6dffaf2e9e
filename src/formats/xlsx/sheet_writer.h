#pragma once

// The worksheet part with its edits: the bytes of every untouched row and
// cell are copied; an edited cell is written anew from its start tag (its
// other attributes kept), a new cell or row goes to its place in order, and
// the counts that follow (the row's spans, the dimension) grow to cover them.

#include "formats/xlsx/byte_splice.h"
#include "formats/xlsx/parallel_tasks.h"
#include "formats/xlsx/sheet_cells.h"

#include <QByteArray>

#include <algorithm>

namespace nupera::xlsx {

// Each thread keeps the edits it makes in a heap of its own, which the rest
// of the save cannot reuse: beyond two, a save's peak memory grew past what
// the whole save took on one thread.
inline constexpr unsigned kMostEditThreads = 2;

// How a large sheet's edits are shared out: a range of rows a task.
struct RowTasks {
    size_t rowsPerTask = 2048;
    qsizetype from = 1 << 20;  // a smaller part is one task
    unsigned threads = std::min(workerThreads(), kMostEditThreads);
};

// The part as bytes to be read out: a sheet is deflated as it is made. The
// bytes are the same however the rows are shared out.
SplicedBytes writeSheet(const QByteArray& original, const SheetCells& sheet, const RowTasks& tasks = {});

}  // namespace nupera::xlsx
