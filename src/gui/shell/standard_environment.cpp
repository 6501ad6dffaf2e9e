#include "gui/shell/standard_environment.h"

#include "refdb/database_location.h"
#include "refdb/database_password.h"
#include "system/instance_lock_place.h"

#include <QDir>

#include <memory>

namespace nupera::ui {

DesktopEnvironment standardEnvironment()
{
    DesktopEnvironment environment;
    // Beside the executable first, where an installed package keeps it, so
    // that the program can start in the user's own folder.
    environment.databasePath = refdb::locateReferenceDatabase();
    environment.settingsPath = refdb::defaultSettingsPath();
    environment.spreadsheetProbe = std::make_shared<SystemSpreadsheetProbe>();
    environment.instanceLockPath = QDir(instanceLockFolder()).filePath(instanceLockFileName());
    return environment;
}

}  // namespace nupera::ui
