#include "settings/run_command.h"

#include "shell/main_window.h"

namespace nupera::ui {

// Placeholder until the run command is built.
RunCommand::RunCommand(c_n_gamen& mainWindow) : m_mainWindow(mainWindow) {}
void RunCommand::Command2_Click() {}

}  // namespace nupera::ui
