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

QByteArray columnLetters(int column)
{
    char reversed[8];
    qsizetype count = 0;
    for (; column > 0 && count < qsizetype(sizeof reversed); column = (column - 1) / 26)
        reversed[count++] = static_cast<char>('A' + (column - 1) % 26);
    QByteArray letters(count, Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i)
        letters[i] = reversed[count - 1 - i];
    return letters;
}

QByteArray cellReference(int row, int column)
{
    // In one buffer: a save writes one for every edited cell.
    QByteArray reference = columnLetters(column);
    reference.reserve(reference.size() + 7);
    return reference.append(QByteArray::number(row));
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
