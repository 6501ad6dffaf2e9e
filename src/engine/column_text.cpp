/*
 * Reads column texts in two ways: numericValue takes the whole text for roundToColumnNumber to
 * round, while leadingColumnNumber stops at the first non-digit, so 2.6 gives 3 one way and 2 the
 * other.
 */
#include "engine/column_text.h"

#include "base/error.h"

#include <QLocale>

#include <cmath>

namespace nupera {
namespace {

// XFD, the last column of an .xlsx sheet; a workbook refuses a column its
// own format does not have.
constexpr int kLastSheetColumn = 16384;

Error columnInvalid(const QString& text)
{
    return Error(ErrorCode::ColumnInvalid, QStringLiteral("列の設定「%1」は使える列番号ではありません。").arg(text));
}

}  // namespace

std::optional<double> numericValue(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    double value = QLocale::system().toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

int roundToColumnNumber(double value)
{
    const double rounded = std::nearbyint(value);  // the default mode rounds halves to even
    // The test comes before the cast, which is undefined for values outside int; its negated form
    // also catches NaN.
    if (!(rounded >= -32768.0 && rounded <= 32767.0))
        throw Error(ErrorCode::ColumnInvalid, QStringLiteral("列番号 %1 は扱える範囲を超えています。").arg(value));
    return int(rounded);
}

std::optional<int> leadingColumnNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    qsizetype digits = 0;
    // Six digits are enough to exceed the limit and cannot overflow toInt: 1638400 is cut to
    // 163840 and refused. Leading zeros count too, so 0000005 reads as 0.
    while (digits < trimmed.size() && digits < 6 && trimmed.at(digits).isDigit() && trimmed.at(digits).unicode() < 0x80)
        ++digits;
    if (digits == 0)
        return std::nullopt;
    const int number = trimmed.left(digits).toInt();
    if (number < 1 || number > kLastSheetColumn)
        return std::nullopt;
    return number;
}

int columnNumberOf(const QString& text)
{
    const std::optional<int> number = leadingColumnNumber(text);
    if (!number)
        throw columnInvalid(text);
    return *number;
}

}  // namespace nupera
