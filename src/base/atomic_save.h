#pragma once

// Puts a file in place so that a failure or a kill at any moment leaves
// either the old file or the new one, complete: the bytes go to a temporary
// file beside the target, are flushed to disk, and the temporary file is
// renamed over the target. The target keeps its permissions; a symbolic link
// keeps pointing at its (replaced) target.

#include <QByteArray>
#include <QString>

#include <functional>

namespace nupera::xls {

// `writeContents` writes the whole new file into the descriptor it is given
// (and throws on failure). Throws WorkbookSaveFailed; no temporary file is
// left behind.
void writeFileAtomically(const QString& path, const std::function<void(int fd)>& writeContents);
void writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace nupera::xls
