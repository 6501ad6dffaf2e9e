#pragma once

// The messages of a workbook that could not be read. Each names the file,
// says in Japanese why (for the causes a user can do something about), and
// keeps the system's own words after it for support, as a failed save does.

#include "base/error.h"

#include <QString>

namespace nupera {

// The cause of a failed read, in the user's words.
QString readReason(int error);

// WorkbookUnreadable: reading `path` failed with `error` (errno; 0 when the
// system gave none), `systemWords` its own description of it.
Error readFailed(const QString& path, int error, const QString& systemWords);

}  // namespace nupera
