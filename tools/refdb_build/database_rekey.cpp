/*
 * Opens an existing database with its old password and has the connection re-key it to the new
 * one.
 */
#include "refdb_build/database_rekey.h"

#include "base/error.h"
#include "refdb/database_connection.h"

#include <QFileInfo>

#include <optional>

namespace nupera::refdb_build {

void rekeyReferenceDatabase(const QString& path, const QByteArray& oldPassword, const QByteArray& newPassword)
{
    if (!QFileInfo(path).isFile())
        throw Error(ErrorCode::DatabaseOpenFailed, QStringLiteral("%1 を開けません。").arg(path));
    // Optional, so that the connection is made inside the try block but outlives it. Only a
    // failure to open is reworded; an error from rekey passes through unchanged.
    std::optional<refdb::DatabaseConnection> db;
    try {
        // Never OpenMode::Create: a mistyped path must not become a new, empty database.
        db.emplace(refdb::DatabaseConnection::open(path, oldPassword, refdb::OpenMode::ReadWrite));
    } catch (const Error&) {
        throw Error(ErrorCode::DatabaseOpenFailed, QStringLiteral("%1 を今のパスワードで開けません。").arg(path));
    }
    db->rekey(newPassword);
    db->close();
}

}  // namespace nupera::refdb_build
