#pragma once

// What a save may replace. The file a path names (through symbolic links),
// and the refusals that protect what the user did not hand over: a read-only
// file, a file with a second name (hard link) that would keep the old
// content, and a file another program has open (its lock file lies beside
// it, and that program's next save would undo ours).

#include <QString>

#include <optional>
#include <sys/stat.h>

namespace nupera {

// The file a path names, through every symbolic link; the path itself when
// nothing is there yet.
QString resolvedSaveTarget(const QString& path);

// The lock file another spreadsheet program keeps beside `path` while it has
// the file open (LibreOffice's .~lock.NAME#, Excel's ~$NAME), if there is one.
std::optional<QString> lockFileOf(const QString& path);

// Throws WorkbookSaveFailed for a read-only file or folder entry that is no
// file, WorkbookOwnedByOther for a file whose owner or group the save could
// not keep, WorkbookHasHardLinks for a second name; `shownPath` names the file
// in the message.
void checkReplaceable(const QString& shownPath, const QString& target, const struct stat& status);
// Throws WorkbookOpenElsewhere when a lock file of another program lies beside
// the file (as the user named it, or where its links lead).
void checkNotOpenElsewhere(const QString& shownPath, const QString& target);

// Everything above for a file a run is about to edit and save, before it
// starts, and that no untrusted link leads to it (checkLinksTrusted). A file
// that does not exist yet passes (the save creates it).
void checkSaveTarget(const QString& path);

}  // namespace nupera
