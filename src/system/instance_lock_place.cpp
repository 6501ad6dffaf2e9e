/*
 * Chooses the lock's folder by trying candidates in order: the runtime folder, a cache subfolder
 * made on demand, then the temporary folder. The first two must pass isPrivateFolder; the last is
 * returned without that check.
 */
#include "system/instance_lock_place.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace nupera::ui {

bool isPrivateFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
#ifdef Q_OS_UNIX
    struct stat status {};
    // lstat: a symbolic link planted in the folder's place is no folder of ours.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    // Mode 0755 passes, since 0755 & 022 is 0; 0775 leaves 020 and is refused.
    return status.st_uid == ::getuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
#else
    return QFileInfo(path).isDir();
#endif
}

namespace {

QString privateCacheFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache))
        return {};
    const QString folder = QDir(cache).filePath(QStringLiteral("nupera-hokkaido"));
#ifdef Q_OS_UNIX
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
#else
    QDir().mkpath(folder);
#endif
    // The result of creating the folder is not looked at, because it fails when the folder already
    // exists; this check decides for new and existing folders alike.
    return isPrivateFolder(folder) ? folder : QString();
}

}  // namespace

QString instanceLockFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime))
        return runtime;
    if (const QString cache = privateCacheFolder(); !cache.isEmpty())
        return cache;
    return QDir::tempPath();
}

}  // namespace nupera::ui
