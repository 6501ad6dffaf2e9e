/*
 * Creates, guards and removes the temporary file of a save, and clears away those that earlier
 * saves left behind. The name and the lock together identify a leftover: the name must match the
 * pattern for this target exactly, and the lock must be free. A SaveTemporaryFile holds its lock
 * from construction to destruction, through its open descriptor. After a successful rename the
 * owner must call renamed(), or the destructor will try to remove the temporary name.
 */
#include "base/save_temporary_file.h"

#include "base/save_failure.h"

#include <cerrno>
#include <dirent.h>
#include <memory>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nupera {
namespace {

constexpr char kMarker[] = ".nupera-";
constexpr int kSuffixLength = 6;
constexpr int kAttempts = 100;
// isOwnTemporaryName tests for the same characters and the same length; a change here must be made
// there too, or leftovers are no longer recognized.
constexpr char kSuffixLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string prefixOf(const std::string& targetName) { return "." + targetName + kMarker; }

std::string randomSuffix()
{
    std::random_device device;
    // The bounds are inclusive. sizeof counts 62 characters and the closing null, 63 in all, so
    // the highest index is 61.
    std::uniform_int_distribution<int> letter(0, static_cast<int>(sizeof(kSuffixLetters)) - 2);
    std::string suffix;
    for (int i = 0; i < kSuffixLength; ++i)
        suffix += kSuffixLetters[letter(device)];
    return suffix;
}

// For a.xlsx the prefix .a.xlsx.nupera- has 15 characters, so only names of 21 pass the length
// test. The exact length and the letters-and-digits rule keep other files that merely begin alike
// from being removed.
bool isOwnTemporaryName(const std::string& entry, const std::string& prefix)
{
    if (entry.size() != prefix.size() + kSuffixLength || entry.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < entry.size(); ++i) {
        const char c = entry[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

// Removes the file when no save holds its lock.
void removeIfAbandoned(const std::string& path, const SaveSystemCalls& calls)
{
    // O_NOFOLLOW refuses a symbolic link under this name, and O_NONBLOCK keeps the open from
    // hanging on a named pipe.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat status {};
    // LOCK_NB makes the attempt fail at once when a running save holds the lock, and the file then
    // stays. The lock taken here is released by the close below, after the removal.
    if (calls.fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && calls.flock(fd, LOCK_EX | LOCK_NB) == 0)
        calls.unlink(path.c_str());
    ::close(fd);
}

}  // namespace

SaveTemporaryFile::SaveTemporaryFile(const std::string& folder, const std::string& targetName,
                                     const SaveSystemCalls& calls, const QString& shownPath)
    : m_calls(calls)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        m_path = folder + "/" + prefixOf(targetName) + randomSuffix();
        m_removedOnSignal.emplace(m_path);
        // O_EXCL makes the call fail with EEXIST rather than open a file that is already there.
        // With mode 0600 nobody but the owner can read the contents while they are written.
        m_fd = calls.create(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            break;
        // Kept before the guard is dropped, since that may change errno. The guard has to go
        // because a file found under this name is not ours, and a signal must not remove it.
        const int error = errno;
        m_removedOnSignal.reset();
        if (error != EEXIST)
            throw saveFailed(shownPath, "create", error);
    }
    // Only EEXIST lets the loop go on, so this is the cause once all 100 names were taken.
    if (m_fd < 0)
        throw saveFailed(shownPath, "create", EEXIST);
    // Where the file system has no such locks, leftovers are simply kept.
    m_calls.flock(m_fd, LOCK_EX | LOCK_NB);
}

SaveTemporaryFile::~SaveTemporaryFile()
{
    if (m_fd < 0)
        return;
    // Removed while still locked, so that no other save takes it for a leftover.
    // One that cannot be removed is left unlocked, for the next save to remove.
    if (!m_renamed)
        m_calls.unlink(m_path.c_str());
    // Dropped after the removal, so that a signal arriving in between still finds the file
    // guarded.
    m_removedOnSignal.reset();
    // Flushed already; closing a file written and synced reports nothing new.
    ::close(m_fd);
}

void SaveTemporaryFile::renamed()
{
    // The path no longer names this file, so neither the destructor nor a signal should remove it.
    // The descriptor stays open, and locked, until the destructor.
    m_renamed = true;
    m_removedOnSignal.reset();
}

void removeLeftoverTemporaryFiles(const std::string& folder, const std::string& targetName,
                                  const SaveSystemCalls& calls)
{
    // A folder that cannot be read is passed over silently: clearing leftovers is no condition for
    // saving.
    const std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(folder.c_str()));
    if (!directory)
        return;
    const std::string prefix = prefixOf(targetName);
    while (const dirent* entry = ::readdir(directory.get())) {
        const std::string name = entry->d_name;
        if (isOwnTemporaryName(name, prefix))
            removeIfAbandoned(folder + "/" + name, calls);
    }
}

}  // namespace nupera
