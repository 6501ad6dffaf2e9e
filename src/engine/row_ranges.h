#pragma once

// Work over many rows shared out to the cores in ranges of whole rows. Each
// range writes only its own rows' results, so they are the same whatever the
// number of threads; a few rows are not worth starting a thread for.

#include <functional>

namespace nupera {

// Rows first … last, in ranges [begin, end) of rowsPerRange rows handed to
// work, on threads only when there are two ranges or more. A failure is
// rethrown as the serial loop over the ranges would have met it first.
void forRowRanges(int first, int last, int rowsPerRange, const std::function<void(int begin, int end)>& work);

}  // namespace nupera
