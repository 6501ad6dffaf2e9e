#pragma once

// The panel's controls as the design draws them: blue captions on the
// window's own colour, the column boxes in their colours, and scroll bars
// that write their position into their box.

#include "gui/widgets/window_style.h"

#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QString>
#include <QWidget>

namespace nupera::ui {

struct TwipsPlace {
    int left;
    int top;
    int width;
    int height;
};

inline const QColor kPanelBackground = window_colour::kLightViolet;
inline const QColor kCaptionBlue = window_colour::kBlue;
inline const QColor kAddressBoxColour = window_colour::kLightYellow;
inline const QColor kOutputBoxColour{255, 192, 192};

// Where the two options stand inside their frame.
inline constexpr TwipsPlace kUpperOption{240, 240, 2055, 375};
inline constexpr TwipsPlace kLowerOption{240, 600, 2055, 375};

QLabel* makeLabel(QWidget& parent, const QString& name, const QString& caption, TwipsPlace place);
QLineEdit* makeColumnBox(QWidget& parent, const QString& name, const QColor& colour, TwipsPlace place);
// Range 1 … 255, at 1. A new position is written into the box, as plain
// digits; a drag writes it when the thumb is let go, and setting the
// position the bar holds already writes nothing.
QScrollBar* makeColumnScrollBar(QWidget& parent, const QString& name, QLineEdit& box, TwipsPlace place);
QGroupBox* makeFrame(QWidget& parent, const QString& name, const QString& caption, TwipsPlace place);
QRadioButton* makeOption(QGroupBox& frame, const QString& name, const QString& caption, TwipsPlace place);

}  // namespace nupera::ui
