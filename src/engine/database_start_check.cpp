/*
 * Checks the reference database before work starts and words the messages for a missing or broken
 * file. keyServingDatabase reads the password, has openServingDatabase open the file and test its
 * prefecture, and bundles the open database with the file states taken beforehand.
 */
#include "engine/database_start_check.h"

#include "base/error.h"
#include "engine/normalization.h"
#include "refdb/database_password.h"
#include "refdb/secret_memory.h"

#include <QFileInfo>

namespace nupera {

std::optional<QString> databaseFileMissingMessage(const QString& databasePath, const QString& executableName)
{
    // A directory at this path counts as missing too.
    if (QFileInfo(databasePath).isFile())
        return std::nullopt;
    return QStringLiteral("★ ") + databasePath + QStringLiteral(" が存在しません ★\r\n\r\n < ") + executableName +
           QStringLiteral(" > と同じフォルダ配下に ") + databasePath + QStringLiteral(" を置いて下さい");
}

QString databaseBrokenMessage(const QString& databasePath)
{
    return QStringLiteral("この　") + QFileInfo(databasePath).fileName() +
           QStringLiteral("　は壊れています。　再度ダウンロードしてください");
}

std::optional<refdb::ReferenceDatabase> openServingDatabase(const QString& databasePath, const QByteArray& password)
{
    try {
        refdb::ReferenceDatabase database = refdb::ReferenceDatabase::open(databasePath, password);
        // A database naming another prefecture is destroyed on leaving the block and ends in the
        // same nullopt as a failed open.
        if (database.readTargetPrefecture() == kTargetPrefecture)
            return database;
    } catch (const Error&) {
        // Whatever went wrong, the user is told the same: the file is broken.
    }
    return std::nullopt;
}

std::unique_ptr<KeyedDatabase> keyServingDatabase(const QString& databasePath, const QString& settingsPath)
{
    // Taken first: a change while the database is opened counts as a change.
    std::optional<FileState> settingsFile = fileStateOf(settingsPath);
    std::optional<FileState> databaseFile = fileStateOf(databasePath);
    // Read outside the try block of openServingDatabase, so an error raised here reaches the
    // caller instead of becoming nullptr.
    QByteArray password = refdb::readDatabasePassword(settingsPath);
    // Tied to the scope, so the wipe also happens on the nullptr return or an exception.
    const refdb::WipedAtScopeEnd wiped(password);
    std::optional<refdb::ReferenceDatabase> database = openServingDatabase(databasePath, password);
    if (!database)
        return nullptr;
    return std::make_unique<KeyedDatabase>(std::move(*database), databaseFile, settingsFile);
}

}  // namespace nupera
