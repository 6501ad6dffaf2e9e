/*
 * Computes the message window's geometry from the label size, the button set and the screen size,
 * without touching a widget. layoutMessage puts the label at its margin, has arrangeButtons line
 * up the row beneath it and sizes the window round both. Only then can it centre the buttons of
 * sets 0 and 4, whose places depend on the window's width. keepOnScreen is a separate last step on
 * the finished layout.
 */
#include "gui/widgets/message_layout.h"

#include <cmath>

namespace nupera::ui {
namespace {

constexpr double kGap = 200;
// Half a button: a single button, or the first of two, stands centred on its mark.
constexpr double kHalfButton = 610;
// The second of two buttons stands a little right of its mark.
constexpr double kSecondButtonOffset = 350;
constexpr double kBottomMargin = 500;

// The start of a span of this length that lies within [low, high) where it can.
double keptWithin(double start, double length, double low, double high)
{
    if (start + length > high)
        start = high - length;
    // The low edge wins when the span does not fit: a length of 5000 in [0, 4000) gives −1000
    // first, then 0, so the window's top-left corner stays in view.
    return start < low ? low : start;
}

int roundedTwips(double twips) { return static_cast<int>(std::nearbyint(twips)); }

}  // namespace

std::optional<ButtonSetTexts> buttonSetTexts(int buttonSet)
{
    switch (buttonSet) {
    case 0:
        return ButtonSetTexts{QStringLiteral("了解"), {}, {}};
    case 1:
        return ButtonSetTexts{QStringLiteral("OK"), QStringLiteral("Cancel"), {}};
    case 2:
        return ButtonSetTexts{QStringLiteral("中止"), QStringLiteral("再試行"), QStringLiteral("無視")};
    case 3:
        return ButtonSetTexts{QStringLiteral("はい"), QStringLiteral("いいえ"), QStringLiteral("キャンセル")};
    case 4:
        return ButtonSetTexts{QStringLiteral("了解"), QStringLiteral("取消"), {}};
    case 5:
        return ButtonSetTexts{QStringLiteral("再試行"), QStringLiteral("キャンセル"), {}};
    default:
        return std::nullopt;
    }
}

// Only left and top are changed; width 1215 and height 375 stay as designed. Three buttons
// therefore span 200 to 1415, 1615 to 2830 and 3030 to 4245, and the last figure is the right edge
// returned.
ButtonArrangement arrangeButtons(int top, const ButtonSetTexts& texts)
{
    ButtonArrangement arrangement;
    auto& buttons = arrangement.buttons;
    const double rowTop = top + kGap;

    buttons[0].top = rowTop;
    buttons[0].left = kGap;
    double right = buttons[0].right();

    if (!texts.second.isEmpty()) {
        buttons[1].top = rowTop;
        buttons[1].left = buttons[0].right() + kGap;
        right = buttons[1].right();
    } else {
        // A hidden button keeps its design rectangle and adds nothing to the right edge.
        arrangement.shown[1] = false;
    }
    if (!texts.third.isEmpty()) {
        buttons[2].top = rowTop;
        buttons[2].left = buttons[1].right() + kGap;
        right = buttons[2].right();
    } else {
        arrangement.shown[2] = false;
    }
    arrangement.rightEdge = roundedTwips(right);
    return arrangement;
}

MessageLayout layoutMessage(QSizeF labelSize, int buttonSet, QSizeF screen)
{
    MessageLayout layout;
    layout.label = {message_design::kLabelLeft, message_design::kLabelTop, labelSize.width(), labelSize.height()};

    // An unknown code skips this: the three buttons keep their design places and the row's right
    // edge stays 0, so the label alone sets the width.
    if (const auto texts = buttonSetTexts(buttonSet)) {
        const ButtonArrangement arrangement = arrangeButtons(roundedTwips(layout.label.bottom()), *texts);
        layout.buttons = arrangement.buttons;
        layout.shown = arrangement.shown;
        layout.buttonRowRight = arrangement.rightEdge;
    }

    const double labelLeft = layout.label.left;
    // With two buttons the row ends at 2830. A label 3000 wide ends at 3200 and gives 400 + 3000 =
    // 3400; one 1000 wide ends at 1200, so the row gives 400 + 2830 = 3230.
    const double wide = layout.label.right() > layout.buttonRowRight ? 2 * labelLeft + layout.label.width
                                                                     : 2 * labelLeft + layout.buttonRowRight;
    layout.windowWidth = roundedTwips(wide);
    layout.windowHeight = layout.buttons[0].bottom() + kBottomMargin;
    // Centred for the design size, which the window had until now: a message
    // window of another size stands off centre.
    layout.windowLeft = (screen.width() - message_design::kOuterWidth) / 2;
    layout.windowTop = (screen.height() - message_design::kOuterHeight) / 2;

    if (buttonSet == 0) {
        layout.buttons[0].left = layout.windowWidth / 2 - kHalfButton;
        layout.rounded[0] = true;
    } else if (buttonSet == 4) {
        // For a window 3600 wide the buttons start at 1200 − 610 = 590 and 2400 − 350 = 2050.
        layout.buttons[0].left = layout.windowWidth / 3 - kHalfButton;
        layout.buttons[1].left = (layout.windowWidth / 3) * 2 - kSecondButtonOffset;
        layout.rounded[0] = true;
        layout.rounded[1] = true;
    }
    return layout;
}

void keepOnScreen(MessageLayout& layout, const TwipsRect& available)
{
    layout.windowLeft = keptWithin(layout.windowLeft, layout.windowWidth, available.left, available.right());
    layout.windowTop = keptWithin(layout.windowTop, layout.windowHeight, available.top, available.bottom());
}

}  // namespace nupera::ui
