#include "engine/row_ranges.h"

#include "formats/xlsx/parallel_tasks.h"

#include <algorithm>

namespace nupera {
namespace {

// Large enough that a range's work outweighs handing it out, small enough
// that the threads finish at nearly the same time.
constexpr int kRowsPerRange = 2048;
constexpr int kRowsWorthThreads = 2 * kRowsPerRange;

}  // namespace

void forRowRanges(int first, int last, const std::function<void(int begin, int end)>& work)
{
    if (last < first)
        return;
    const int rows = last - first + 1;
    const size_t ranges = size_t((rows + kRowsPerRange - 1) / kRowsPerRange);
    const unsigned threads = rows >= kRowsWorthThreads ? xlsx::workerThreads() : 1;
    xlsx::runTasks(ranges, threads, [&](size_t range) {
        const int begin = first + int(range) * kRowsPerRange;
        work(begin, std::min(begin + kRowsPerRange, last + 1));
    });
}

}  // namespace nupera
