#pragma once

// A workbook file read whole for editing, with the identity it had when it was
// opened, so that the save can tell whether another program changed it since.
// Both workbook engines read through here and differ only in their size limit.

#include "base/file_identity.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace nupera {

struct WorkbookFile {
    QByteArray bytes;
    std::optional<FileIdentity> identity;
};

// Throws WorkbookNotFound or WorkbookUnreadable; checkSize throws the engine's
// own error for a file it will not take, and sees the size before the read and
// again after it, since the file may grow in between.
WorkbookFile readWorkbookFile(const QString& path, const std::function<void(qint64)>& checkSize);

}  // namespace nupera
