#pragma once

#include <QString>

namespace nupera {

// Column number to the letters shown above it: 1 → A, 27 → AA, 255 → IU,
// 338 → LZ. Beyond the letter tables a letter is left out (339 → A, 0 → Z,
// −1 → empty), as the column headings always showed. Numbers outside the
// signed 16-bit range, and −32768, are ErrorCode::ColumnInvalid.
QString 英字列に変換(int column);

// The heading of a column in the preview grid: "A( 1 列)", "AA( 27 列)".
QString columnHeading(int column);

}  // namespace nupera
