#pragma once

// The three checks of the column boxes before a run. Each returns what the
// panel has to do: nothing on a pass, otherwise the message to show and the
// text the box gets back.

#include <QString>

#include <optional>

namespace nupera {

struct ColumnCheckFailure {
    QString message;
    QString correctedText;  // the box's text after the message; its scroll bar goes to 1
};

struct ColumnCheckResult {
    std::optional<ColumnCheckFailure> failure;
    // On a pass of an output column: the scroll bar position the value rounds to.
    std::optional<int> scrollPosition;
};

// The address column: a number no greater than the sheet's column count.
ColumnCheckResult 対象住所列チェック(const QString& text, int sheetColumnCount);
// The converted-address column: empty, or a number above 0 and below 256.
ColumnCheckResult 変換後住所列チェック(const QString& text);
// The postal-code column: as the converted-address column.
ColumnCheckResult 郵便番号列チェック(const QString& text);

// After a pass (and the scroll bar's move it asks for): the run takes the
// text's leading number as its column, and that has to be the column the
// confirmation shows, the nearest integer. 0, negatives, 0.7, +5, 1e1 or a
// 2.6 left beside a scroll bar already at 3 pass the checks above but would
// send the run to no column or to another one; they fail with the check's
// first message. An empty output column names none and passes.
ColumnCheckResult 対象住所列番号チェック(const QString& text);
ColumnCheckResult 変換後住所列番号チェック(const QString& text);
ColumnCheckResult 郵便番号列番号チェック(const QString& text);

}  // namespace nupera
