#pragma once

// What a file keeps across a save besides its bytes and mode: its owner and
// group, its POSIX ACLs and its other extended attributes (Samba keeps the
// Windows attributes in user.DOSATTRIB). The save writes a new file and
// renames it over the old one, so all of it is copied onto the new file
// before the rename.

#include "base/save_system_calls.h"

#include <QString>

#include <string>
#include <sys/stat.h>

namespace nupera {

// Throws WorkbookOwnedByOther when the saver could not give the new file the
// owner and group of `status` (only root gives a file away, and only to a
// group one belongs to): the old file would otherwise pass to the saver.
// `folder` is the status of the folder the file lies in.
void checkOwnershipKeepable(const QString& shownPath, const struct stat& status, const struct stat& folder);

// Gives the file open as `fd` the owner and group of `status`; throws
// WorkbookOwnedByOther when the system refuses and the new file would belong
// to someone else than the old one.
void keepOwnership(int fd, const QString& shownPath, const struct stat& status, const SaveSystemCalls& calls);

// Copies the extended attributes of the file at `sourcePath` (ACLs included)
// onto `fd`, and drops an ACL the new file took from its folder that the old
// one did not have. Throws WorkbookSaveFailed when one cannot be kept; labels
// of the security and trusted namespaces that only the system may set are
// left to it.
void copyExtendedAttributes(const std::string& sourcePath, int fd, const QString& shownPath,
                            const SaveSystemCalls& calls);

}  // namespace nupera
