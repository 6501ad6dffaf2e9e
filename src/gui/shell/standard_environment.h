#pragma once

// The desktop program's own surroundings: the reference database and its
// settings file where an installation keeps them, the system's spreadsheet
// probe and the instance lock in the temporary folder.

#include "system/desktop_environment.h"

namespace nupera::ui {

DesktopEnvironment standardEnvironment();

}  // namespace nupera::ui
