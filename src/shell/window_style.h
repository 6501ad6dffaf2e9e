#pragma once

// Looks the program's windows share: the design font with its metric twin
// where it is not installed, a background colour, a title bar without buttons.

#include <QColor>
#include <QFont>
#include <QWidget>

namespace nupera::ui {

// "ＭＳ Ｐゴシック", or IPAPGothic (the same widths) where it is missing.
QFont msPGothicFont(double pointSize, bool bold);

void setBackgroundColour(QWidget& widget, const QColor& colour);

// The text colour of a label or a text box.
void setTextColour(QWidget& widget, const QColor& colour);

// A window whose title bar has no window menu, close, minimise or maximise box.
void setTitleBarOnly(QWidget& window);

}  // namespace nupera::ui
