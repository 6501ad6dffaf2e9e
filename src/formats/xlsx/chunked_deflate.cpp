#include "formats/xlsx/chunked_deflate.h"

#include "base/error.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <new>

namespace nupera::xlsx {
namespace {

// libdeflate's level 5 makes entries a few per cent smaller than zlib's
// level 6, which earlier saves used, in about half the time.
constexpr int kLevel = 5;
constexpr int kRawDeflateWindowBits = -15;
// What one call deflates at most: a part larger than this (a small sheet
// with many new cells is one part) is deflated in pieces of this size, so
// that a thread holds at most about twice this much.
constexpr qint64 kPieceBytes = 1024 * 1024;
constexpr size_t kScratchBytes = 64 * 1024;

[[noreturn]] void throwDeflateFailed()
{
    throw Error(ErrorCode::WorkbookSaveFailed, QStringLiteral("保存するブックを作れませんでした（圧縮）。"));
}

struct Chunk {
    size_t entry, part;
    bool last;  // the entry's last part
};

struct DeflatedChunk {
    QByteArray bytes;
    quint32 crc = 0;
    qint64 size = 0;  // uncompressed
};

struct CompressorFree {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorFree>;

Compressor newCompressor()
{
    Compressor compressor(libdeflate_alloc_compressor(kLevel));
    if (!compressor)
        throw std::bad_alloc();
    return compressor;
}

struct InflaterEnd {
    void operator()(z_stream* stream) const { inflateEnd(stream); }
};

// Where a whole raw deflate stream's final block begins and where it ends,
// in bits from the stream's start. zlib's inflate stops at every block's
// end when asked to (Z_BLOCK) and says then how many bits of its last byte
// it has not used, as zlib's gzjoin relies on. Inflating costs a tenth of
// deflating the same bytes.
struct FinalBlock {
    qint64 beginBit = 0, endBit = 0;
};

FinalBlock finalBlockOf(const QByteArray& stream, qint64 inflatedSize)
{
    z_stream inflater{};
    const int status = inflateInit2(&inflater, kRawDeflateWindowBits);
    if (status == Z_MEM_ERROR)
        throw std::bad_alloc();
    if (status != Z_OK)
        throwDeflateFailed();
    const std::unique_ptr<z_stream, InflaterEnd> ended(&inflater);
    std::unique_ptr<Bytef[]> scratch(new Bytef[kScratchBytes]);
    inflater.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    inflater.avail_in = static_cast<uInt>(stream.size());
    qint64 blockBegin = 0;
    for (;;) {
        inflater.next_out = scratch.get();
        inflater.avail_out = kScratchBytes;
        if (inflate(&inflater, Z_BLOCK) != Z_OK)
            throwDeflateFailed();  // libdeflate's own stream did not inflate: save nothing
        const bool atBlockEnd = inflater.data_type & 128;
        if (!atBlockEnd)
            continue;
        const qint64 bit = static_cast<qint64>(inflater.total_in) * 8 - (inflater.data_type & 7);
        if (inflater.data_type & 64) {
            if (static_cast<qint64>(inflater.total_out) != inflatedSize)
                throwDeflateFailed();
            return {blockBegin, bit};
        }
        blockBegin = bit;
    }
}

// A whole stream made into one that goes on: its final block is no longer
// marked final, and it ends on a byte boundary with an empty stored block,
// as a zlib sync flush ends a stream's part. Streams so made, followed by
// a whole one, are one stream.
void makeContinued(QByteArray& stream, FinalBlock block)
{
    stream.data()[block.beginBit / 8] &= static_cast<char>(~(1u << (block.beginBit % 8)));
    // The stored block's header, three zero bits (not final, stored), and
    // zeros to the byte's end; then its length 0 and the length's complement.
    const qint64 headerEnd = block.endBit + 3;
    const qsizetype from = static_cast<qsizetype>(block.endBit / 8);
    stream.resize(static_cast<qsizetype>((headerEnd + 7) / 8));
    stream.data()[from] &= static_cast<char>((1u << (block.endBit % 8)) - 1);
    std::fill(stream.begin() + from + 1, stream.end(), '\0');
    stream.append("\x00\x00\xff\xff", 4);
}

QByteArray deflatePiece(libdeflate_compressor* compressor, const char* bytes, qint64 size, bool last)
{
    QByteArray stream(static_cast<qsizetype>(libdeflate_deflate_compress_bound(compressor, static_cast<size_t>(size))),
                      Qt::Uninitialized);
    const size_t made = libdeflate_deflate_compress(compressor, bytes, static_cast<size_t>(size), stream.data(),
                                                    static_cast<size_t>(stream.size()));
    if (made == 0)
        throwDeflateFailed();
    stream.truncate(static_cast<qsizetype>(made));
    if (!last)
        makeContinued(stream, finalBlockOf(stream, size));
    return stream;
}

void readExactly(const EntrySource& source, qint64 at, char* into, qint64 size)
{
    for (qint64 got; size > 0; at += got, into += got, size -= got) {
        got = source.readAt(at, into, size);
        if (got <= 0)
            throwDeflateFailed();  // shorter than it said: nothing sound to save
    }
}

DeflatedChunk deflateChunk(const EntrySource& source, const Chunk& chunk)
{
    const Compressor compressor = newCompressor();
    const qint64 size = source.size();
    QByteArray buffer(static_cast<qsizetype>(std::min(kPieceBytes, size)), Qt::Uninitialized);
    DeflatedChunk deflated;
    deflated.size = size;
    // An empty part adds nothing to the stream; an empty entry is one final block.
    if (size == 0 && chunk.last)
        deflated.bytes = deflatePiece(compressor.get(), buffer.constData(), 0, true);
    for (qint64 at = 0; at < size;) {
        const qint64 piece = std::min<qint64>(buffer.size(), size - at);
        readExactly(source, at, buffer.data(), piece);
        deflated.crc = libdeflate_crc32(deflated.crc, buffer.constData(), static_cast<size_t>(piece));
        at += piece;
        deflated.bytes += deflatePiece(compressor.get(), buffer.constData(), piece, chunk.last && at == size);
    }
    // A lone piece is taken over with the room deflate's bound asked for,
    // many times what it needed: a save of thousands of chunks held that
    // room in hundreds of megabytes until the archive was written.
    deflated.bytes.squeeze();
    return deflated;
}

std::vector<Chunk> chunksOf(const std::vector<const EntryParts*>& entries)
{
    std::vector<Chunk> chunks;
    for (size_t entry = 0; entry < entries.size(); ++entry) {
        const size_t count = std::max<size_t>(entries[entry]->count(), 1);
        for (size_t part = 0; part < count; ++part)
            chunks.push_back({entry, part, part + 1 == count});
    }
    return chunks;
}

}  // namespace

qint64 DeflatedEntry::compressedSize() const
{
    qint64 total = 0;
    for (const QByteArray& piece : pieces)
        total += piece.size();
    return total;
}

std::vector<DeflatedEntry> deflateEntries(const std::vector<const EntryParts*>& entries, unsigned threads)
{
    const std::vector<Chunk> chunks = chunksOf(entries);
    std::vector<DeflatedChunk> deflated(chunks.size());
    runTasks(chunks.size(), chunks.size() > entries.size() ? threads : 1, [&](size_t i) {
        const std::unique_ptr<EntrySource> part = entries[chunks[i].entry]->part(chunks[i].part);
        deflated[i] = deflateChunk(*part, chunks[i]);
    });
    std::vector<DeflatedEntry> result(entries.size());
    for (size_t i = 0; i < chunks.size(); ++i) {
        DeflatedEntry& entry = result[chunks[i].entry];
        entry.crc = entry.pieces.empty()
                        ? deflated[i].crc
                        : static_cast<quint32>(crc32_combine(entry.crc, deflated[i].crc, deflated[i].size));
        entry.size += deflated[i].size;
        entry.pieces.push_back(std::move(deflated[i].bytes));
    }
    return result;
}

}  // namespace nupera::xlsx
