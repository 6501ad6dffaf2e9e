#pragma once

// The OLE2 compound file around the workbook: every stream and storage is read
// into memory (the file is not kept open afterwards), and a new compound file is written
// with the same tree, in the same order, each stream as the caller gives it.

#include "base/save_system_calls.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

namespace nupera::xls {

// Writes a stream's bytes piece by piece through the function it is given.
using StreamWriter = std::function<void(const std::function<void(const char*, size_t)>& write)>;

struct CompoundEntry {
    QString name;
    bool isStorage = false;
    QByteArray data;      // a stream's bytes
    StreamWriter writer;  // when set, the stream's bytes at the save instead of data
    QByteArray classId;   // a storage's CLSID, 16 bytes (may be all zero)
    std::vector<CompoundEntry> children;
};

struct CompoundFile {
    CompoundEntry root;
    int sectorSize = 512;

    // Throws NotCompoundFile or WorkbookDamaged.
    static CompoundFile parse(const QByteArray& fileBytes);
    // The same, read from an open file sector by sector, so that the file is
    // never held whole beside the streams copied out of it; also throws
    // WorkbookUnreadable. `path` names the file in messages.
    static CompoundFile read(int fd, const QString& path, const SaveSystemCalls& calls = systemSaveCalls());
    // A stream directly below the root, the name compared without regard to case.
    CompoundEntry* findRootStream(const QString& name);
    // Writes the compound file into an open file; throws WorkbookSaveFailed.
    void writeTo(int fd) const;
};

// The first bytes of every compound file.
bool hasCompoundFileSignature(const QByteArray& header);

}  // namespace nupera::xls
