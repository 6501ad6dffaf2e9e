/*
 * Assembles the default surroundings of the desktop program: database path, settings path,
 * spreadsheet probe and lock path.
 */
#include "shell/desktop_environment.h"

#include "platform/refdb/database_password.h"
#include "shell/program_title.h"

#include <QDir>

namespace nupera::ui {

DesktopEnvironment DesktopEnvironment::standard()
{
    DesktopEnvironment environment;
    environment.databasePath = referenceDatabaseFileName();
    environment.settingsPath = refdb::defaultSettingsPath();
    environment.spreadsheetProbe = std::make_shared<SystemSpreadsheetProbe>();
    // The temporary folder makes this path independent of the working directory.
    environment.instanceLockPath = QDir::temp().filePath(QStringLiteral("nupera-hokkaido.lock"));
    return environment;
}

}  // namespace nupera::ui
