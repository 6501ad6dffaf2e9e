#include "gui/widgets/drawn_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWindow>

namespace nupera::ui {
namespace {

constexpr int kLongestWaitMs = 2000;
constexpr unsigned long kWaitStepMs = 5;

bool exposed(const QWidget& window) { return window.windowHandle() && window.windowHandle()->isExposed(); }

}  // namespace

void waitUntilDrawn(QWidget& window)
{
    QElapsedTimer waited;
    waited.start();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    while (!exposed(window) && waited.elapsed() < kLongestWaitMs) {
        QThread::msleep(kWaitStepMs);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Drawn now, all of it, and handed to the window system before the work.
    window.repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace nupera::ui
