#pragma once

// The desktop as a user sees it, for the window tests that run under a window
// manager (under_window_manager.sh): pictures of the whole screen, and the
// real mouse and keyboard, driven through xdotool.

#include "gui/support/screenshots.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <QtTest>

#include <optional>

namespace nupera::test {

inline bool underWindowManager() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// What the screen shows, frames and desktop included.
inline QImage screenImage() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

inline void saveScreen(const QString& name) { screenImage().save(screenshotPath(name)); }

// Runs xdotool with the arguments and waits for it; the events it makes go
// through the X server and the window manager like a user's.
inline bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

inline QString number(int value) { return QString::number(value); }

// Presses the left button at from, moves to to in a few steps, lets go.
inline bool dragMouse(QPoint from, QPoint to)
{
    QStringList arguments{QStringLiteral("mousemove"), number(from.x()), number(from.y()), QStringLiteral("mousedown"),
                          QStringLiteral("1")};
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = from + (to - from) * step / 4;
        arguments << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousemove") << number(at.x())
                  << number(at.y());
    }
    arguments << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mouseup") << QStringLiteral("1");
    return xdotool(arguments);
}

// Where the X server has the window's top left corner now, from xdotool.
inline std::optional<QPoint> serverPosition(const QWidget& window)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"),
                  {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window.winId())});
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    std::optional<int> x;
    std::optional<int> y;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("X="))
            x = line.mid(2).toInt();
        else if (line.startsWith("Y="))
            y = line.mid(2).toInt();
    }
    if (!x || !y)
        return std::nullopt;
    return QPoint(*x, *y);
}

// A window that moves itself asks the window manager, which applies the move
// in its own time, while Qt already reports the new position: pointer events
// sent meanwhile land where the window was. Waits until the server has the
// window where Qt says it is.
inline bool placedOnServer(const QWidget& window)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        if (serverPosition(window) == window.mapToGlobal(QPoint(0, 0)))
            return true;
        QTest::qWait(20);
    }
    return false;
}

// A key combination to the window that has the focus, e.g. "alt+F4".
inline bool pressKeys(const QString& keys) { return xdotool({QStringLiteral("key"), keys}); }

// Shown, framed by the window manager (or not) and drawn; the window manager
// takes a moment after the window is exposed to settle its frame.
inline bool showOnDesktop(QWidget& window)
{
    window.show();
    window.raise();
    window.activateWindow();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    QTest::qWait(300);
    return true;
}

}  // namespace nupera::test
