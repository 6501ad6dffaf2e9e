/*
 * Cuts an inclusive span of rows into half-open ranges and runs one task per range, each finding
 * its rows from its range number.
 */
#include "engine/row_ranges.h"

#include "base/parallel_tasks.h"

#include <algorithm>

namespace nupera {

void forRowRanges(int first, int last, int rowsPerRange, const std::function<void(int begin, int end)>& work)
{
    if (last < first || rowsPerRange < 1)
        return;
    const int rows = last - first + 1;
    // Rounded up: rows 1 to 10 by 4 make 3 ranges, [1, 5), [5, 9) and [9, 11).
    const size_t ranges = size_t((rows + rowsPerRange - 1) / rowsPerRange);
    const unsigned threads = ranges >= 2 ? workerThreads() : 1;
    runTasks(ranges, threads, [&](size_t range) {
        const int begin = first + int(range) * rowsPerRange;
        work(begin, std::min(begin + rowsPerRange, last + 1));
    });
}

}  // namespace nupera
