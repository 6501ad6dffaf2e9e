#include "base/atomic_save.h"

#include "base/error.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace nupera::xls {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    bool close()
    {
        if (m_fd < 0)
            return true;
        const bool ok = ::close(m_fd) == 0;
        m_fd = -1;
        return ok;
    }

private:
    int m_fd;
};

// Removes the temporary file unless it was put in place.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : m_path(std::move(path)) {}
    ~TemporaryFile()
    {
        if (!m_kept)
            ::unlink(m_path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& path() const { return m_path; }
    void keep() { m_kept = true; }

private:
    std::string m_path;
    bool m_kept = false;
};

[[noreturn]] void throwSaveFailed(const QString& target, const char* step, int error)
{
    throw Error(ErrorCode::WorkbookSaveFailed,
                QStringLiteral("ブック「%1」を保存できませんでした（%2: %3）。元のファイルはそのまま残っています。"
                               "保存先のフォルダに書き込めるか、空き容量が足りているかを確かめて下さい。")
                    .arg(target, QString::fromLatin1(step), QString::fromLocal8Bit(std::strerror(error))));
}

// The file a path names, through every symbolic link; the path itself when
// nothing is there yet.
QString resolvedTarget(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? info.symLinkTarget() : canonical;
    }
    return info.absoluteFilePath();
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void writeAll(int fd, const QByteArray& bytes, const QString& target)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throwSaveFailed(target, "write", errno);
        }
        data += written;
        left -= written;
    }
}

}  // namespace

void writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    writeFileAtomically(path, [&](int fd) { writeAll(fd, bytes, path); });
}

void writeFileAtomically(const QString& path, const std::function<void(int fd)>& writeContents)
{
    const QString target = resolvedTarget(path);
    const QFileInfo targetInfo(target);
    const std::string targetPath = QFile::encodeName(target).toStdString();
    const std::string folder = QFile::encodeName(targetInfo.absolutePath()).toStdString();

    struct stat existing {};
    const bool exists = ::stat(targetPath.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        throwSaveFailed(path, "target", EISDIR);

    std::string pattern = folder + "/." + QFile::encodeName(targetInfo.fileName()).toStdString() + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throwSaveFailed(path, "create", errno);
    TemporaryFile temporary(pattern);
    FileDescriptor file(fd);

    writeContents(file.get());
    const mode_t mode = exists ? (existing.st_mode & 07777) : newFileMode();
    if (::fchmod(file.get(), mode) != 0)
        throwSaveFailed(path, "chmod", errno);
    if (exists) {
        // Keeps the owner where the saver may (root); otherwise the saver owns the new file.
        [[maybe_unused]] const int owned = ::fchown(file.get(), existing.st_uid, existing.st_gid);
    }
    if (::fsync(file.get()) != 0)
        throwSaveFailed(path, "fsync", errno);
    if (!file.close())
        throwSaveFailed(path, "close", errno);
    if (::rename(temporary.path().c_str(), targetPath.c_str()) != 0)
        throwSaveFailed(path, "rename", errno);
    temporary.keep();

    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY));
    if (directory.get() >= 0)
        ::fsync(directory.get());  // the rename is done; a folder that cannot be flushed changes nothing
}

}  // namespace nupera::xls
