#include "gui/shell/shutdown.h"

#include "base/program_title.h"
#include "gui/shell/main_window.h"
#include "gui/widgets/message_box.h"
#include "gui/widgets/message_window.h"
#include "gui/widgets/picture_button.h"

#include <QApplication>
#include <QPointer>

namespace nupera::ui {
namespace {

// The program's own windows: the chooser, the reading and processing windows.
// Menus, tooltips and lists that drop down belong to their controls.
bool isProgramWindow(const QWidget& widget)
{
    const Qt::WindowType kind = widget.windowType();
    return (kind == Qt::Window || kind == Qt::Dialog) && !qobject_cast<const MessageWindow*>(&widget);
}

}  // namespace

Shutdown::Shutdown(c_n_gamen& mainWindow) : m_mainWindow(mainWindow)
{
    QObject::connect(m_mainWindow.Command4, &QAbstractButton::clicked, this, [this] { Command4_Click(); });
    // The session ending, or the application asked to quit, closes the
    // windows without a question.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { m_closingByProgram = true; });
    qApp->installEventFilter(this);
}

void Shutdown::Command4_Click()
{
    if (askToEnd())
        closeAllWindows();
}

void Shutdown::closeRequested(QCloseEvent& event)
{
    if (m_closingByProgram) {
        event.accept();
        return;
    }
    if (!askToEnd()) {
        event.ignore();
        return;
    }
    m_closingByProgram = true;
    closeOtherWindows();
    event.accept();
    endProgram();
}

void Shutdown::closeAllWindows()
{
    m_closingByProgram = true;
    closeOtherWindows();
    m_mainWindow.close();
    endProgram();
}

bool Shutdown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::Quit)
        m_closingByProgram = true;
    return QObject::eventFilter(watched, event);
}

bool Shutdown::askToEnd()
{
    return gfnMsgBox(QStringLiteral("終了して良いですか？"), button_set::kQuestion, programTitle()) == 1;
}

void Shutdown::closeOtherWindows()
{
    // Hidden windows are loaded all the same and are closed too.
    QList<QPointer<QWidget>> others;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget != &m_mainWindow && isProgramWindow(*widget))
            others.append(widget);
    }
    for (const QPointer<QWidget>& widget : others) {
        if (widget)
            widget->close();
    }
}

void Shutdown::endProgram()
{
    // Every window is closed by now, so the application's quit meets no
    // refusal; outside the event loop (in a test) it does nothing.
    QCoreApplication::quit();
}

}  // namespace nupera::ui
