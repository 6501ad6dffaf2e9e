/*
 * Decides whether a database opened earlier may still be used, by comparing the stored file states
 * with fresh ones from stat.
 */
#include "engine/keyed_database.h"

#include <QFile>

#include <sys/stat.h>

namespace nupera {

bool FileState::operator==(const FileState& other) const
{
    // timespec has no comparison of its own, so seconds and nanoseconds are compared one by one.
    return identity == other.identity && statusChanged.tv_sec == other.statusChanged.tv_sec &&
           statusChanged.tv_nsec == other.statusChanged.tv_nsec;
}

std::optional<FileState> fileStateOf(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileState{FileIdentity::of(status), status.st_ctim};
}

KeyedDatabase::KeyedDatabase(refdb::ReferenceDatabase database, std::optional<FileState> databaseFile,
                             std::optional<FileState> settingsFile)
    : m_database(std::move(database)),
      m_databaseFile(databaseFile),
      m_settingsFile(settingsFile)
{
}

bool KeyedDatabase::stillStandsFor(const QString& databasePath, const QString& settingsPath) const
{
    // A file that could not be asked about then proves nothing now.
    if (!m_databaseFile || !m_settingsFile)
        return false;
    // Both stored states are set here, so a file that stat can no longer reach gives nullopt,
    // which compares unequal.
    return fileStateOf(databasePath) == m_databaseFile && fileStateOf(settingsPath) == m_settingsFile;
}

}  // namespace nupera
