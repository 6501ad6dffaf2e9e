#pragma once

// Which file a path named when it was read: a save replaces only that file,
// never one that another program put there (or changed) in the meantime.

#include <QString>

#include <ctime>
#include <optional>
#include <sys/stat.h>

namespace nupera {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    static FileIdentity of(const struct stat& status);
    bool operator==(const FileIdentity& other) const;
};

// The identity of an open file; nothing when it cannot be asked for.
std::optional<FileIdentity> identityOfDescriptor(int fd);

}  // namespace nupera
