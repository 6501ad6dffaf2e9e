#pragma once

// The question the run command asks before a run: the sheet's size, then
// what the run is going to do with the chosen columns. Lines end in CR LF.

#include "engine/conversion_settings.h"

#include <QString>

namespace nupera {

// The column letters of a column text, from its nearest integer; empty for
// an empty text. The text has passed the column checks.
QString columnLettersOf(const QString& columnText);

// choices holds the panel's texts and options as they stand (the workbook
// and the sheet are not used); sheetRows and sheetColumns exclude the grid's
// heading row and column.
QString runConfirmation(const 変換設定& choices, int sheetRows, int sheetColumns);

}  // namespace nupera
