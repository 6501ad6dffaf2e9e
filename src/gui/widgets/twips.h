#pragma once

// Window lengths are designed in twips; the screen works in pixels, at 15
// twips a pixel (96 dots per inch).

#include <QRect>
#include <QWidget>

#include <cmath>

namespace nupera::ui {

inline constexpr int kTwipsPerPixel = 15;

// Pixels of a length in twips, the nearest integer with halves to the even
// neighbour, as the window toolkit rounds.
inline int pixels(double twips) { return static_cast<int>(std::nearbyint(twips / kTwipsPerPixel)); }

inline int twips(int pixels) { return pixels * kTwipsPerPixel; }

inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(pixels(left), pixels(top), pixels(width), pixels(height));
}

// Places a child at its design position.
inline void placeAt(QWidget& widget, int left, int top, int width, int height)
{
    widget.setGeometry(twipsRect(left, top, width, height));
}

}  // namespace nupera::ui
