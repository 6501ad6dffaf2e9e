#pragma once

// Column numbers typed as texts, and the numbers they stand for.

#include <QString>

#include <optional>

namespace nupera {

// The text as a number the way the user's locale writes one, blanks around
// it allowed; nullopt for an empty text, blanks only, or anything else.
std::optional<double> numericValue(const QString& text);

// The nearest integer, halves to the even neighbour, as a 16-bit number;
// ErrorCode::ColumnInvalid when it does not fit.
int roundToColumnNumber(double value);

// The column a confirmed setting names: the leading decimal number of the
// text, which must be a sheet column of some format (1 … 16384, XFD; the
// desktop program's checks keep it to 255 before, and nupera-convert keeps an
// .xls workbook to 255); otherwise ColumnInvalid.
int columnNumberOf(const QString& text);
// The same without the error: nullopt when the text names no sheet column.
std::optional<int> leadingColumnNumber(const QString& text);

}  // namespace nupera
