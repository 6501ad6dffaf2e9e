#pragma once

// Where the desktop program keeps its single-instance lock: in a folder that
// only this user can write to, so that no other local user can take the lock
// first and keep the program from starting.

#include <QString>

namespace nupera::ui {

// A folder this user owns that nobody else may write into.
bool isPrivateFolder(const QString& path);

// $XDG_RUNTIME_DIR when it is a private folder; else nupera-hokkaido in the
// user's cache folder ($XDG_CACHE_HOME or ~/.cache), made private; else, when
// neither can be had, the temporary folder, so that the program still starts.
QString instanceLockFolder();

}  // namespace nupera::ui
