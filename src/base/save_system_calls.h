#pragma once

// The system calls of a save (and of the reads of a workbook), behind one
// table, so that tests can make each of them fail in turn (as SQLite's
// test_syscall does) and see that every failure leaves either the old file or
// the new one, and no temporary file.

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/types.h>

namespace nupera {

struct SaveSystemCalls {
    std::function<int(const char* path, int flags, mode_t mode)> create;
    std::function<ssize_t(int fd, const void* bytes, size_t count)> write;
    std::function<int(int fd, mode_t mode)> fchmod;
    std::function<int(int fd, uid_t owner, gid_t group)> fchown;
    std::function<int(int fd)> fsync;
    std::function<int(const char* from, const char* to)> rename;
    // Opens the folder, flushes it (the rename in it) and closes it again.
    std::function<int(const char* folder)> syncDirectory;
    std::function<int(int fd, struct stat* status)> fstat;
    std::function<int(const char* path)> unlink;
    std::function<int(int fd, int operation)> flock;
    // fsetxattr and fremovexattr: the extended attributes (POSIX ACLs among
    // them) the new file takes over from the old one.
    std::function<int(int fd, const char* name, const void* value, size_t size)> setAttribute;
    std::function<int(int fd, const char* name)> removeAttribute;
    std::function<ssize_t(int fd, void* bytes, size_t count, off_t offset)> pread;
};

// The calls of the system itself.
const SaveSystemCalls& systemSaveCalls();

}  // namespace nupera
