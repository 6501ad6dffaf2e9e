#include "system/desktop_environment.h"

#include "base/program_title.h"
#include "refdb/database_location.h"
#include "refdb/database_password.h"

#include <QDir>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace nupera::ui {

QString instanceLockFileName()
{
#ifdef Q_OS_UNIX
    const QString user = QString::number(::getuid());
#else
    const QString user = qEnvironmentVariable("USERNAME");
#endif
    return QStringLiteral("nupera-hokkaido-%1.lock").arg(user);
}

DesktopEnvironment DesktopEnvironment::standard()
{
    DesktopEnvironment environment;
    // Beside the executable too, where an installed package keeps it, so
    // that the program can start in the user's own folder.
    environment.databasePath = refdb::locateReferenceDatabase();
    environment.settingsPath = refdb::defaultSettingsPath();
    environment.spreadsheetProbe = std::make_shared<SystemSpreadsheetProbe>();
    environment.instanceLockPath = QDir::temp().filePath(instanceLockFileName());
    return environment;
}

}  // namespace nupera::ui
