// The message window's layout arithmetic, in twips, for every kind of button
// set: where the buttons go, how wide and high the window becomes.

#include "gui/widgets/message_layout.h"

#include <gtest/gtest.h>

namespace nupera::ui {
namespace {

const QSizeF kDesignScreen(message_design::kOuterWidth, message_design::kOuterHeight);

struct LayoutCase {
    const char* name;
    QSizeF label;
    int buttonSet;
    std::array<bool, 3> shown;
    std::array<double, 3> lefts;  // of the shown buttons; others unchecked
    double buttonTop;
    int buttonRowRight;
    double width;
    double height;
    std::array<bool, 3> rounded;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class MessageLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MessageLayoutTest, PlacesButtonsAndSizesTheWindow)
{
    const LayoutCase& c = GetParam();
    const MessageLayout layout = layoutMessage(c.label, c.buttonSet, kDesignScreen);

    EXPECT_EQ(layout.label, (TwipsRect{200, 200, c.label.width(), c.label.height()}));
    EXPECT_EQ(layout.shown, c.shown);
    EXPECT_EQ(layout.rounded, c.rounded);
    EXPECT_EQ(layout.buttonRowRight, c.buttonRowRight);
    EXPECT_DOUBLE_EQ(layout.windowWidth, c.width);
    EXPECT_DOUBLE_EQ(layout.windowHeight, c.height);
    for (int index = 0; index < 3; ++index) {
        if (!c.shown[index])
            continue;
        SCOPED_TRACE(index);
        EXPECT_NEAR(layout.buttons[index].left, c.lefts[index], 0.005);
        EXPECT_DOUBLE_EQ(layout.buttons[index].top, c.buttonTop);
        EXPECT_DOUBLE_EQ(layout.buttons[index].width, 1215);
        EXPECT_DOUBLE_EQ(layout.buttons[index].height, 375);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ButtonSets, MessageLayoutTest,
    ::testing::Values(
        // The worked example: the button row (2830) is wider than the label's right edge (2200).
        LayoutCase{"question",
                   {2000, 180},
                   4,
                   {true, true, false},
                   {466.67, 1803.33, 0},
                   580,
                   2830,
                   3230,
                   1455,
                   {true, true, false}},
        // One button, centred on a window 400 wider than the label.
        LayoutCase{
            "notice", {2000, 180}, 0, {true, false, false}, {590, 0, 0}, 580, 1415, 2400, 1455, {true, false, false}},
        // Three lines (one of them empty) move the buttons down by every line.
        LayoutCase{"notice_of_three_lines",
                   {5000, 540},
                   0,
                   {true, false, false},
                   {2090, 0, 0},
                   940,
                   1415,
                   5400,
                   1815,
                   {true, false, false}},
        // A label narrower than the row: the window follows the row.
        LayoutCase{"question_short_label",
                   {300, 180},
                   4,
                   {true, true, false},
                   {466.67, 1803.33, 0},
                   580,
                   2830,
                   3230,
                   1455,
                   {true, true, false}},
        LayoutCase{"ok_cancel_row",
                   {300, 180},
                   1,
                   {true, true, false},
                   {200, 1615, 0},
                   580,
                   2830,
                   3230,
                   1455,
                   {false, false, false}},
        LayoutCase{"three_buttons",
                   {300, 180},
                   2,
                   {true, true, true},
                   {200, 1615, 3030},
                   580,
                   4245,
                   4645,
                   1455,
                   {false, false, false}},
        LayoutCase{"yes_no_cancel",
                   {300, 180},
                   3,
                   {true, true, true},
                   {200, 1615, 3030},
                   580,
                   4245,
                   4645,
                   1455,
                   {false, false, false}},
        LayoutCase{"retry_cancel",
                   {300, 180},
                   5,
                   {true, true, false},
                   {200, 1615, 0},
                   580,
                   2830,
                   3230,
                   1455,
                   {false, false, false}},
        // Unknown codes arrange nothing: the buttons keep their design places.
        LayoutCase{"unknown_code",
                   {2000, 180},
                   9,
                   {true, true, true},
                   {360, 1680, 3000},
                   2520,
                   0,
                   2400,
                   3395,
                   {false, false, false}},
        LayoutCase{"negative_code",
                   {2000, 180},
                   -1,
                   {true, true, true},
                   {360, 1680, 3000},
                   2520,
                   0,
                   2400,
                   3395,
                   {false, false, false}},
        // Halves of a twip go to the even neighbour.
        LayoutCase{"half_twip_to_even",
                   {2000.5, 180},
                   0,
                   {true, false, false},
                   {590, 0, 0},
                   580,
                   1415,
                   2400,
                   1455,
                   {true, false, false}},
        LayoutCase{"other_half_twip_to_even",
                   {2001.5, 180},
                   0,
                   {true, false, false},
                   {591, 0, 0},
                   580,
                   1415,
                   2402,
                   1455,
                   {true, false, false}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(MessageLayout, CentresOnlyForTheDesignSize)
{
    // The position is worked out from the design size, whatever size the message needs.
    const QSizeF screen(19200, 10800);
    const MessageLayout small = layoutMessage({2000, 180}, 4, screen);
    const MessageLayout wide = layoutMessage({12000, 1800}, 0, screen);
    for (const MessageLayout& layout : {small, wide}) {
        EXPECT_DOUBLE_EQ(layout.windowLeft, 7200);
        EXPECT_DOUBLE_EQ(layout.windowTop, 3600);
    }
}

TEST(MessageLayout, KeepsOnTheScreenOnlyWhatWouldLeaveIt)
{
    // A 1280 × 1024 pixel screen with a 30-pixel panel at the top.
    const QSizeF screen(19200, 15360);
    const TwipsRect available{0, 450, 19200, 14910};
    struct Case {
        const char* name;
        QSizeF label;
        double left;
        double top;
    };
    const Case cases[] = {
        // Centred for the design size and on the screen: where it was.
        {"fits", {2000, 180}, 7200, 5880},
        // Its right edge would pass the screen's: it ends there instead.
        {"wide", {18000, 180}, 19200 - 18400, 5880},
        // Wider than the screen even so: it starts at the left edge.
        {"wider than the screen", {20000, 180}, 0, 5880},
        // Taller than the space under its top: it moves up, not above the panel.
        {"tall", {2000, 12000}, 7200, 450 + 14910 - 13275},
        {"taller than the screen", {2000, 16000}, 7200, 450},
    };
    for (const Case& c : cases) {
        MessageLayout layout = layoutMessage(c.label, 0, screen);
        keepOnScreen(layout, available);
        EXPECT_DOUBLE_EQ(layout.windowLeft, c.left) << c.name;
        EXPECT_DOUBLE_EQ(layout.windowTop, c.top) << c.name;
    }
}

TEST(MessageLayout, ArrangesFromTheGivenTop)
{
    const ButtonArrangement row =
        arrangeButtons(1000, ButtonSetTexts{QStringLiteral("了解"), QStringLiteral("取消"), {}});
    EXPECT_DOUBLE_EQ(row.buttons[0].top, 1200);
    EXPECT_DOUBLE_EQ(row.buttons[1].top, 1200);
    EXPECT_EQ(row.shown, (std::array<bool, 3>{true, true, false}));
    EXPECT_EQ(row.rightEdge, 2830);
    // A hidden button keeps its design place.
    EXPECT_EQ(row.buttons[2], message_design::kButtons[2]);
}

}  // namespace
}  // namespace nupera::ui
