#pragma once

// The program's own message window: every notice and question goes through
// gfnMsgBox. Set 0 shows "了解" alone; set 4 shows "了解" and "取消".

#include <QString>

namespace nupera::ui {

namespace button_set {
inline constexpr int kNotice = 0;
inline constexpr int kQuestion = 4;
}  // namespace button_set

// Shows the message modally and returns 1 when "了解" (the first button) was
// pressed and 2 for any other button, or for a window closed without a press.
int gfnMsgBox(const QString& message, int buttonSet, const QString& title);

}  // namespace nupera::ui
