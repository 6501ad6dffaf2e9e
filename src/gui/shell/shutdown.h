#pragma once

// The end of the program: Command4 and the user's own close of the main
// window ask "終了して良いですか？"; on "了解" every other window is closed,
// then the main window, and the program ends. A close by the program itself
// (after a failed run, or when the session or the application quits) asks
// nothing.

#include <QCloseEvent>
#include <QObject>

namespace nupera::ui {

class c_n_gamen;

class Shutdown : public QObject {
    Q_OBJECT
public:
    explicit Shutdown(c_n_gamen& mainWindow);

    void Command4_Click();
    // The main window's close request; only the user's own close asks.
    void closeRequested(QCloseEvent& event);

    // Closes every other window of the program, then the main window,
    // asking nothing; the program ends.
    void closeAllWindows();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool askToEnd();
    void closeOtherWindows();
    static void endProgram();

    c_n_gamen& m_mainWindow;
    // Set before the program closes its windows itself; every close after
    // it goes ahead without the question.
    bool m_closingByProgram = false;
};

}  // namespace nupera::ui
