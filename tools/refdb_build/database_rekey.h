#pragma once

// Gives an existing reference database a new password, as an installation
// does when it draws its own: SQLCipher re-encrypts every page in place.

#include <QByteArray>
#include <QString>

namespace nupera::refdb_build {

// Throws DatabaseOpenFailed when the file cannot be opened or the old password
// does not open it, DatabaseDamaged when re-keying fails; the file then still
// opens with its old password. Neither password goes into a message.
void rekeyReferenceDatabase(const QString& path, const QByteArray& oldPassword, const QByteArray& newPassword);

}  // namespace nupera::refdb_build
