/*
 * Deflates bytes in chunks of a fixed size, each a stream of its own, and inflates only the chunks
 * a read touches. The constructor fills the chunk list in parallel and nothing changes it
 * afterwards, so several threads can read at once, each call with its own decompressor and buffer.
 * A chunk's position follows from its index, so no offsets are stored.
 */
#include "formats/xlsx/packed_bytes.h"

#include "base/parallel_tasks.h"
#include "formats/xlsx/xlsx_errors.h"

#include <libdeflate.h>

#include <algorithm>
#include <memory>
#include <new>

namespace nupera::xlsx {
namespace {

// The fastest: the chunks are read back once, by the save.
constexpr int kPackingLevel = 1;

struct CompressorFree {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};
struct DecompressorFree {
    void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

QByteArray packed(libdeflate_compressor* compressor, QByteArrayView bytes)
{
    QByteArray out(static_cast<qsizetype>(libdeflate_deflate_compress_bound(compressor, bytes.size())),
                   Qt::Uninitialized);
    const size_t made = libdeflate_deflate_compress(compressor, bytes.data(), bytes.size(), out.data(), out.size());
    if (made == 0)
        throw std::bad_alloc();  // the bound always suffices
    out.truncate(static_cast<qsizetype>(made));
    // Truncating alone would keep the worst-case allocation for as long as the chunk lives.
    out.squeeze();
    return out;
}

}  // namespace

// A chunk size below 1 is raised to 1, which keeps the divisions by it valid.
PackedBytes::PackedBytes(QByteArrayView bytes, qsizetype chunkBytes)
    : m_chunkBytes(std::max<qsizetype>(chunkBytes, 1)),
      m_size(bytes.size())
{
    // Rounded up: 600 KiB in chunks of 256 KiB make 3, the last of 88 KiB. Sized beforehand, so
    // that each task writes only its own element.
    m_chunks.resize(static_cast<size_t>((bytes.size() + m_chunkBytes - 1) / m_chunkBytes));
    runTasks(m_chunks.size(), workerThreads(), [&](size_t i) {
        // A compressor holds working state and cannot be shared by tasks running at once.
        const std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(
            libdeflate_alloc_compressor(kPackingLevel));
        if (!compressor)
            throw std::bad_alloc();
        const qsizetype begin = static_cast<qsizetype>(i) * m_chunkBytes;
        m_chunks[i] = packed(compressor.get(), bytes.sliced(begin, std::min(m_chunkBytes, bytes.size() - begin)));
    });
}

qint64 PackedBytes::readAt(qint64 at, char* into, qint64 most) const
{
    const std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor)
        throw std::bad_alloc();
    QByteArray chunk(m_chunkBytes, Qt::Uninitialized);
    qint64 filled = 0;
    // Reading 300 KiB from 200 KiB on, with 256 KiB chunks, takes 56 KiB from chunk 0 and 244 KiB
    // from chunk 1.
    while (filled < most && at < m_size) {
        const size_t index = static_cast<size_t>(at / m_chunkBytes);
        const qint64 chunkBegin = static_cast<qint64>(index) * m_chunkBytes;
        const qint64 chunkSize = std::min<qint64>(m_chunkBytes, m_size - chunkBegin);
        const QByteArray& deflated = m_chunks[index];
        size_t inflated = 0;
        // Even a read of a few bytes inflates the whole chunk, since a deflate stream is decoded
        // from its start.
        if (libdeflate_deflate_decompress(decompressor.get(), deflated.constData(), deflated.size(), chunk.data(),
                                          static_cast<size_t>(chunkSize), &inflated) != LIBDEFLATE_SUCCESS ||
            static_cast<qint64>(inflated) != chunkSize)
            throw Error(ErrorCode::WorkbookSaveFailed, QStringLiteral("保存するブックを作れませんでした（読み戻し）。"));
        const qint64 offset = at - chunkBegin;
        const qint64 taken = std::min(chunkSize - offset, most - filled);
        std::copy_n(chunk.constData() + offset, taken, into + filled);
        filled += taken;
        at += taken;
    }
    return filled;
}

qint64 PackedBytes::packedSize() const
{
    qint64 total = 0;
    for (const QByteArray& chunk : m_chunks)
        total += chunk.size();
    return total;
}

}  // namespace nupera::xlsx
