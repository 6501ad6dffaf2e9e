#pragma once

// Looks at the next message window while it is open, then answers it: the
// window tests see Form3 the way the user sees it.

#include "gui/widgets/message_window.h"

#include <QApplication>
#include <QTimer>

#include <functional>

namespace nupera::test {

class OpenMessage : public QObject {
public:
    using Visit = std::function<void(ui::MessageWindow&)>;

    // visit runs once on the first visible message window, and must answer it.
    explicit OpenMessage(Visit visit) : m_visit(std::move(visit))
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    bool visited() const { return m_visited; }

private:
    void poll()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<ui::MessageWindow*>(widget);
            if (window && window->isVisible()) {
                m_timer.stop();
                m_visited = true;
                m_visit(*window);
                return;
            }
        }
    }

    QTimer m_timer;
    Visit m_visit;
    bool m_visited = false;
};

}  // namespace nupera::test
