/*
 * Builds the lock's file name from the numeric user id on Unix and from USERNAME elsewhere, for
 * example nupera-hokkaido-1000.lock.
 */
#include "system/desktop_environment.h"

#include "base/program_title.h"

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

}  // namespace nupera::ui
