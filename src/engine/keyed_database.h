#pragma once

// The reference database that the start-up check opened and keyed, kept for
// the first run so that the key, whose derivation is slow on purpose, is
// derived once. It stands for the files only as long as they are the ones it
// was opened from: a database or a settings file changed, replaced, cut
// short or made unreadable since is opened afresh, and the run then reports
// what it finds.

#include "base/file_identity.h"
#include "refdb/reference_database.h"

#include <QString>

#include <ctime>
#include <memory>
#include <optional>

namespace nupera {

// What stat says of a file: its identity, and when its status (its
// permissions, its owner, its links) last changed, which a chmod moves and
// its contents' time does not.
struct FileState {
    FileIdentity identity;
    timespec statusChanged{};

    bool operator==(const FileState& other) const;
};

// Nothing when the path cannot be asked about.
std::optional<FileState> fileStateOf(const QString& path);

class KeyedDatabase {
public:
    // The states are taken before the database was opened and its password read.
    KeyedDatabase(refdb::ReferenceDatabase database, std::optional<FileState> databaseFile,
                  std::optional<FileState> settingsFile);

    KeyedDatabase(const KeyedDatabase&) = delete;
    KeyedDatabase& operator=(const KeyedDatabase&) = delete;

    // True while both files are still as they were when this was keyed.
    bool stillStandsFor(const QString& databasePath, const QString& settingsPath) const;

    refdb::ReferenceDatabase takeDatabase() && { return std::move(m_database); }

private:
    refdb::ReferenceDatabase m_database;
    std::optional<FileState> m_databaseFile;
    std::optional<FileState> m_settingsFile;
};

}  // namespace nupera
