#pragma once

// The messages of a save that did not happen. Each names the file, says in
// Japanese why (for the causes a user can do something about), keeps the
// system's own words after it for support, and says that the original is as
// it was.

#include "base/error.h"

#include <QString>

namespace nupera {

// The cause of a failed system call, in the user's words.
QString systemReason(int error);

// WorkbookSaveFailed: `step` (create, write, rename, …) failed with `error`.
Error saveFailed(const QString& path, const char* step, int error);
// WorkbookSaveFailed: `reason` is a whole sentence; the original is unchanged.
Error saveRefused(const QString& path, const QString& reason);

}  // namespace nupera
