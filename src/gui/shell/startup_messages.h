#pragma once

// What the start tells the user: the refusals that end the program, and the
// warning before the main window opens.

#include <QString>

namespace nupera::ui {

QString alreadyRunningMessage();
QString spreadsheetRunningMessage();
QString spreadsheetWarningMessage();

}  // namespace nupera::ui
