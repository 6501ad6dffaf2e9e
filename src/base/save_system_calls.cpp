/*
 * Fills the table of system calls with the real ones. Most entries are thin lambdas that hand
 * their arguments on unchanged, so a failure reaches the caller as the call's own negative result
 * with errno set. Flushing a folder takes three calls and has a function of its own.
 */
#include "base/save_system_calls.h"

#include <cstdio>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace nupera {
namespace {

int syncDirectory(const char* folder)
{
    // O_DIRECTORY makes the open fail for anything that is no folder.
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
    // Built once, at the first call, and kept until the program ends, so a save may hold the
    // returned reference. Designated initializers must keep the order of the struct's fields.
    static const SaveSystemCalls calls{
        .create = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
        .write = [](int fd, const void* bytes, size_t count) { return ::write(fd, bytes, count); },
        .fchmod = [](int fd, mode_t mode) { return ::fchmod(fd, mode); },
        .fchown = [](int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); },
        .fsync = [](int fd) { return ::fsync(fd); },
        .rename = [](const char* from, const char* to) { return ::rename(from, to); },
        .syncDirectory = syncDirectory,
        .fstat = [](int fd, struct stat* status) { return ::fstat(fd, status); },
        .unlink = [](const char* path) { return ::unlink(path); },
        .flock = [](int fd, int operation) { return ::flock(fd, operation); },
        .setAttribute = [](int fd, const char* name, const void* value,
                           size_t size) { return ::fsetxattr(fd, name, value, size, 0); },
        .removeAttribute = [](int fd, const char* name) { return ::fremovexattr(fd, name); },
        .pread = [](int fd, void* bytes, size_t count, off_t offset) { return ::pread(fd, bytes, count, offset); },
    };
    return calls;
}

}  // namespace nupera
