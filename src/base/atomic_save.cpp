#include "base/atomic_save.h"

#include "base/error.h"
#include "base/kept_attributes.h"
#include "base/save_failure.h"
#include "base/save_target.h"
#include "base/save_temporary_file.h"
#include "base/trusted_links.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace nupera {
namespace {

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void writeAll(int fd, const QByteArray& bytes, const QString& shownPath, const SaveSystemCalls& calls)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = calls.write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw saveFailed(shownPath, "write", errno);
        }
        data += written;
        left -= written;
    }
}

std::optional<struct stat> statusOf(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return status;
}

Error changedSinceRead(const QString& shownPath, bool gone)
{
    const QString what = gone
                             ? QStringLiteral("読み込んだ後に削除されたか、名前が変えられました。")
                             : QStringLiteral("読み込んだ後に他のプログラムによって変更されたか、置き換えられました。");
    return Error(ErrorCode::WorkbookChangedSinceRead,
                 QStringLiteral("ファイル「%1」は%2その内容を失わないよう、保存しませんでした。"
                                "ファイルを開き直してから、もう一度実行して下さい。")
                     .arg(shownPath, what));
}

// The file a save may replace, and what it must still be when the new file
// goes into place.
struct Target {
    QString shownPath;
    QString path;
    std::string encodedPath;
    std::string folder;
    std::string name;
    std::optional<struct stat> status;  // when the save began
    std::optional<FileIdentity> expected;
    bool mustExist = false;
};

Target targetOf(const QString& path, const SaveOptions& options)
{
    Target target;
    target.shownPath = path;
    target.path = resolvedSaveTarget(path);
    const QFileInfo info(target.path);
    target.encodedPath = QFile::encodeName(target.path).toStdString();
    target.folder = QFile::encodeName(info.absolutePath()).toStdString();
    target.name = QFile::encodeName(info.fileName()).toStdString();
    target.status = statusOf(target.encodedPath);
    target.mustExist = options.expected.has_value();
    target.expected = options.expected;
    if (!target.expected && target.status)
        target.expected = FileIdentity::of(*target.status);
    return target;
}

// The refusals that another program can bring about at any moment: checked
// before the save and once more right before the rename.
void checkStillTheSame(const Target& target)
{
    const std::optional<struct stat> now = statusOf(target.encodedPath);
    if (!now) {
        if (target.expected)
            throw changedSinceRead(target.shownPath, true);
    } else if (!target.expected || !(FileIdentity::of(*now) == *target.expected)) {
        throw changedSinceRead(target.shownPath, false);
    }
    checkNotOpenElsewhere(target.shownPath, target.path);
}

}  // namespace

FileIdentity writeFileAtomically(const QString& path, const QByteArray& bytes, const SaveOptions& options)
{
    return writeFileAtomically(
        path, [&](int fd) { writeAll(fd, bytes, path, *options.calls); }, options);
}

FileIdentity writeFileAtomically(const QString& path, const std::function<void(int fd)>& writeContents,
                                 const SaveOptions& options)
{
    const SaveSystemCalls& calls = *options.calls;
    checkLinksTrusted(path);
    const Target target = targetOf(path, options);
    if (target.mustExist && !target.status)
        throw changedSinceRead(path, true);
    if (target.status)
        checkReplaceable(path, target.path, *target.status);
    checkStillTheSame(target);
    removeLeftoverTemporaryFiles(target.folder, target.name, calls);

    SaveTemporaryFile temporary(target.folder, target.name, calls, path);
    try {
        writeContents(temporary.fd());
    } catch (const ContentsWriteFailed& failure) {
        throw saveFailed(path, failure.step, failure.error);
    }
    // The owner first: a change of owner clears the set-ID bits the mode then restores.
    if (target.status)
        keepOwnership(temporary.fd(), path, *target.status, calls);
    const mode_t mode = target.status ? (target.status->st_mode & 07777) : newFileMode();
    if (calls.fchmod(temporary.fd(), mode) != 0)
        throw saveFailed(path, "fchmod", errno);
    // After the mode, which would otherwise rewrite the ACL's mask.
    if (target.status)
        copyExtendedAttributes(target.encodedPath, temporary.fd(), path, calls);
    if (calls.fsync(temporary.fd()) != 0)
        throw saveFailed(path, "fsync", errno);
    struct stat written {};
    if (calls.fstat(temporary.fd(), &written) != 0)
        throw saveFailed(path, "fstat", errno);

    checkStillTheSame(target);
    if (calls.rename(temporary.path().c_str(), target.encodedPath.c_str()) != 0)
        throw saveFailed(path, "rename", errno);
    temporary.renamed();
    // The new file is in place and complete. A folder that cannot be flushed
    // (some network and FUSE file systems refuse it) changes nothing of that;
    // SQLite ignores the same failure for the same reason.
    [[maybe_unused]] const int synced = calls.syncDirectory(target.folder.c_str());
    return FileIdentity::of(written);
}

}  // namespace nupera
