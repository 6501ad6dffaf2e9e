#pragma once

// Form3, the program's own message window, made afresh for every message:
// the message in Label1, the buttons Command1(0) "了解", Command1(1) "取消"
// and Command1(2) (a plain button) under it. gfnMsgBox (message_box.h) is
// the way in; this header is for the window itself and its tests.

#include <QDialog>
#include <QLabel>

#include <array>
#include <cstdint>

class QAbstractButton;

namespace nupera::ui {

// The number the last button press recorded: 1 for Command1(0), 2 for any
// other button, and 2 as well for a window closed without a press. 0 until
// the first message window has closed.
extern std::int32_t glngMsgBoxResult;

class MessageWindow : public QDialog {
    Q_OBJECT
public:
    // The window as designed; gfnMsgBox then fits it to the message.
    MessageWindow();

    QLabel* Label1 = nullptr;
    std::array<QAbstractButton*, 3> Command1{};

    // Places the buttons in a row 200 under top and hides those the set has
    // no text for; returns the right edge of the last one in twips.
    int gfnArrangeButtons(int top, const QString& first, const QString& second, const QString& third);

    void Command1_Click(int index);
    bool pressed() const { return m_pressed; }

protected:
    void showEvent(QShowEvent* event) override;
    // Escape or the window manager's close: a close without a press.
    void reject() override;

private:
    void createButtons();
    bool m_pressed = false;
};

}  // namespace nupera::ui
