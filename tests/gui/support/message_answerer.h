#pragma once

// Answers the program's message windows from a test: each window that opens
// is recorded (its text and caption) and answered with the next queued
// press, the way a user would press a button; an answer may first save a
// picture of the window, or look at it. A window left without a queued answer is answered
// with its first button and counted as unexpected.

#include "gui/support/screenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

namespace nupera::test {

struct ShownMessage {
    QString text;
    QString caption;
    int visibleButtons = 0;
};

class MessageAnswerer : public QObject {
public:
    // A press of Command1(index); kClose closes the window without a press.
    static constexpr int kClose = -1;

    struct Answer {
        int button = 0;
        QString screenshot;  // saved before the press when not empty
        // Runs before the press, e.g. to wait for the window manager and
        // photograph the whole screen.
        std::function<void(QWidget&)> look = {};
    };

    MessageAnswerer()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    explicit MessageAnswerer(std::initializer_list<Answer> answers) : MessageAnswerer()
    {
        m_answers.assign(answers.begin(), answers.end());
    }

    void answer(int buttonIndex) { m_answers.push_back({buttonIndex, QString()}); }
    void answer(std::initializer_list<int> buttonIndexes)
    {
        for (int index : buttonIndexes)
            answer(index);
    }

    const std::vector<ShownMessage>& shown() const { return m_shown; }
    QStringList texts() const
    {
        QStringList list;
        for (const ShownMessage& message : m_shown)
            list << message.text;
        return list;
    }
    int unexpected() const { return m_unexpected; }
    int pendingAnswers() const { return static_cast<int>(m_answers.size()); }

    // The open message window, if any.
    static QWidget* openMessageWindow()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("Form3") && widget->isVisible())
                return widget;
        }
        return nullptr;
    }

private:
    void poll()
    {
        QWidget* window = openMessageWindow();
        if (!window || window == m_answering)
            return;
        // A window to be photographed is given one more tick to be laid out and drawn.
        if (!m_answers.empty() && !m_answers.front().screenshot.isEmpty() && window != m_seen) {
            m_seen = window;
            return;
        }
        m_answering = window;
        ShownMessage message;
        // The text as the program gave it; the label shows it broken into lines.
        const QVariant given = window->property("message");
        if (given.isValid())
            message.text = given.toString();
        else if (auto* label = window->findChild<QLabel*>(QStringLiteral("Label1")))
            message.text = label->text();
        message.caption = window->windowTitle();
        for (int index = 0; index < 3; ++index) {
            auto* button = window->findChild<QAbstractButton*>(QStringLiteral("Command1_%1").arg(index));
            if (button && button->isVisible())
                ++message.visibleButtons;
        }
        m_shown.push_back(message);

        Answer next;
        if (m_answers.empty()) {
            ++m_unexpected;
        } else {
            next = m_answers.front();
            m_answers.pop_front();
        }
        if (!next.screenshot.isEmpty())
            window->grab().save(screenshotPath(next.screenshot));
        if (next.look)
            next.look(*window);
        const int press = next.button;
        if (press == kClose) {
            window->close();
            return;
        }
        if (auto* button = window->findChild<QAbstractButton*>(QStringLiteral("Command1_%1").arg(press)))
            button->click();
    }

    QTimer m_timer;
    std::deque<Answer> m_answers;
    std::vector<ShownMessage> m_shown;
    QPointer<QWidget> m_answering;
    QPointer<QWidget> m_seen;
    int m_unexpected = 0;
};

}  // namespace nupera::test
