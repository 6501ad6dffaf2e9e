// The message window as the user meets it: its caption, its label, the
// buttons of the set at their places, the focus, and the answer it gives.

#include "gui/support/message_answerer.h"
#include "gui/widgets/message_box.h"
#include "gui/widgets/message_window.h"
#include "gui/widgets/own_frame.h"
#include "gui/widgets/round_window.h"
#include "gui/widgets/twips.h"
#include "open_message.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QtTest>

using namespace nupera;
using namespace nupera::ui;
using nupera::test::MessageAnswerer;
using nupera::test::OpenMessage;

namespace {

// Opens real message boxes through gfnMsgBox and checks both the number it returns and the state
// of the window while it was open. The call returns only once the window has been answered, so
// each test first sets up an OpenMessage or a MessageAnswerer to do the answering. An OpenMessage
// callback copies what it needs out of the window and then presses a button or closes it; the
// comparisons follow after the call. Expected places are worked out in twips from the measured
// label and then turned into pixels, so they hold for whatever font is in use.
const QString kTitle = QStringLiteral("2008 ヌペラ北海道");

// The first three must stay first and in this order: give() uses their values 0, 1 and 2 as
// indexes into Command1.
enum class Answer { Press0, Press1, Press2, CloseWindow, Escape, Enter };

// Has to leave the window answered on every path, because gfnMsgBox in the calling test is still
// waiting for it.
void give(MessageWindow& window, Answer answer)
{
    switch (answer) {
    case Answer::Press0:
    case Answer::Press1:
    case Answer::Press2:
        window.Command1[static_cast<int>(answer)]->click();
        break;
    case Answer::CloseWindow:
        window.close();
        break;
    case Answer::Escape:
        QTest::keyClick(&window, Qt::Key_Escape);
        break;
    case Answer::Enter: {
        // Under a loaded window manager the window may not be active yet, and
        // then the application has no focus widget; the window still knows
        // which of its buttons holds the focus, and that one takes the key.
        QTest::qWaitForWindowActive(&window, 2000);
        QWidget* focused = window.focusWidget();
        if (focused == nullptr) {
            // QFAIL only records the failure and returns from this function. Without the close
            // before it, the message would stay open and the test would hang instead of failing.
            window.close();
            QFAIL("no button of the message window holds the focus");
        }
        QTest::keyClick(focused, Qt::Key_Return);
        break;
    }
    }
}

// A failed QVERIFY returns from this helper alone, so the callback still goes on to its click and
// the message is answered.
void saveScreenshot(QWidget& window, const QString& name) { QVERIFY(window.grab().save(test::screenshotPath(name))); }

// Plain copies of the window's state, since the window itself is gone by the time a test compares
// them.
struct Seen {
    QString caption;
    QRect label;
    std::array<QRect, 3> buttons;
    std::array<bool, 3> visible{};
    std::array<QSize, 3> ellipses;
    QSize client;
    QString focus;
    Qt::WindowFlags flags;
    QColor background;
    QFont labelFont;
};

// Must run before the answer is given: isVisible() is false for every button once the window is
// hidden.
Seen look(MessageWindow& window)
{
    Seen seen;
    seen.caption = window.windowTitle();
    seen.label = window.Label1->geometry();
    for (int index = 0; index < 3; ++index) {
        seen.buttons[index] = window.Command1[index]->geometry();
        seen.visible[index] = window.Command1[index]->isVisible();
        seen.ellipses[index] = roundingEllipseOf(*window.Command1[index]);
    }
    seen.client = clientSizeOf(window);
    seen.labelFont = window.Label1->font();
    // An empty name stands for no focus at all, so a comparison with a button's name fails cleanly
    // instead of reading through a null pointer.
    seen.focus = window.focusWidget() ? window.focusWidget()->objectName() : QString();
    seen.flags = window.windowFlags();
    seen.background = window.palette().color(QPalette::Window);
    return seen;
}

}  // namespace

class MessageWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void notice_oneCentredRoundedButtonUnderTheLabel();
    void question_buttonsAtOneAndTwoThirds();
    void multiLineMessage_labelAsWideAsTheLongestLine();
    void emptyTitle_captionIsTheExecutableName();
    void result_data();
    void result();
    void answererSeesTextCaptionAndButtons();
};

