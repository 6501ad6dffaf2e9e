/*
 * Shows one application-modal message window per call and returns the answer as 1 or 2. gfnMsgBox
 * evens out the line breaks, measures the label in pixels, hands that size in twips to the layout
 * functions and sets the result back in pixels before it waits in exec. The answer travels through
 * the global glngMsgBoxResult, while m_pressed tells whether this window's own button wrote it.
 * Once messages are switched to standard error no window is made: the text is printed and the
 * answer is 1.
 */
#include "gui/widgets/message_window.h"

#include "gui/widgets/message_box.h"
#include "gui/widgets/message_layout.h"
#include "gui/widgets/message_test_aid.h"
#include "gui/widgets/message_wrap.h"
#include "gui/widgets/own_frame.h"
#include "gui/widgets/picture_button.h"
#include "gui/widgets/round_window.h"
#include "gui/widgets/twips.h"
#include "gui/widgets/window_style.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include <cstdio>

namespace nupera::ui {

std::int32_t glngMsgBoxResult = 0;

namespace {

const QColor kBackground{255, 224, 192};
bool messagesToStandardError = false;

// Fifteen twips to a pixel: a 1920 × 1080 screen becomes 28800 × 16200.
QSizeF twipsSize(QSize pixelSize) { return QSizeF(twips(pixelSize.width()), twips(pixelSize.height())); }

QSizeF screenTwips()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen the designed outer size stands in, so the layout still gets a usable
    // extent.
    return screen ? twipsSize(screen->geometry().size())
                  : QSizeF(message_design::kOuterWidth, message_design::kOuterHeight);
}

// The part of the screen that windows may take, the desktop's panels left out.
QRect availablePixels()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The label is as wide as the message's longest line, unless that line would
// make the window wider than is comfortable to read: at most two thirds of
// the screen. Then the line is broken there.
void fitLabelToScreen(QLabel& label, const QString& message, const QRect& available)
{
    const int comfortable = available.width() * 2 / 3;
    // On an area 1920 wide comfortable is 1280; the label may take that less its left margin
    // twice, 8 for the two borders and 1 more.
    const int widest = comfortable - pixels(2 * message_design::kLabelLeft) - 2 * kSizableBorder - 1;
    // An empty area makes widest negative, so it has to be ruled out before wrapping.
    // label.width() is only meaningful after the caller's adjustSize.
    if (available.isEmpty() || label.width() <= widest)
        return;
    label.setText(wrapWiderLines(message, label.font(), widest));
    // New text alone does not resize the label, and the layout reads its size next.
    label.adjustSize();
}

QString captionFor(const QString& title)
{
    if (!title.isEmpty())
        return title;
    // Only the last suffix goes: a program file "tool.v2.exe" gives "tool.v2".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

int answerOnStandardError(const QString& message, const QString& caption)
{
    // The temporary byte arrays live until the end of this statement, which keeps both constData
    // pointers valid during the call.
    std::fprintf(stderr, "[%s] %s\n", caption.toLocal8Bit().constData(), message.toLocal8Bit().constData());
    std::fflush(stderr);
    glngMsgBoxResult = 1;
    return glngMsgBoxResult;
}

}  // namespace

MessageWindow::MessageWindow()
{
    setObjectName(QStringLiteral("Form3"));
    // The frame comes first because it creates the client area that the label and the buttons take
    // as parent.
    OwnFrame& frame = OwnFrame::install(*this, FrameKind::Sizable);
    setWindowTitle(QString(13, QChar(0x3000)) + QStringLiteral("メッセージ"));
    setBackgroundColor(*this, kBackground);
    setFont(programFont());
    frame.setClientSize(QSize(pixels(message_design::kClientWidth), pixels(message_design::kClientHeight)));

    Label1 = new QLabel(&frame.clientArea());
    Label1->setObjectName(QStringLiteral("Label1"));
    // Without word wrap adjustSize measures the longest line, and the only breaks are those in the
    // text. Plain text keeps a "<" in a message from being read as markup.
    Label1->setWordWrap(false);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAutoFillBackground(true);
    placeAt(*Label1, message_design::kLabel);

    createButtons();
}

void MessageWindow::createButtons()
{
    // Needs the frame the constructor installed; of() returns null without it.
    QWidget& client = OwnFrame::of(*this)->clientArea();
    Command1[0] = new PictureButton(QStringLiteral("了解"), &client);
    Command1[1] = new PictureButton(QStringLiteral("取消"), &client);
    auto* plain = new QPushButton(&client);
    // No button is the window's default: Enter presses the button that has the focus.
    plain->setAutoDefault(false);
    Command1[2] = plain;
    for (int index = 0; index < 3; ++index) {
        QAbstractButton* button = Command1[index];
        button->setObjectName(QStringLiteral("Command1_%1").arg(index));
        placeAt(*button, message_design::kButtons[index]);
        // The index is captured by value, since the loop variable is gone when a click arrives.
        connect(button, &QAbstractButton::clicked, this, [this, index] { Command1_Click(index); });
    }
    setTabOrder(Command1[0], Command1[1]);
    setTabOrder(Command1[1], Command1[2]);
}

int MessageWindow::gfnArrangeButtons(int top, const QString& first, const QString& second, const QString& third)
{
    const ButtonArrangement arrangement = arrangeButtons(top, ButtonSetTexts{first, second, third});
    for (int index = 0; index < 3; ++index) {
        placeAt(*Command1[index], arrangement.buttons[index]);
        // gfnMsgBox places the buttons again from its own layout afterwards, so the visibility set
        // here is what lasts.
        Command1[index]->setVisible(arrangement.shown[index]);
    }
    return arrangement.rightEdge;
}

void MessageWindow::Command1_Click(int index)
{
    glngMsgBoxResult = index == 0 ? 1 : 2;
    // Set before the window closes, so that reject and gfnMsgBox leave the recorded answer alone.
    m_pressed = true;
    accept();
}

void MessageWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The first button starts with the focus, so Enter or Space answers 1.
    Command1[0]->setFocus(Qt::OtherFocusReason);
}

