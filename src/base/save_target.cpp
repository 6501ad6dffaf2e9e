/*
 * Decides whether a save may replace the file a path names. checkSaveTarget runs the whole
 * sequence: the links on the way are checked first, then the path is resolved to its target, an
 * existing regular file is tested for replaceability, and lock files are looked for last. Nothing
 * is changed on disk, and each refusal is thrown as an Error. Messages name the path as the user
 * gave it, while the tests work on the resolved target.
 */
#include "base/save_target.h"

#include "base/error.h"
#include "base/kept_attributes.h"
#include "base/save_failure.h"
#include "base/trusted_links.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace nupera {

QString resolvedSaveTarget(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        // canonicalFilePath is empty when the link leads to nothing. The name the link holds is
        // used then, so that the save can create the file there and keep the link.
        const QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? info.symLinkTarget() : canonical;
    }
    return info.absoluteFilePath();
}

// For /d/a.xlsx this looks for /d/.~lock.a.xlsx# and then /d/~$a.xlsx, and returns the first one
// found.
std::optional<QString> lockFileOf(const QString& path)
{
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    for (const QString& lockName :
         {QStringLiteral(".~lock.") + info.fileName() + u'#', QStringLiteral("~$") + info.fileName()}) {
        const QString lockPath = folder.filePath(lockName);
        // exists() follows links and is false for a link that leads nowhere, so isSymLink is asked
        // as well.
        if (QFileInfo(lockPath).exists() || QFileInfo(lockPath).isSymLink())
            return lockPath;
    }
    return std::nullopt;
}

void checkReplaceable(const QString& shownPath, const QString& target, const struct stat& status)
{
    if (S_ISDIR(status.st_mode))
        throw saveFailed(shownPath, "target", EISDIR);
    if (!S_ISREG(status.st_mode))
        throw saveRefused(shownPath, QStringLiteral("ファイルではありません（名前付きパイプや装置などです）。"));
    // A file without any write permission is read-only for everyone, the
    // owner and root included, as it is for the spreadsheet application.
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        throw saveRefused(shownPath, QStringLiteral("ファイルが読み取り専用です。"
                                                    "書き込みを許可してから、もう一度実行して下さい。"));
    // The mode bits above do not tell whether this user may write, nor whether the file system is
    // mounted read-only; access answers both, and errno tells them apart.
    if (::access(QFile::encodeName(target).constData(), W_OK) != 0) {
        if (errno == EROFS)
            throw saveRefused(shownPath, QStringLiteral("ファイルが読み取り専用のファイルシステムにあります。"));
        throw saveRefused(shownPath, QStringLiteral("このファイルに書き込む権限がありません。"));
    }
    struct stat folder {};
    if (::stat(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), &folder) == 0)
        checkOwnershipKeepable(shownPath, status, folder);
    // A rename replaces one name only, and the others would keep the old content. The count
    // includes the name being saved: with st_nlink 3 the message speaks of 2 others.
    if (status.st_nlink > 1)
        throw Error(ErrorCode::WorkbookHasHardLinks,
                    QStringLiteral("ファイル「%1」には、ほかに %2 個の名前（ハードリンク）があります。"
                                   "保存すると、ほかの名前のほうは古い内容のまま残ってしまうため、保存しません。"
                                   "ファイルを複製して元のファイルと置き換えるなどしてリンクを解いてから、"
                                   "もう一度実行して下さい。元のファイルは変更されていません。")
                        .arg(shownPath)
                        .arg(status.st_nlink - 1));
}

void checkNotOpenElsewhere(const QString& shownPath, const QString& target)
{
    std::optional<QString> lockFile = lockFileOf(shownPath);
    // Reached through a link, the file may be locked under its real name, in another folder. When
    // both paths are the same, a second look would find nothing new.
    if (!lockFile && QFileInfo(shownPath).absoluteFilePath() != target)
        lockFile = lockFileOf(target);
    if (!lockFile)
        return;
    throw Error(ErrorCode::WorkbookOpenElsewhere,
                QStringLiteral("ファイル「%1」は他のプログラムで開かれています（ロックファイル「%2」があります）。"
                               "そのプログラムでファイルを閉じてから、もう一度実行して下さい。"
                               "どのプログラムも開いていないのにロックファイルが残っている場合は、"
                               "ロックファイルを削除して下さい。元のファイルは変更されていません。")
                    .arg(shownPath, QDir::toNativeSeparators(*lockFile)));
}

void checkSaveTarget(const QString& path)
{
    // Comes before the target is resolved and examined, so that a link planted by another user is
    // refused before anything is asked about the file behind it.
    checkLinksTrusted(path);
    const QString target = resolvedSaveTarget(path);
    struct stat status {};
    // What is no file at all is left to the reading of it to report.
    if (::stat(QFile::encodeName(target).constData(), &status) == 0 && S_ISREG(status.st_mode))
        checkReplaceable(path, target, status);
    checkNotOpenElsewhere(path, target);
}

}  // namespace nupera
