#pragma once

// The reference database and settings file that the window tests of the run
// write beside their workbooks — 甲町 merged into 乙町 (0123456), 高町 as it
// is (0440000), 髙 a variant of 高 — and the environment that finds them.

#include "system/desktop_environment.h"
#include "test_database.h"

#include <QString>
#include <QTemporaryDir>

namespace nupera::test {

inline void writeRunDatabase(const QTemporaryDir& dir)
{
    testing::TestDatabaseContent content;
    content.variants = {{QStringLiteral("髙"), QStringLiteral("高")}};
    content.addresses = {{QStringLiteral("甲町"), "0123456", QStringLiteral("乙町"), 1},
                         {QStringLiteral("高町"), "0440000", QStringLiteral("高町"), 0}};
    testing::writeTestDatabase(dir.filePath(QStringLiteral("ref.MDB")), content);
    testing::writeSettingsFile(dir.filePath(QStringLiteral("nupera.ini")));
}

inline ui::DesktopEnvironment runEnvironment(const QTemporaryDir& dir)
{
    ui::DesktopEnvironment environment;
    environment.databasePath = dir.filePath(QStringLiteral("ref.MDB"));
    environment.settingsPath = dir.filePath(QStringLiteral("nupera.ini"));
    return environment;
}

}  // namespace nupera::test
