#pragma once

// Whether a file the program is about to write may be reached through the
// symbolic links its path passes. In a folder everyone may write to and that
// has the sticky bit (/tmp), another user can plant a link named like the
// file the user means to write, and replace whatever it points at with the
// user's rights. As the kernel's protected_symlinks does, such a link is
// followed only when it belongs to the user or to the folder's owner.

#include <QString>

namespace nupera {

// Throws UntrustedSymbolicLink, naming `path`, for a link on the way to
// `path` (the last name included) that lies in a world-writable sticky folder
// and belongs neither to the user nor to that folder's owner. A path that
// does not lead anywhere yet passes for the part that is missing.
void checkLinksTrusted(const QString& path);

}  // namespace nupera