void MessageWindowTest::notice_oneCentredRoundedButtonUnderTheLabel()
{
    const QString message = QStringLiteral("対象シートを選択して下さい。シートが選ばれていません。");
    Seen seen;
    OpenMessage open([&](MessageWindow& window) {
        seen = look(window);
        saveScreenshot(window, QStringLiteral("message_notice"));
        window.Command1[0]->click();
    });
    QCOMPARE(gfnMsgBox(message, button_set::kNotice, kTitle), 1);
    QVERIFY(open.visited());

    QCOMPARE(seen.caption, kTitle);
    QCOMPARE(seen.background, QColor(255, 224, 192));
    QCOMPARE(seen.label.topLeft(), QPoint(pixels(200), pixels(200)));
    // Auto-sized to the message on one line, wider than the single button.
    QCOMPARE(seen.label.size(), QFontMetrics(seen.labelFont).size(0, message));
    const int labelWidth = twips(seen.label.width());
    const int labelHeight = twips(seen.label.height());
    // Makes sure the label decides the width here: 1415 is the right edge of a single button, the
    // margin of 200 plus its width of 1215.
    QVERIFY(200 + labelWidth > 1415);

    // A margin of 200 on either side of the label. For a label of 2000 by 180 twips the width is
    // 2400, the button's left edge 2400 / 2 − 610 = 590 and its top 200 + 180 + 200 = 580.
    const int width = labelWidth + 400;
    const int buttonTop = 200 + labelHeight + 200;
    QCOMPARE(seen.visible, (std::array<bool, 3>{true, false, false}));
    QCOMPARE(seen.buttons[0], QRect(pixels(width / 2.0 - 610), pixels(buttonTop), pixels(1215), pixels(375)));
    QCOMPARE(seen.ellipses[0], QSize(20, 100));
    // The outer size less the design's frame is the client area.
    QCOMPARE(seen.client, QSize(pixels(width - 120), pixels(buttonTop + 375 + 500 - 405)));
    QCOMPARE(seen.focus, QStringLiteral("Command1_0"));
    // Its own caption bar, and no frame of the window manager's to put buttons on.
    QVERIFY(seen.flags.testFlag(Qt::FramelessWindowHint));
}

void MessageWindowTest::question_buttonsAtOneAndTwoThirds()
{
    // A label narrower than the button row: the window is the row's 2830 + 400 wide.
    const QString message = QStringLiteral("終了？");
    Seen seen;
    OpenMessage open([&](MessageWindow& window) {
        seen = look(window);
        saveScreenshot(window, QStringLiteral("message_question"));
        window.Command1[1]->click();
    });
    QCOMPARE(gfnMsgBox(message, button_set::kQuestion, kTitle), 2);
    QVERIFY(open.visited());

    // The opposite condition to the notice's: the row must reach further right than the label. Its
    // 2830 is two buttons of 1215, each with 200 before it.
    QVERIFY(200 + twips(seen.label.width()) < 2830);
    const int buttonTop = 200 + twips(seen.label.height()) + 200;
    QCOMPARE(seen.visible, (std::array<bool, 3>{true, true, false}));
    // 3230 / 3 − 610 = 466.67 and 3230 / 3 × 2 − 350 = 1803.33.
    QCOMPARE(seen.buttons[0], QRect(pixels(466.67), pixels(buttonTop), pixels(1215), pixels(375)));
    QCOMPARE(seen.buttons[1], QRect(pixels(1803.33), pixels(buttonTop), pixels(1215), pixels(375)));
    QCOMPARE(seen.ellipses[0], QSize(20, 100));
    QCOMPARE(seen.ellipses[1], QSize(20, 100));
    QCOMPARE(seen.client, QSize(pixels(3230 - 120), pixels(buttonTop + 375 + 500 - 405)));
    QCOMPARE(seen.focus, QStringLiteral("Command1_0"));
}

void MessageWindowTest::multiLineMessage_labelAsWideAsTheLongestLine()
{
    const QString longest =
        QStringLiteral("作成／修正したエクセルファイルを保存しないうちに終了させてしまう可能性があります。");
    // The two line breaks in a row leave an empty line between the short line and the longest one,
    // three lines in all.
    const QString message = QStringLiteral("短い行です。\r\n\r\n") + longest;
    Seen oneLine;
    Seen threeLines;
    {
        OpenMessage open([&](MessageWindow& window) {
            oneLine = look(window);
            window.Command1[0]->click();
        });
        gfnMsgBox(longest, button_set::kNotice, kTitle);
    }
    {
        OpenMessage open([&](MessageWindow& window) {
            threeLines = look(window);
            window.Command1[0]->click();
        });
        gfnMsgBox(message, button_set::kNotice, kTitle);
    }
    QCOMPARE(threeLines.label.width(), oneLine.label.width());
    // The empty line counts: three lines high, and the button moves down by two.
    const int lineHeight = oneLine.label.height();
    QCOMPARE(threeLines.label.height(), 3 * lineHeight);
    // At 15 twips to the pixel, the division brings both sides back to whole pixels.
    QCOMPARE(twips(threeLines.buttons[0].top()) / 15, twips(oneLine.buttons[0].top() + 2 * lineHeight) / 15);
    QCOMPARE(threeLines.client.height(), oneLine.client.height() + 2 * lineHeight);
    // Wider than the button: the window is the label's width + 400, the button centred on it.
    const double width = twips(oneLine.label.width()) + 400;
    QCOMPARE(oneLine.buttons[0].left(), pixels(width / 2 - 610));
}

