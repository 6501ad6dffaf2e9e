#pragma once

#include <QString>

#include <optional>

namespace nupera::cli {

// A column as the user types it: its number 1 … 256, or its letters A … IV
// (either case). Anything else has no column.
std::optional<int> parseColumnSpec(const QString& text);

// Column letters A … IV to their number 1 … 256.
std::optional<int> columnNumberFromLetters(const QString& letters);

// A whole number of plain ASCII digits within [minimum, maximum].
std::optional<int> parseBoundedNumber(const QString& text, int minimum, int maximum);

}  // namespace nupera::cli
