#pragma once

// The size of an .xlsx worksheet.

namespace nupera::xlsx {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

}  // namespace nupera::xlsx
