#pragma once

// Rounded corners for a window or a control: its shape is cut down to a
// rounded rectangle of its current size, with corner ellipses a × b pixels.
// The shape is not recomputed when the widget is resized later.

#include <QRegion>
#include <QSize>
#include <QWidget>

namespace nupera::ui {

// The rounded rectangle 0, 0, width, height with corner ellipses a × b, as
// the platform's rounded-rectangle region makes it: an ellipse larger than
// the rectangle is reduced to the rectangle's size.
QRegion roundRectRegion(int width, int height, int ellipseWidth, int ellipseHeight);

void gfnRoundWindow(QWidget& target, int ellipseWidth, int ellipseHeight);

// The ellipse a widget was last rounded with; an invalid size if never.
QSize roundingEllipseOf(const QWidget& widget);

}  // namespace nupera::ui
