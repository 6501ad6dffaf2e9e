#include "shell/shutdown.h"

#include "shell/main_window.h"

namespace nupera::ui {

// Placeholder until the exit question is built.
Shutdown::Shutdown(c_n_gamen& mainWindow) : m_mainWindow(mainWindow) {}

void Shutdown::Command4_Click() {}

void Shutdown::closeRequested(QCloseEvent& event)
{
    event.accept();
}

void Shutdown::closeAllWindows() {}

}  // namespace nupera::ui
