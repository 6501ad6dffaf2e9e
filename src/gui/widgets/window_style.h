#pragma once

// Looks the program's windows share: the design font with its metric twin
// where it is not installed, a background colour, a title bar without buttons.

#include <QColor>
#include <QFont>
#include <QWidget>

namespace nupera::ui {

namespace window_color {
// The main window's background, which the small windows share.
inline const QColor kLightViolet{192, 192, 255};
inline const QColor kLightYellow{255, 255, 128};
inline const QColor kBlue{0, 0, 255};
}  // namespace window_color

// "ＭＳ Ｐゴシック", or IPAPGothic (the same widths) where it is missing.
QFont msPGothicFont(double pointSize, bool bold);

// The font of the windows' captions, labels, boxes and lists: the design
// font at the size the twips layout was drawn for.
QFont programFont();

void setBackgroundColor(QWidget& widget, const QColor& color);

// The background of a text box or a list.
void setBoxColor(QWidget& widget, const QColor& color);

// The text colour of a label or a text box.
void setTextColor(QWidget& widget, const QColor& color);

// Takes the close box (and the close command) off a window's title bar, or
// gives it back; a window that has its close box is left as it is.
void setCloseButtonEnabled(QWidget& window, bool enabled);

}  // namespace nupera::ui
