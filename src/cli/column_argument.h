#pragma once

#include <QString>

#include <optional>

namespace nupera::cli {

// A column as the user types it: its number 1 … lastColumn, or its letters
// (A … XFD at most, either case). Anything else has no column.
std::optional<int> parseColumnArgument(const QString& text, int lastColumn);

// What the usage error says when parseColumnArgument found no column.
QString columnArgumentProblem(const QString& what, const QString& text, int lastColumn);

// A whole number of plain ASCII digits within [minimum, maximum].
std::optional<int> parseBoundedNumber(const QString& text, int minimum, int maximum);

}  // namespace nupera::cli
