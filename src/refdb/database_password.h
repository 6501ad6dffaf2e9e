#pragma once

// The reference database's password is an installation setting: section
// [database], key password= of an INI file (nupera.ini beside the programs).

#include <QByteArray>
#include <QString>

namespace nupera::refdb {

// The settings file beside the running executable.
QString defaultSettingsPath();

// Turns core dumps off for the whole process first (secret_memory.h): every
// program that reads the password does so through here.
// Throws SettingsMissing when the file or the key is missing or the value is
// not 8 letters and digits. The messages name the file, never the value.
QByteArray readDatabasePassword(const QString& settingsPath);

}  // namespace nupera::refdb
