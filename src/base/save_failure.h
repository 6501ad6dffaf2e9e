#pragma once

// The messages of a save that did not happen. Each names the file, says in
// Japanese why (for the causes a user can do something about), keeps the
// system's own words after it for support, and says that the original is as
// it was.

#include "base/error.h"

#include <QString>

#include <exception>

namespace nupera {

// The cause of a failed system call, in the user's words.
QString systemReason(int error);

// WorkbookSaveFailed: `step` (create, write, rename, …) failed with `error`.
Error saveFailed(const QString& path, const char* step, int error);
// WorkbookSaveFailed: `reason` is a whole sentence; the original is unchanged.
Error saveRefused(const QString& path, const QString& reason);

// Thrown by what writes a file's contents (a format's writer, a copy), which
// does not know the file's name: the save turns it into saveFailed for the
// file being saved, with the system's reason.
struct ContentsWriteFailed : std::exception {
    ContentsWriteFailed(const char* failedStep, int failedError) : step(failedStep), error(failedError) {}
    const char* what() const noexcept override { return step; }
    const char* step;  // a static text: write, close, …
    int error;         // errno
};

}  // namespace nupera
