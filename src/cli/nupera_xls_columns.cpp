/*
 * Reads a column typed as digits or as letters, and whole numbers within bounds, answering nullopt
 * for text that does not fit. parseColumnSpec chooses the reader by the first character alone, so
 * 3A fails among the digits and A3 among the letters.
 */
#include "cli/nupera_xls_columns.h"

#include "formats/xls/workbook.h"

namespace nupera::cli {

namespace {

// QChar::isDigit would also take full-width digits, which subtracting u'0' does not turn into 0 to
// 9.
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

int letterValue(QChar c)
{
    const char16_t upper = c.toUpper().unicode();
    if (upper < u'A' || upper > u'Z') {
        return 0;
    }
    return upper - u'A' + 1;
}

}  // namespace

std::optional<int> parseBoundedNumber(const QString& text, int minimum, int maximum)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    long long value = 0;
    for (const QChar c : text) {
        if (!isAsciiDigit(c)) {
            return std::nullopt;
        }
        value = value * 10 + (c.unicode() - u'0');
        // Stops before a long run of digits could overflow.
        if (value > maximum) {
            return std::nullopt;
        }
    }
    if (value < minimum) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

std::optional<int> columnNumberFromLetters(const QString& letters)
{
    // Two letters reach IV = 256; a third would already pass the last column.
    if (letters.isEmpty() || letters.size() > 2) {
        return std::nullopt;
    }
    int number = 0;
    for (const QChar c : letters) {
        const int value = letterValue(c);
        if (value == 0) {
            return std::nullopt;
        }
        // Letters count from 1, with no zero: IV is 9 * 26 + 22 = 256, and IW gives 257, which the
        // check below refuses.
        number = number * 26 + value;
    }
    if (number > xls::kMaxColumns) {
        return std::nullopt;
    }
    return number;
}

std::optional<int> parseColumnSpec(const QString& text)
{
    if (!text.isEmpty() && isAsciiDigit(text.front())) {
        return parseBoundedNumber(text, 1, xls::kMaxColumns);
    }
    return columnNumberFromLetters(text);
}

}  // namespace nupera::cli
