#include "base/opened_workbook_file.h"

#include "base/error.h"
#include "base/read_failure.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nupera {
namespace {

Error notAFile(const QString& path)
{
    return Error(ErrorCode::WorkbookUnreadable,
                 QStringLiteral("「%1」はファイルではないため読み込めません。").arg(path));
}

}  // namespace

std::unique_ptr<QFile> openRegularFile(const QString& path)
{
    // Without O_NONBLOCK the open of a FIFO waits for a writer, forever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            throw Error(ErrorCode::WorkbookNotFound, QStringLiteral("ファイル「%1」が見つかりません。").arg(path));
        throw readFailed(path, error, QString::fromLocal8Bit(std::strerror(error)));
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw notAFile(path);
    }
    // Reads of a regular file wait for the disk as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>(path);
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw readFailed(path, 0, file->errorString());
    }
    return file;
}

OpenWorkbookFile openWorkbookFile(const QString& path, const std::function<void(qint64)>& checkSize)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw Error(ErrorCode::WorkbookNotFound, QStringLiteral("ファイル「%1」が見つかりません。").arg(path));
    if (!info.isFile())
        throw notAFile(path);
    checkSize(info.size());
    OpenWorkbookFile opened;
    opened.file = openRegularFile(path);
    // Taken before any byte is read: whatever changes the file from now on shows at the save.
    opened.identity = identityOfDescriptor(opened.descriptor());
    opened.size = opened.identity ? static_cast<qint64>(opened.identity->size) : opened.file->size();
    checkSize(opened.size);
    return opened;
}

WorkbookFile readWorkbookFile(const QString& path, const std::function<void(qint64)>& checkSize)
{
    OpenWorkbookFile opened = openWorkbookFile(path, checkSize);
    // Into a buffer of the size the file has: read to its end in growing
    // steps, a large workbook took nearly twice its size.
    QByteArray bytes(static_cast<qsizetype>(opened.size), Qt::Uninitialized);
    errno = 0;
    const qint64 got = opened.file->read(bytes.data(), opened.size);
    // The failed read's own errno, before anything else can change it.
    int readError = got < 0 ? errno : 0;
    bytes.truncate(static_cast<qsizetype>(std::max<qint64>(got, 0)));
    if (got >= 0) {
        bytes += opened.file->readAll();  // what was added to it since, as the whole was read before
        readError = errno;
    }
    if (opened.file->error() != QFileDevice::NoError)
        throw Error(ErrorCode::WorkbookUnreadable, QStringLiteral("ファイル「%1」を最後まで読み込めません。%2（%3）。")
                                                       .arg(path, readReason(readError), opened.file->errorString()));
    checkSize(bytes.size());
    return WorkbookFile{std::move(bytes), opened.identity};
}

}  // namespace nupera
