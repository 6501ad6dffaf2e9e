/*
 * Reduces a stat result to device, inode, size and modification time, and compares two such
 * records field by field.
 */
#include "base/file_identity.h"

namespace nupera {

FileIdentity FileIdentity::of(const struct stat& status)
{
    return FileIdentity{status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

bool FileIdentity::operator==(const FileIdentity& other) const
{
    // A rewrite in place keeps device and inode, so size and time must match too.
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

std::optional<FileIdentity> identityOfDescriptor(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return std::nullopt;
    return FileIdentity::of(status);
}

}  // namespace nupera
