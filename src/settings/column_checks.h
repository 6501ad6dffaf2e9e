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

}  // namespace nupera
