#pragma once

// The entries a save writes, deflated in chunks of a fixed size on several
// threads, as pigz does: each chunk is deflated on its own, primed with the
// 32 KiB before it, and ends on a byte boundary (a sync flush), so that the
// chunks in order are one raw deflate stream, and the CRC-32 of the whole is
// joined from theirs. Where the chunks begin depends only on the sizes, so the
// bytes are the same whatever the number of threads.

#include "formats/xlsx/entry_source.h"
#include "formats/xlsx/parallel_tasks.h"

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

struct DeflateLayout {
    qint64 chunkBytes = 512 * 1024;
    // An entry smaller than this is one chunk; a save of only such entries
    // starts no thread.
    qint64 chunkedFrom = 1024 * 1024;
    // Each deflating thread holds half a megabyte: past eight, the memory
    // outweighed the time gained.
    unsigned threads = std::min(workerThreads(), 8u);
};

// Throws what a source throws, and WorkbookSaveFailed when deflate fails.
std::vector<DeflatedEntry> deflateEntries(const std::vector<const EntrySource*>& sources,
                                          const DeflateLayout& layout = {});

}  // namespace nupera::xlsx