void MessageWindowTest::emptyTitle_captionIsTheExecutableName()
{
    QString caption;
    OpenMessage open([&](MessageWindow& window) {
        caption = window.windowTitle();
        window.Command1[0]->click();
    });
    gfnMsgBox(QStringLiteral("通知"), button_set::kNotice, QString());
    // completeBaseName() drops only the last suffix, so a name with further dots in it keeps them.
    QCOMPARE(caption, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    // Two empty strings would pass the comparison above.
    QVERIFY(!caption.isEmpty());
}

void MessageWindowTest::result_data()
{
    QTest::addColumn<int>("buttonSet");
    QTest::addColumn<bool>("pressFirstBefore");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("expected");

    // The table carries answers as ints, and result() casts them back to Answer.
    const int press0 = static_cast<int>(Answer::Press0);
    const int press1 = static_cast<int>(Answer::Press1);
    const int press2 = static_cast<int>(Answer::Press2);
    QTest::newRow("notice 了解") << 0 << false << press0 << 1;
    QTest::newRow("question 了解") << 4 << false << press0 << 1;
    QTest::newRow("question 取消") << 4 << false << press1 << 2;
    // The result is not simply the button's index plus one: in sets 2 and 3 the button at index 2
    // answers 2.
    QTest::newRow("third button of set 2") << 2 << false << press2 << 2;
    QTest::newRow("third button of set 3") << 3 << false << press2 << 2;
    QTest::newRow("Enter on the focused 了解") << 4 << false << static_cast<int>(Answer::Enter) << 1;
    // A close without a press does not repeat the 了解 of the message before.
    QTest::newRow("closed after an earlier 了解") << 4 << true << static_cast<int>(Answer::CloseWindow) << 2;
    QTest::newRow("Escape after an earlier 了解") << 4 << true << static_cast<int>(Answer::Escape) << 2;
    QTest::newRow("unknown set, first of three") << 7 << false << press0 << 1;
}

void MessageWindowTest::result()
{
    QFETCH(int, buttonSet);
    QFETCH(bool, pressFirstBefore);
    QFETCH(int, answer);
    QFETCH(int, expected);

    // Leaves a result of 1 behind from an earlier message. If a close merely kept the old result,
    // the second call would return 1 where these rows expect 2.
    if (pressFirstBefore) {
        OpenMessage open([](MessageWindow& window) { window.Command1[0]->click(); });
        QCOMPARE(gfnMsgBox(QStringLiteral("前の質問"), button_set::kQuestion, kTitle), 1);
    }
    OpenMessage open([&](MessageWindow& window) { give(window, static_cast<Answer>(answer)); });
    QCOMPARE(gfnMsgBox(QStringLiteral("質問"), buttonSet, kTitle), expected);
    // The global must agree with the returned value, also when the window was closed without a
    // press.
    QCOMPARE(glngMsgBoxResult, expected);
    // Every message window is gone once it has answered.
    QVERIFY(MessageAnswerer::openMessageWindow() == nullptr);
}

void MessageWindowTest::answererSeesTextCaptionAndButtons()
{
    MessageAnswerer answerer;
    // Given before the message opens, as the call below blocks until it is answered. The 1 is a
    // button index, so the second button is pressed and the result is 2.
    answerer.answer(1);
    const QString message = QStringLiteral("終了して良いですか？");
    QCOMPARE(gfnMsgBox(message, button_set::kQuestion, kTitle), 2);
    QCOMPARE(answerer.shown().size(), std::size_t(1));
    QCOMPARE(answerer.shown()[0].text, message);
    QCOMPARE(answerer.shown()[0].caption, kTitle);
    QCOMPARE(answerer.shown()[0].visibleButtons, 2);
    QCOMPARE(answerer.unexpected(), 0);
}

QTEST_MAIN(MessageWindowTest)
#include "message_window_test.moc"
