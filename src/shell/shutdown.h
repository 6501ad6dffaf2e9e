#pragma once

// The end of the program: Command4 and the user's own close of the main
// window ask "終了して良いですか？"; on "了解" every other window is closed,
// then the main window, and the program ends.

#include <QCloseEvent>

namespace nupera::ui {

class c_n_gamen;

class Shutdown {
public:
    explicit Shutdown(c_n_gamen& mainWindow);

    void Command4_Click();
    // The main window's close request; only the user's own close asks.
    void closeRequested(QCloseEvent& event);

    // Closes every other window of the program, then the main window,
    // asking nothing; the program ends.
    void closeAllWindows();

private:
    c_n_gamen& m_mainWindow;
    bool m_closingByProgram = false;
};

}  // namespace nupera::ui
