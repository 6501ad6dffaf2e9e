#pragma once

// The message window's layout, worked out in twips before anything is placed:
// the label under its top-left margin, the buttons of the button set in a row
// under the label, the window as wide as the wider of the two and as high as
// the buttons need. Pixels come in only when the window places its controls.

#include "gui/widgets/twips.h"

#include <QSizeF>
#include <QString>

#include <array>
#include <optional>

namespace nupera::ui {

namespace message_design {
// Client area 4680 × 3195 in a sizable frame with a title bar: the window's
// outer design size is 4800 × 3600.
inline constexpr double kClientWidth = 4680;
inline constexpr double kClientHeight = 3195;
inline constexpr double kFrameWidth = 120;
inline constexpr double kFrameHeight = 405;
inline constexpr double kOuterWidth = kClientWidth + kFrameWidth;
inline constexpr double kOuterHeight = kClientHeight + kFrameHeight;

inline constexpr TwipsRect kLabel{360, 120, 3855, 855};
inline constexpr std::array<TwipsRect, 3> kButtons{{
    {360, 2520, 1215, 375},
    {1680, 2520, 1215, 375},
    {3000, 2520, 1215, 375},
}};
// Where the label is moved before it takes the message.
inline constexpr double kLabelLeft = 200;
inline constexpr double kLabelTop = 200;
}  // namespace message_design

// The three texts a button-set code names; a second or third button is shown
// exactly when its text is not empty. Codes 0 … 5 have texts, others none.
struct ButtonSetTexts {
    QString first;
    QString second;
    QString third;
};
std::optional<ButtonSetTexts> buttonSetTexts(int buttonSet);

struct ButtonArrangement {
    std::array<TwipsRect, 3> buttons = message_design::kButtons;
    std::array<bool, 3> shown{true, true, true};
    // The right edge of the last button placed.
    int rightEdge = 0;
};

// The buttons in a row 200 under top, from left 200 with 200 between them.
ButtonArrangement arrangeButtons(int top, const ButtonSetTexts& texts);

struct MessageLayout {
    TwipsRect label;
    std::array<TwipsRect, 3> buttons = message_design::kButtons;
    std::array<bool, 3> shown{true, true, true};
    std::array<bool, 3> rounded{false, false, false};
    // R: the right edge of the button row, 0 when nothing was arranged.
    int buttonRowRight = 0;
    // The window's outer geometry: left and top as centred for the design
    // size, width and height as the message needs.
    double windowLeft = 0;
    double windowTop = 0;
    double windowWidth = 0;
    double windowHeight = 0;

    double clientWidth() const { return windowWidth - message_design::kFrameWidth; }
    double clientHeight() const { return windowHeight - message_design::kFrameHeight; }
};

// labelSize: the auto-sized label, exactly as wide as the message's longest
// line and as high as its lines. screen: the screen's size in twips.
MessageLayout layoutMessage(QSizeF labelSize, int buttonSet, QSizeF screen);

// Moves a window that would reach past the screen's available area (in
// twips) back onto it, as far as its size allows; a window that lies on it
// stays where the layout put it.
void keepOnScreen(MessageLayout& layout, const TwipsRect& available);

}  // namespace nupera::ui
