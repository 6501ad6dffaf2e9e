/*
 * Fills the table of save calls with thin wrappers over the POSIX functions, which report failure
 * through their result and errno.
 */
#include "base/save_system_calls.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace nupera {
namespace {

int syncDirectory(const char* folder)
{
    // O_DIRECTORY makes the open fail when the path names something other than a folder.
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int synced = ::fsync(fd);
    ::close(fd);
    return synced;
}

}  // namespace

const SaveSystemCalls& systemSaveCalls()
{
    // The entries are positional: their order must follow the members of SaveSystemCalls.
    static const SaveSystemCalls calls{
        [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
        [](int fd, const void* bytes, size_t count) { return ::write(fd, bytes, count); },
        [](int fd, mode_t mode) { return ::fchmod(fd, mode); },
        [](int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); },
        [](int fd) { return ::fsync(fd); },
        [](const char* from, const char* to) { return ::rename(from, to); },
        syncDirectory,
    };
    return calls;
}

}  // namespace nupera
