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

// A place on a window as it was designed, in twips; fractions arise where a
// design is scaled.
struct TwipsRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    double right() const { return left + width; }
    double bottom() const { return top + height; }
    bool operator==(const TwipsRect&) const = default;
};

inline QRect pixelRect(const TwipsRect& rect)
{
    return QRect(pixels(rect.left), pixels(rect.top), pixels(rect.width), pixels(rect.height));
}

inline TwipsRect twipsRect(const QRect& pixelRect)
{
    return TwipsRect{double(twips(pixelRect.left())), double(twips(pixelRect.top())), double(twips(pixelRect.width())),
                     double(twips(pixelRect.height()))};
}

// Places a child at its design position.
inline void placeAt(QWidget& widget, const TwipsRect& rect) { widget.setGeometry(pixelRect(rect)); }

inline void placeAt(QWidget& widget, int left, int top, int width, int height)
{
    placeAt(widget, TwipsRect{double(left), double(top), double(width), double(height)});
}

}  // namespace nupera::ui
