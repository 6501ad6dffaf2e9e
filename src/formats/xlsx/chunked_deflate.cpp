#include "formats/xlsx/chunked_deflate.h"

#include "base/error.h"

#include <zlib.h>

#include <algorithm>
#include <new>

namespace nupera::xlsx {
namespace {

// The level libzip deflated with before: the same sizes as earlier saves.
constexpr int kLevel = 6;
constexpr int kRawDeflateWindowBits = -15;
// libzip's memory level for an entry deflated whole, so that a small part's
// bytes are those earlier saves wrote; a chunk takes less memory, as many
// are deflated at once, at no cost in size worth counting.
constexpr int kWholeMemoryLevel = 9;
constexpr int kChunkMemoryLevel = 8;
constexpr qint64 kReadBytes = 64 * 1024;

[[noreturn]] void throwDeflateFailed()
{
    throw Error(ErrorCode::WorkbookSaveFailed, QStringLiteral("保存するブックを作れませんでした（圧縮）。"));
}

struct Chunk {
    size_t entry, part;
    bool whole, last;  // the entry's only part; its last
};

struct DeflatedChunk {
    QByteArray bytes;
    quint32 crc = 0;
    qint64 size = 0;  // uncompressed
};

// One raw deflate stream, its output growing as it is made.
class Deflater {
public:
    // XML deflates to about an eighth; the output doubles when it does not.
    Deflater(qint64 inputBytes, int memoryLevel)
        : m_output(static_cast<qsizetype>(std::max<qint64>(inputBytes / 8, 4096)), Qt::Uninitialized)
    {
        const int status =
            deflateInit2(&m_stream, kLevel, Z_DEFLATED, kRawDeflateWindowBits, memoryLevel, Z_DEFAULT_STRATEGY);
        if (status == Z_MEM_ERROR)
            throw std::bad_alloc();
        if (status != Z_OK)
            throwDeflateFailed();
    }
    ~Deflater() { deflateEnd(&m_stream); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // With Z_NO_FLUSH until all of `bytes` is taken; with a flush until it is done.
    void feed(const char* bytes, qint64 size, int flush)
    {
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
        m_stream.avail_in = static_cast<uInt>(size);
        for (;;) {
            makeRoom();
            const int status = deflate(&m_stream, flush);
            if (status == Z_STREAM_ERROR)
                throwDeflateFailed();
            if (flush == Z_FINISH ? status == Z_STREAM_END : m_stream.avail_in == 0 && m_stream.avail_out != 0)
                return;
        }
    }

    QByteArray take()
    {
        m_output.truncate(static_cast<qsizetype>(m_stream.total_out));
        m_output.squeeze();
        return std::move(m_output);
    }

private:
    void makeRoom()
    {
        if (m_stream.avail_out != 0)
            return;
        const qsizetype used = static_cast<qsizetype>(m_stream.total_out);
        if (used == m_output.size())
            m_output.resize(m_output.size() * 2);
        m_stream.next_out = reinterpret_cast<Bytef*>(m_output.data() + used);
        m_stream.avail_out = static_cast<uInt>(m_output.size() - used);
    }

    z_stream m_stream{};
    QByteArray m_output;
};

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
    const qint64 size = source.size();
    Deflater deflater(size, chunk.whole ? kWholeMemoryLevel : kChunkMemoryLevel);
    QByteArray buffer(static_cast<qsizetype>(std::min(kReadBytes, std::max<qint64>(size, 1))), Qt::Uninitialized);
    DeflatedChunk deflated;
    deflated.size = size;
    deflated.crc = static_cast<quint32>(crc32_z(0, nullptr, 0));
    for (qint64 at = 0; at < size;) {
        const qint64 piece = std::min<qint64>(buffer.size(), size - at);
        readExactly(source, at, buffer.data(), piece);
        deflated.crc = static_cast<quint32>(
            crc32_z(deflated.crc, reinterpret_cast<const Bytef*>(buffer.constData()), static_cast<z_size_t>(piece)));
        deflater.feed(buffer.constData(), piece, Z_NO_FLUSH);
        at += piece;
    }
    deflater.feed(nullptr, 0, chunk.last ? Z_FINISH : Z_SYNC_FLUSH);
    deflated.bytes = deflater.take();
    return deflated;
}

std::vector<Chunk> chunksOf(const std::vector<const EntryParts*>& entries)
{
    std::vector<Chunk> chunks;
    for (size_t entry = 0; entry < entries.size(); ++entry) {
        const size_t count = std::max<size_t>(entries[entry]->count(), 1);
        for (size_t part = 0; part < count; ++part)
            chunks.push_back({entry, part, count == 1, part + 1 == count});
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
