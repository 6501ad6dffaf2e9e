#pragma once

// A workbook file opened for editing, with the identity it had when it was
// opened, so that the save can tell whether another program changed it since.
// Both workbook engines open it through here and differ only in their size
// limit; one reads it whole, the other reads only the parts it needs.

#include "base/file_identity.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace nupera {

struct WorkbookFile {
    QByteArray bytes;
    std::optional<FileIdentity> identity;
};

// The file open for reading; it closes with this object.
struct OpenWorkbookFile {
    std::unique_ptr<QFile> file;
    qint64 size = 0;  // when it was opened
    std::optional<FileIdentity> identity;

    int descriptor() const { return file->handle(); }
};

// `path` open for reading, when it is a regular file; anything else (a
// folder, a FIFO, a device) is refused without waiting on it. Throws
// WorkbookNotFound or WorkbookUnreadable.
std::unique_ptr<QFile> openRegularFile(const QString& path);

// Throws WorkbookNotFound or WorkbookUnreadable; checkSize throws the engine's
// own error for a file it will not take, and sees the size before the file is
// opened and again once it is open, since the file may grow in between.
OpenWorkbookFile openWorkbookFile(const QString& path, const std::function<void(qint64)>& checkSize);

// The same, read whole; checkSize also sees the size that was read.
WorkbookFile readWorkbookFile(const QString& path, const std::function<void(qint64)>& checkSize);

}  // namespace nupera
