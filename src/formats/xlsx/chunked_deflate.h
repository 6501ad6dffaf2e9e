#pragma once

// The entries a save writes, deflated a part at a time on several threads,
// as pigz does: each part is deflated on its own and ends on a byte boundary
// (as after a sync flush), so that the parts in order are one raw deflate
// stream, and the CRC-32 of the whole is joined from theirs. The parts are fixed by the
// entries, so the bytes are the same whatever the number of threads.

#include "formats/xlsx/entry_source.h"
#include "base/parallel_tasks.h"

#include <QByteArray>

#include <algorithm>
#include <vector>

namespace nupera::xlsx {

struct DeflatedEntry {
    std::vector<QByteArray> pieces;  // the raw deflate stream, in order
    quint32 crc = 0;                 // of the uncompressed bytes
    qint64 size = 0;                 // uncompressed
    qint64 compressedSize() const;
};

// Each deflating thread holds about 3 MB while it works (the deflater's
// state, a piece of up to 1 MiB, its output and the edits of its part): past twelve, the time gained was
// within the noise and the memory was not.
inline unsigned deflateThreads() { return std::min(workerThreads(), 12u); }

// Entries of one part each are deflated on the caller's thread alone.
// Throws what making a part throws, and WorkbookSaveFailed when deflate fails.
std::vector<DeflatedEntry> deflateEntries(const std::vector<const EntryParts*>& entries,
                                          unsigned threads = deflateThreads());

}  // namespace nupera::xlsx
