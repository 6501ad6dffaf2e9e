/*
 * Turns a typed column into a bounded number, and builds the message for one that is refused. The
 * first character alone picks the reading: an ASCII digit sends the whole text to the number
 * parser, anything else sends it to the letter reader. Both answer nullopt instead of throwing, so
 * the caller decides how to report it.
 */
#include "cli/column_argument.h"

namespace nupera::cli {
namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

int letterValue(QChar c)
{
    const char16_t upper = c.toUpper().unicode();
    return upper >= u'A' && upper <= u'Z' ? upper - u'A' + 1 : 0;
}

std::optional<int> columnFromLetters(const QString& letters, int lastColumn)
{
    // Three letters reach XFD = 16,384, the last column of an .xlsx sheet.
    if (letters.isEmpty() || letters.size() > 3)
        return std::nullopt;
    int number = 0;
    for (const QChar c : letters) {
        const int value = letterValue(c);
        if (value == 0)
            return std::nullopt;
        // The letters are digits 1 to 26 with no zero: "IU" gives 9, then 9 * 26 + 21 = 255.
        number = number * 26 + value;
    }
    if (number > lastColumn)
        return std::nullopt;
    return number;
}

QString lettersOf(int column)
{
    QString letters;
    // Taking one off first makes up for the missing zero: 255 gives 254 % 26 = 20, "U", then 254 /
    // 26 = 9, which gives "I".
    for (; column > 0; column = (column - 1) / 26)
        letters.prepend(QChar(u'A' + (column - 1) % 26));
    return letters;
}

}  // namespace

std::optional<int> parseBoundedNumber(const QString& text, int minimum, int maximum)
{
    if (text.isEmpty())
        return std::nullopt;
    long long value = 0;
    for (const QChar c : text) {
        if (!isAsciiDigit(c))
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        // Stops before a long run of digits could overflow.
        if (value > maximum)
            return std::nullopt;
    }
    if (value < minimum)
        return std::nullopt;
    return static_cast<int>(value);
}

std::optional<int> parseColumnArgument(const QString& text, int lastColumn)
{
    // Text such as "1A" is therefore refused as a number and never tried as letters.
    if (!text.isEmpty() && isAsciiDigit(text.front()))
        return parseBoundedNumber(text, 1, lastColumn);
    return columnFromLetters(text, lastColumn);
}

QString columnArgumentProblem(const QString& what, const QString& text, int lastColumn)
{
    return QStringLiteral("%1「%2」は 1 … %3 の番号か A … %4 の英字で指定して下さい。")
        .arg(what, text)
        .arg(lastColumn)
        .arg(lettersOf(lastColumn));
}

}  // namespace nupera::cli
