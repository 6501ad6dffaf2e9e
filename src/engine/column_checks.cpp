/*
 * Checks the texts of the column boxes in two stages. The first judges the numeric value and its
 * range and, for an output column, gives the scroll bar position; the second compares the column
 * the run would read from the text with the rounded value. A result with neither member set is a
 * pass that moves no scroll bar.
 */
#include "engine/column_checks.h"

#include "engine/column_text.h"

#include <cmath>

namespace nupera {
namespace {

constexpr int kLastScrollPosition = 255;

const QString kAddressNotANumber = QStringLiteral("対象の住所が記述されている列を数字で指定して下さい");
const QString kOutputNotANumber = QStringLiteral("住所を出力する列を数字で指定して下さい");
const QString kOutputOutOfRange = QStringLiteral("住所を出力する列を数字(255列以内)で指定して下さい");
const QString kPostalNotANumber = QStringLiteral("郵便番号を出力する列を数字で指定して下さい");
const QString kPostalOutOfRange = QStringLiteral("郵便番号を出力する列を数字(255列以内)で指定して下さい");

ColumnCheckResult failed(const QString& message, const QString& correctedText)
{
    return ColumnCheckResult{ColumnCheckFailure{message, correctedText}, std::nullopt};
}

// An output column is optional, so an empty text passes, and a failure empties the box; the
// address column gets "1" back instead.
ColumnCheckResult checkOutputColumn(const QString& text, const QString& notANumber, const QString& outOfRange)
{
    if (text.isEmpty())
        return {};
    const std::optional<double> value = numericValue(text);
    if (!value)
        return failed(notANumber, QString());
    if (*value > 0 && *value < 256) {
        // A value up to 0.5 or from 255.5 is in range but rounds to 0 or 256,
        // a position the scroll bar does not have and a column the run cannot use.
        const int position = int(std::nearbyint(*value));
        // In the default rounding mode nearbyint takes a half to the even neighbour: 2.5 gives 2,
        // 3.5 gives 4, and 255.5 gives 256, which falls through to the range message.
        if (position >= 1 && position <= kLastScrollPosition)
            return ColumnCheckResult{std::nullopt, position};
    }
    return failed(outOfRange, QString());
}

// For 2.6 the run would read 2 while 3 is shown, so it fails; for 2.4 both are 2.
bool runTakesTheShownColumn(const QString& text)
{
    const std::optional<double> value = numericValue(text);
    const std::optional<int> runColumn = leadingColumnNumber(text);
    return value && runColumn && *runColumn == std::nearbyint(*value);
}

ColumnCheckResult checkRunColumn(const QString& text, const QString& message, const QString& correctedText)
{
    if (runTakesTheShownColumn(text))
        return {};
    return failed(message, correctedText);
}

}  // namespace

ColumnCheckResult 対象住所列チェック(const QString& text, int sheetColumnCount)
{
    const std::optional<double> value = numericValue(text);
    if (!value)
        return failed(kAddressNotANumber, QStringLiteral("1"));
    // There is no lower bound here, so 0 passes and is left to 対象住所列番号チェック. The value is compared
    // unrounded: 10.4 fails on a sheet of 10 columns.
    if (*value > sheetColumnCount)
        return failed(QStringLiteral("対象ファイルの列数を超える列を設定しようとしています。") +
                          QStringLiteral("\r\r") + QStringLiteral("対象の住所が記述されている列を指定して下さい"),
                      QStringLiteral("1"));
    return {};
}

ColumnCheckResult 変換後住所列チェック(const QString& text)
{
    return checkOutputColumn(text, kOutputNotANumber, kOutputOutOfRange);
}

ColumnCheckResult 郵便番号列チェック(const QString& text)
{
    return checkOutputColumn(text, kPostalNotANumber, kPostalOutOfRange);
}

ColumnCheckResult 対象住所列番号チェック(const QString& text)
{
    return checkRunColumn(text, kAddressNotANumber, QStringLiteral("1"));
}

ColumnCheckResult 変換後住所列番号チェック(const QString& text)
{
    // Empty is settled before checkRunColumn, which the address column shares and which makes no
    // exception for it.
    return text.isEmpty() ? ColumnCheckResult{} : checkRunColumn(text, kOutputNotANumber, QString());
}

ColumnCheckResult 郵便番号列番号チェック(const QString& text)
{
    return text.isEmpty() ? ColumnCheckResult{} : checkRunColumn(text, kPostalNotANumber, QString());
}

}  // namespace nupera
