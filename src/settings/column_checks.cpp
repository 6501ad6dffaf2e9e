/*
 * Checks the text of a column box by turning it into a number and comparing that with its limits.
 * The two output columns share one routine and differ only in their messages.
 */
#include "settings/column_checks.h"

#include "settings/column_text.h"

#include <algorithm>
#include <cmath>

namespace nupera {
namespace {

constexpr int kLastScrollPosition = 255;

ColumnCheckResult failed(const QString& message, const QString& correctedText)
{
    return ColumnCheckResult{ColumnCheckFailure{message, correctedText}, std::nullopt};
}

ColumnCheckResult checkOutputColumn(const QString& text, const QString& notANumber, const QString& outOfRange)
{
    // An empty box passes with neither a failure nor a scroll position.
    if (text.isEmpty())
        return {};
    const std::optional<double> value = numericValue(text);
    if (!value)
        return failed(notANumber, QString());
    // Both limits are exclusive: 0 and 256 fail, while 255.9 passes, rounds to 256 and is brought
    // back to 255. In the default rounding mode halves go to the even number, so 2.5 gives 2.
    if (*value > 0 && *value < 256) {
        // A value up to 0.5 or from 255.5 rounds outside the scroll bar; it stays in reach.
        const int position = std::clamp(int(std::nearbyint(*value)), 1, kLastScrollPosition);
        return ColumnCheckResult{std::nullopt, position};
    }
    // The box is handed back empty, which passes the next check.
    return failed(outOfRange, QString());
}

}  // namespace

ColumnCheckResult 対象住所列チェック(const QString& text, int sheetColumnCount)
{
    const std::optional<double> value = numericValue(text);
    if (!value)
        return failed(QStringLiteral("対象の住所が記述されている列を数字で指定して下さい"), QStringLiteral("1"));
    // A sheet of 10 columns accepts 10 and refuses 11.
    if (*value > sheetColumnCount)
        return failed(QStringLiteral("対象ファイルの列数を超える列を設定しようとしています。") + QStringLiteral("\r\r") +
                          QStringLiteral("対象の住所が記述されている列を指定して下さい"),
                      QStringLiteral("1"));
    return {};
}

ColumnCheckResult 変換後住所列チェック(const QString& text)
{
    return checkOutputColumn(text, QStringLiteral("住所を出力する列を数字で指定して下さい"),
                             QStringLiteral("住所を出力する列を数字(255列以内)で指定して下さい"));
}

ColumnCheckResult 郵便番号列チェック(const QString& text)
{
    return checkOutputColumn(text, QStringLiteral("郵便番号を出力する列を数字で指定して下さい"),
                             QStringLiteral("郵便番号を出力する列を数字(255列以内)で指定して下さい"));
}

}  // namespace nupera
