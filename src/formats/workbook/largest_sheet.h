#pragma once

// The largest sheet either format has: an .xlsx worksheet's. An .xls
// workbook refuses a cell past its own 65,536 rows and 256 columns.

#include "formats/xlsx/limits.h"

namespace nupera::book {

inline constexpr int kLargestSheetRows = xlsx::kMaxRows;
inline constexpr int kLargestSheetColumns = xlsx::kMaxColumns;

}  // namespace nupera::book
