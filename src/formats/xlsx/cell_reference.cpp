#include "formats/xlsx/cell_reference.h"

#include "formats/xlsx/xlsx_errors.h"

namespace nupera::xlsx {

std::optional<int> parseColumnLetters(QStringView letters)
{
    if (letters.isEmpty() || letters.size() > 3)
        return std::nullopt;
    int column = 0;
    for (QChar c : letters) {
        const char16_t upper = c.toUpper().unicode();
        if (upper < u'A' || upper > u'Z')
            return std::nullopt;
        column = column * 26 + (upper - u'A' + 1);
    }
    return column <= kMaxColumns ? std::optional<int>(column) : std::nullopt;
}

std::optional<CellPosition> parseCellReference(QStringView text)
{
    qsizetype digits = 0;
    while (digits < text.size() && !text[digits].isDigit())
        ++digits;
    const std::optional<int> column = parseColumnLetters(text.left(digits));
    const QStringView rowText = text.mid(digits);
    if (!column || rowText.isEmpty() || rowText.size() > 7 || rowText[0] == u'0')
        return std::nullopt;
    int row = 0;
    for (QChar c : rowText) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        row = row * 10 + (c.unicode() - u'0');
    }
    if (row > kMaxRows)
        return std::nullopt;
    return CellPosition{row, *column};
}

namespace {

// Column letters and the digits of a positive row, written back to front
// into the end of a buffer; returns where they begin. A save makes one for every edited cell.
char* putReference(char* end, int row, int column)
{
    char* at = end;
    for (; row > 0; row /= 10)
        *--at = static_cast<char>('0' + row % 10);
    for (int letters = 0; column > 0 && letters < 7; column = (column - 1) / 26, ++letters)
        *--at = static_cast<char>('A' + (column - 1) % 26);
    return at;
}

constexpr int kLongestReference = 20;  // seven letters and ten digits at most, whatever the numbers

}  // namespace

QByteArray columnLetters(int column)
{
    char buffer[kLongestReference];
    const char* begin = putReference(buffer + sizeof buffer, 0, column);
    return QByteArray(begin, buffer + sizeof buffer - begin);
}

QByteArray cellReference(int row, int column)
{
    if (row <= 0)
        return columnLetters(column) + QByteArray::number(row);  // only a damaged file's row numbers
    char buffer[kLongestReference];
    const char* begin = putReference(buffer + sizeof buffer, row, column);
    return QByteArray(begin, buffer + sizeof buffer - begin);
}

std::optional<CellRange> parseRange(QStringView text)
{
    const qsizetype colon = text.indexOf(u':');
    const auto first = parseCellReference(colon < 0 ? text : text.left(colon));
    const auto last = colon < 0 ? first : parseCellReference(text.mid(colon + 1));
    if (!first || !last)
        return std::nullopt;
    return CellRange{*first, *last};
}

}  // namespace nupera::xlsx
