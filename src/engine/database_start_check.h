#pragma once

// The checks of the reference database before any work starts: the file is
// there, it opens with the password, and it serves 北海道. The desktop
// program and the converter show the same messages.

#include "engine/keyed_database.h"
#include "refdb/reference_database.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace nupera {

// The message when no file is at databasePath; executableName is the
// program the user is told to put the file beside.
std::optional<QString> databaseFileMissingMessage(const QString& databasePath, const QString& executableName);

// The message for a database that does not open or does not serve 北海道.
QString databaseBrokenMessage(const QString& databasePath);

// The open database when it opens and names 北海道; nullopt for any failure,
// which the user is told as a broken file, never as a password problem.
std::optional<refdb::ReferenceDatabase> openServingDatabase(const QString& databasePath, const QByteArray& password);

// openServingDatabase with the password of the settings file, which is wiped
// once the database is keyed; the database is kept, open, with the states of
// both files, for the run to take over. nullptr when it does not serve; a
// settings file without a password fails as reading it fails.
std::unique_ptr<KeyedDatabase> keyServingDatabase(const QString& databasePath, const QString& settingsPath);

}  // namespace nupera
