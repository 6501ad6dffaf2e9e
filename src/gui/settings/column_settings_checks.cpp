// The panel's three column checks: the rules are the settings core's; here
// the message is shown and the box and its scroll bar corrected.

#include "gui/settings/column_settings_panel.h"

#include "base/program_title.h"
#include "engine/column_checks.h"
#include "gui/widgets/message_box.h"

namespace nupera::ui {
namespace {

// Shows the failure, puts the scroll bar back to 1 and the box to its
// corrected text; true when there was a failure.
bool reportFailure(const ColumnCheckResult& result, QLineEdit& box, QScrollBar& bar)
{
    if (!result.failure)
        return false;
    gfnMsgBox(result.failure->message, button_set::kNotice, programTitle());
    bar.setValue(1);
    box.setText(result.failure->correctedText);
    return true;
}

// A passing output column moves its scroll bar to the value's column (the
// coupling then rewrites the box, unless the bar stood there already); what
// the box holds then must still name that column for the run.
bool checkOutputColumn(QLineEdit& box, QScrollBar& bar, ColumnCheckResult (*check)(const QString&),
                       ColumnCheckResult (*runColumnCheck)(const QString&))
{
    const ColumnCheckResult result = check(box.text());
    if (reportFailure(result, box, bar))
        return true;
    if (result.scrollPosition)
        bar.setValue(*result.scrollPosition);
    return reportFailure(runColumnCheck(box.text()), box, bar);
}

}  // namespace

bool ColumnSettingsPanel::対象住所列チェック(int sheetColumnCount)
{
    if (reportFailure(nupera::対象住所列チェック(Text1->text(), sheetColumnCount), *Text1, *HScroll1))
        return true;
    return reportFailure(nupera::対象住所列番号チェック(Text1->text()), *Text1, *HScroll1);
}

bool ColumnSettingsPanel::変換後住所列チェック()
{
    return checkOutputColumn(*Text2, *HScroll2, nupera::変換後住所列チェック, nupera::変換後住所列番号チェック);
}

bool ColumnSettingsPanel::郵便番号列チェック()
{
    return checkOutputColumn(*Text3, *HScroll3, nupera::郵便番号列チェック, nupera::郵便番号列番号チェック);
}

}  // namespace nupera::ui