void MessageWindow::reject()
{
    // A close without a press counts as the second button; the press of an
    // earlier message must not answer this one.
    if (!m_pressed)
        glngMsgBoxResult = 2;
    QDialog::reject();
}

void answerMessagesOnStandardError() { messagesToStandardError = true; }

int gfnMsgBox(const QString& message, int buttonSet, const QString& title)
{
    const QString caption = captionFor(title);
    if (messagesToStandardError)
        return answerOnStandardError(message, caption);

    MessageWindow window;
    window.setWindowTitle(caption);
    window.Label1->move(pixels(message_design::kLabelLeft), pixels(message_design::kLabelTop));
    // The message as the caller wrote it, for whoever looks at the window.
    window.setProperty("message", message);
    const QString shown = withPlainLineBreaks(message);
    window.Label1->setText(shown);
    // Replaces the designed size with that of the text, which the wrapping and the layout both
    // start from.
    window.Label1->adjustSize();
    const QRect available = availablePixels();
    fitLabelToScreen(*window.Label1, shown, available);

    MessageLayout layout = layoutMessage(twipsSize(window.Label1->size()), buttonSet, screenTwips());
    if (!available.isEmpty())
        keepOnScreen(layout, twipsRect(available));
    if (const auto texts = buttonSetTexts(buttonSet))
        window.gfnArrangeButtons(static_cast<int>(layout.label.bottom()), texts->first, texts->second, texts->third);
    for (int index = 0; index < 3; ++index) {
        placeAt(*window.Command1[index], layout.buttons[index]);
        // Rounded only after placing, because the shape is cut from the button's current size.
        if (layout.rounded[index])
            gfnRoundWindow(*window.Command1[index], 20, 100);
    }
    OwnFrame::of(window)->setClientSize(QSize(pixels(layout.clientWidth()), pixels(layout.clientHeight())));
    // A dialog moved before it is shown keeps that place instead of centring itself.
    window.move(pixels(layout.windowLeft), pixels(layout.windowTop));

    window.setWindowModality(Qt::ApplicationModal);
    window.exec();
    // However the wait ended, only this window's own press answers it.
    if (!window.pressed())
        glngMsgBoxResult = 2;
    return glngMsgBoxResult;
}

}  // namespace nupera::ui
