#pragma once

// Puts a file in place so that a failure or a kill at any moment leaves
// either the old file or the new one, complete: the bytes go to a temporary
// file beside the target, are flushed to disk, and the temporary file is
// renamed over the target. The target keeps its permissions, owner and group,
// ACLs and other extended attributes; a symbolic link keeps pointing at its
// (replaced) target. Every format saves through here.
//
// Nothing the user did not hand over is replaced: a read-only file, a file
// with a second name, a file whose owner or group the new file could not keep
// (it would pass to the saver), a file another program has open, or a file
// that is no longer the one that was read (changed, replaced or deleted
// meanwhile) is refused before anything is written; the last three once more
// right before the rename. Nor is a file reached through another user's
// symbolic link in a shared sticky folder such as /tmp (checkLinksTrusted).

#include "base/file_identity.h"
#include "base/save_system_calls.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace nupera {

struct SaveOptions {
    // The file as it was read. The save is refused (WorkbookChangedSinceRead)
    // when the target is not that file any more, or is gone. Without it, the
    // target must stay as it was when the save began.
    std::optional<FileIdentity> expected;
    // Tests make the save's system calls fail through these.
    const SaveSystemCalls* calls = &systemSaveCalls();
};

// `writeContents` writes the whole new file into the descriptor it is given
// (and throws on failure). Throws WorkbookSaveFailed, WorkbookChangedSinceRead,
// WorkbookOpenElsewhere, WorkbookOwnedByOther, WorkbookHasHardLinks or
// UntrustedSymbolicLink, and then the old file is as it was and no temporary
// file is left behind. Returns the identity of the new file.
FileIdentity writeFileAtomically(const QString& path, const std::function<void(int fd)>& writeContents,
                                 const SaveOptions& options = {});
FileIdentity writeFileAtomically(const QString& path, const QByteArray& bytes, const SaveOptions& options = {});

}  // namespace nupera
