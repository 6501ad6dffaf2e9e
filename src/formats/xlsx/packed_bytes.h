#pragma once

// A large part's bytes kept deflated, in chunks each deflated on its own at
// the fastest level, for as long as nothing but a save needs them: a shared
// string table of half a gigabyte is held in a tenth of it once its items
// are read, and a save reads any stretch of it back from the chunks that
// hold it, on several threads at once.

#include "formats/xlsx/entry_source.h"

#include <QByteArray>

#include <vector>

namespace nupera::xlsx {

class PackedBytes final : public EntrySource {
public:
    // Deflated on up to as many threads as workerThreads() says.
    explicit PackedBytes(QByteArrayView bytes, qsizetype chunkBytes = qsizetype(256) << 10);

    qint64 size() const override { return m_size; }
    // WorkbookSaveFailed when a chunk does not inflate to its size, which
    // only a fault of memory could make it do.
    qint64 readAt(qint64 at, char* into, qint64 most) const override;
    // What the chunks take.
    qint64 packedSize() const;

private:
    std::vector<QByteArray> m_chunks;
    qsizetype m_chunkBytes;
    qint64 m_size;
};

}  // namespace nupera::xlsx
