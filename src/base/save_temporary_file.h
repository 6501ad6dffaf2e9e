#pragma once

// The temporary file a save writes beside its target: .NAME.nupera-XXXXXX.
// It is locked (flock) while it is written, so that a leftover of a program
// that was killed outright (kill -9, a power cut) can be told from the file of
// a save still under way: a later save of the same file removes leftovers
// nobody holds. Catchable signals remove it themselves (RemovedOnSignal).

#include "base/removed_on_signal.h"
#include "base/save_system_calls.h"

#include <QString>

#include <optional>
#include <string>

namespace nupera {

class SaveTemporaryFile {
public:
    // Creates and locks the file in `folder`; throws WorkbookSaveFailed
    // naming `shownPath`.
    SaveTemporaryFile(const std::string& folder, const std::string& targetName, const SaveSystemCalls& calls,
                      const QString& shownPath);
    // Removes the file unless it was renamed into place, then closes it.
    ~SaveTemporaryFile();
    SaveTemporaryFile(const SaveTemporaryFile&) = delete;
    SaveTemporaryFile& operator=(const SaveTemporaryFile&) = delete;

    int fd() const { return m_fd; }
    const std::string& path() const { return m_path; }
    // It is the target now.
    void renamed();

private:
    const SaveSystemCalls& m_calls;
    std::string m_path;
    std::optional<RemovedOnSignal> m_removedOnSignal;
    int m_fd = -1;
    bool m_renamed = false;
};

// Removes the temporary files of earlier saves of `targetName` in `folder`
// that no running save holds.
void removeLeftoverTemporaryFiles(const std::string& folder, const std::string& targetName,
                                  const SaveSystemCalls& calls);

}  // namespace nupera
