/*
 * Turns raw cell values into the text a user sees, whether numbers, date serials or error codes,
 * and checks a text's length before it is written. A date takes two steps: dateStyleOfFormat or
 * dateStyleOfBuiltinFormat tells from the number format whether a date, a time or both are shown,
 * and dateText then renders the serial in that style. A style with neither flag means the format
 * shows no date. The functions share no state.
 */
#include "formats/cell/cell_text.h"

#include "base/error.h"

#include <QDate>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace nupera::cell {

// Lets snprintf round to 15 significant digits in scientific form, then lays the digits out anew
// from the exponent. 1234.5 becomes 1.23450000000000e+03, so digits 12345 and exponent 3, and four
// digits stand before the point.
QString numberText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    // Negative zero compares equal to zero too, so it does not come out as -0.
    if (value == 0)
        return QStringLiteral("0");
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);  // d.dddddddddddddde±xx: 15 digits
    std::string text(buffer);
    // With the sign off, the first digit is at 0 and the fraction starts at 2, which the cuts
    // below rely on.
    const bool negative = text[0] == '-';
    if (negative)
        text.erase(0, 1);
    const size_t exponentAt = text.find('e');
    const int exponent = std::atoi(text.c_str() + exponentAt + 1);
    std::string digits = text.substr(0, 1) + text.substr(2, exponentAt - 2);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string result;
    // 1e15 is the first power of ten shown as 1E+15; 0.0001, with exponent -4, is still written
    // out.
    if (exponent >= 15 || exponent < -4) {
        result = digits.substr(0, 1);
        if (digits.size() > 1)
            result += "." + digits.substr(1);
        char exponentText[16];
        std::snprintf(exponentText, sizeof exponentText, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        result += exponentText;
    } else if (exponent >= 0) {
        const size_t integerDigits = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= integerDigits)
            result = digits + std::string(integerDigits - digits.size(), '0');
        else
            result = digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
    } else {
        // 0.00012 has exponent -4: three zeros after the point, then the digits 12.
        result = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    return QString::fromLatin1((negative ? "-" : "") + result);
}

namespace {

bool startsWithWord(const QString& code, qsizetype at, QLatin1String word)
{
    // mid() stops at the end of the code, so a word cut off there compares unequal.
    return code.mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// An elapsed-time section such as [h], [mm] or [ss].
bool isElapsedTime(const QString& inside)
{
    if (inside.isEmpty())
        return false;
    const QChar first = inside[0].toLower();
    if (first != u'h' && first != u'm' && first != u's')
        return false;
    for (QChar c : inside)
        if (c.toLower() != first)
            return false;
    return true;
}

}  // namespace

// Scans the code once, jumping over whatever is not a date or time letter. Each branch leaves i on
// the last character it used up, since the loop adds one more.
DateStyle dateStyleOfFormat(const QString& formatCode)
{
    bool dateToken = false;
    bool timeToken = false;
    bool monthOrMinute = false;
    for (qsizetype i = 0; i < formatCode.size(); ++i) {
        const QChar c = formatCode[i];
        if (c == u';')
            break;  // the first section tells the kind
        if (c == u'"') {
            const qsizetype close = formatCode.indexOf(u'"', i + 1);
            i = close < 0 ? formatCode.size() : close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // The character after these is a literal, a padding width or a fill, so the d in \d is
            // no day.
            ++i;
        } else if (c == u'[') {
            // Colours and locales in brackets are skipped whole, so the d in [Red] does not count.
            // Without a closing bracket the rest of the code is taken as the inside and the scan
            // ends.
            const qsizetype close = formatCode.indexOf(u']', i + 1);
            const QString inside = formatCode.mid(i + 1, close < 0 ? -1 : close - i - 1);
            timeToken = timeToken || isElapsedTime(inside);
            i = close < 0 ? formatCode.size() : close;
        } else if (startsWithWord(formatCode, i, QLatin1String("general"))) {
            // Skipped as a word, or its e would pass for the era year.
            i += 6;
        } else if (startsWithWord(formatCode, i, QLatin1String("am/pm"))) {
            timeToken = true;
            i += 4;
        } else if (startsWithWord(formatCode, i, QLatin1String("a/p"))) {
            timeToken = true;
            i += 2;
        } else {
            const QChar lower = c.toLower();
            if (lower == u'e' && i + 1 < formatCode.size() && (formatCode[i + 1] == u'+' || formatCode[i + 1] == u'-'))
                ++i;  // scientific notation, not the era year
            else if (lower == u'y' || lower == u'd' || lower == u'e' || lower == u'g')
                dateToken = true;
            else if (lower == u'h' || lower == u's')
                timeToken = true;
            else if (lower == u'm')
                monthOrMinute = true;
        }
    }
    DateStyle style;
    style.time = timeToken;
    // An m alone is ambiguous: in mm:ss the s makes it minutes, while in a code without time
    // letters it is a month.
    style.date = dateToken || (monthOrMinute && !timeToken);
    return style;
}

DateStyle dateStyleOfBuiltinFormat(int formatIndex)
{
    DateStyle style;
    if ((formatIndex >= 14 && formatIndex <= 17) || (formatIndex >= 27 && formatIndex <= 31) ||
        (formatIndex >= 34 && formatIndex <= 36) || (formatIndex >= 50 && formatIndex <= 58))
        style.date = true;
    else if ((formatIndex >= 18 && formatIndex <= 21) || formatIndex == 32 || formatIndex == 33 ||
             (formatIndex >= 45 && formatIndex <= 47))
        style.time = true;
    else if (formatIndex == 22)
        style.date = style.time = true;
    return style;
}

QString dateText(double serial, bool dates1904, DateStyle style)
{
    constexpr double kLastSerial = 2958466.0;  // 10000-01-01 in the 1900 system
    // The finite check comes first because converting NaN or infinity to an integer is undefined.
    if (!std::isfinite(serial) || serial < 0 || serial >= kLastSerial)
        return {};
    auto day = static_cast<qint64>(std::floor(serial));
    auto seconds = static_cast<qint64>(std::llround((serial - static_cast<double>(day)) * 86400.0));
    // Rounding to whole seconds can reach midnight: 1.999999 gives 86400 seconds, which becomes
    // day 2 at 00:00:00.
    if (seconds >= 86400) {
        ++day;
        seconds -= 86400;
    }
    QString datePart;
    if (dates1904) {
        datePart = QDate(1904, 1, 1).addDays(day).toString(QStringLiteral("yyyy/MM/dd"));
    } else if (day == 60) {
        datePart = QStringLiteral("1900/02/29");  // the 1900 system counts this day that never was
    } else {
        // The counted 29 February shifts the base by one day: serial 59 is 1900/02/28 and serial
        // 61 is 1900/03/01.
        const QDate base = day < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
        datePart = base.addDays(day).toString(QStringLiteral("yyyy/MM/dd"));
    }
    const QString timePart = QStringLiteral("%1:%2:%3")
                                 .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                                 .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (style.date && style.time)
        return datePart + u' ' + timePart;
    if (style.time)
        return timePart;
    return datePart;
}

QString errorText(uint8_t code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    default:
        return {};
    }
}

void requireCellTextFits(int row, int column, const QString& text)
{
    // Exactly 32767 units still pass; a character outside the basic plane counts as two.
    if (text.size() > kMaxCellTextLength)
        throw Error(
            ErrorCode::CellTextTooLong,
            QStringLiteral("%1 行 %2 列に書く文字列が長すぎます（%3 文字）。1 つのセルには 32767 文字までです。")
                .arg(row)
                .arg(column)
                .arg(text.size()));
}

}  // namespace nupera::cell
