/*
 * Converts the numbers inside Japanese town names between narrow digits, wide digits and kanji.
 * The two parsers return nothing for text they cannot read in full, and the rewriters for digits
 * and kanji build on that: each collects a run of numeral characters, converts it only when a unit
 * such as 丁目 or 条 follows directly, and otherwise copies the run as it stands.
 */
#include "refdb_build/numerals.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace nupera::refdb_build {
namespace {

// A character's index is its value, so the same string serves for reading and for writing digits.
const QString kDigits = QStringLiteral("〇一二三四五六七八九");

bool isKanjiNumeralChar(QChar c) { return kDigits.contains(c) || c == u'十' || c == u'百' || c == u'千'; }

int digitValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
        return c.unicode() - 0xFF10;
    return -1;
}

std::optional<int> parseDigits(const QString& text)
{
    // Six digits keep the sum below within int.
    if (text.isEmpty() || text.size() > 6)
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        const int digit = digitValue(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// 二十三, 百五, 千二百: each power at most once, in falling order.
std::optional<int> parseKanji(const QString& text)
{
    if (text.isEmpty() || text.size() > 8)
        return std::nullopt;
    int total = 0;
    int pending = -1;  // a digit waiting for its power
    int lastPower = 10000;
    for (const QChar c : text) {
        const qsizetype digit = kDigits.indexOf(c);
        if (digit >= 0) {
            if (pending >= 0)
                return std::nullopt;
            pending = int(digit);
            continue;
        }
        const int power = c == u'十' ? 10 : c == u'百' ? 100 : c == u'千' ? 1000 : 0;
        // A power not below the last one (十百) or a 〇 before a power is refused. In 二十三 the 2
        // waits, 十 turns it into 20, and the 3 still waiting is added after the loop.
        if (power == 0 || power >= lastPower || pending == 0)
            return std::nullopt;
        total += (pending < 0 ? 1 : pending) * power;
        pending = -1;
        lastPower = power;
    }
    // A final 〇 adds nothing, so 十〇 is 10, but 〇 alone leaves the total at 0 and is refused.
    if (pending > 0)
        total += pending;
    if (total == 0)
        return std::nullopt;
    return total;
}

}  // namespace

QString wideDigits(int number)
{
    QString result;
    for (const QChar c : QString::number(number))
        result.append(QChar(c.unicode() - u'0' + 0xFF10));
    return result;
}

QString kanjiNumeral(int number)
{
    QString result;
    const int powers[] = {1000, 100, 10};
    const QChar names[] = {u'千', u'百', u'十'};
    for (int i = 0; i < 3; ++i) {
        const int count = number / powers[i] % 10;
        // A count of one is not written: 1120 becomes 千百二十. Zero gives an empty string.
        if (count > 1)
            result.append(kDigits.at(count));
        if (count > 0)
            result.append(names[i]);
    }
    if (number % 10 > 0)
        result.append(kDigits.at(number % 10));
    return result;
}

std::optional<int> parseNumber(const QString& text)
{
    if (const auto digits = parseDigits(text))
        return digits;
    return parseKanji(text);
}

namespace {

const QStringList kUnits = {QStringLiteral("丁目"), QStringLiteral("条"), QStringLiteral("線"), QStringLiteral("号"),
                            QStringLiteral("区")};

bool startsWithUnit(const QString& text, qsizetype from)
{
    // At the end of the text nothing is left to match, so a closing number stays as written.
    return std::any_of(kUnits.begin(), kUnits.end(),
                       [&](const QString& unit) { return QStringView(text).mid(from).startsWith(unit); });
}

}  // namespace

QString withArabicNumerals(const QString& town)
{
    QString result;
    qsizetype i = 0;
    while (i < town.size()) {
        if (!isKanjiNumeralChar(town.at(i))) {
            result.append(town.at(i++));
            continue;
        }
        qsizetype end = i;
        while (end < town.size() && isKanjiNumeralChar(town.at(end)))
            ++end;
        const QString run = town.mid(i, end - i);
        // The run converts whole or not at all: 二三条 has two digits without a power between them
        // and is kept.
        const auto value = startsWithUnit(town, end) ? parseKanji(run) : std::nullopt;
        result.append(value ? wideDigits(*value) : run);
        i = end;
    }
    return result;
}

QString withKanjiNumerals(const QString& town)
{
    QString result;
    qsizetype i = 0;
    while (i < town.size()) {
        if (digitValue(town.at(i)) < 0) {
            result.append(town.at(i++));
            continue;
        }
        qsizetype end = i;
        while (end < town.size() && digitValue(town.at(end)) >= 0)
            ++end;
        const QString run = town.mid(i, end - i);
        const auto value = startsWithUnit(town, end) ? parseDigits(run) : std::nullopt;
        // kanjiNumeral has no sign above 千, so 12345 would come out as 二千三百四十五; such numbers and 0
        // keep their digits.
        result.append(value && *value > 0 && *value <= 9999 ? kanjiNumeral(*value) : run);
        i = end;
    }
    return result;
}

QString withoutJo(const QString& town)
{
    // The lookahead leaves the second direction unconsumed, so it can open the next match: 北１条西２条南
    // becomes 北１西２南. Kanji numbers do not match here.
    static const QRegularExpression kGrid(QStringLiteral("([北南東西][０-９]+)条(?=[北南東西])"));
    QString result = town;
    return result.replace(kGrid, QStringLiteral("\\1"));
}

}  // namespace nupera::refdb_build
