#pragma once

// The panel's controls as the design draws them: blue captions on the
// window's own colour, the column boxes in their colours, and scroll bars
// that write their position into their box.

#include "gui/widgets/twips.h"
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

inline const QColor kPanelBackground = window_color::kLightViolet;
inline const QColor kCaptionBlue = window_color::kBlue;
inline const QColor kAddressBoxColor = window_color::kLightYellow;
inline const QColor kOutputBoxColor{255, 192, 192};

// Where the two options stand inside their frame.
inline constexpr TwipsRect kUpperOption{240, 240, 2055, 375};
inline constexpr TwipsRect kLowerOption{240, 600, 2055, 375};

QLabel* makeLabel(QWidget& parent, const QString& name, const QString& caption, TwipsRect place);
QLineEdit* makeColumnBox(QWidget& parent, const QString& name, const QColor& color, TwipsRect place);
// Range 1 … 255, at 1. A new position is written into the box, as plain
// digits; a drag writes it when the thumb is let go, and setting the
// position the bar holds already writes nothing.
QScrollBar* makeColumnScrollBar(QWidget& parent, const QString& name, QLineEdit& box, TwipsRect place);
QGroupBox* makeFrame(QWidget& parent, const QString& name, const QString& caption, TwipsRect place);
QRadioButton* makeOption(QGroupBox& frame, const QString& name, const QString& caption, TwipsRect place);

}  // namespace nupera::ui
