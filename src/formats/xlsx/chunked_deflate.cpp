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
constexpr qint64 kWindowBytes = 32 * 1024;
constexpr qint64 kReadBytes = 64 * 1024;

[[noreturn]] void throwDeflateFailed()
{
    throw Error(ErrorCode::WorkbookSaveFailed, QStringLiteral("保存するブックを作れませんでした（圧縮）。"));
}

struct Chunk {
    size_t entry;
    qint64 begin, end;
    bool last;  // of its entry
};

struct DeflatedChunk {
    QByteArray bytes;
    quint32 crc = 0;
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

    void prime(const QByteArray& window)
    {
        if (deflateSetDictionary(&m_stream, reinterpret_cast<const Bytef*>(window.constData()),
                                 static_cast<uInt>(window.size())) != Z_OK)
            throwDeflateFailed();
    }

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
    const bool whole = chunk.begin == 0 && chunk.last;
    Deflater deflater(chunk.end - chunk.begin, whole ? kWholeMemoryLevel : kChunkMemoryLevel);
    QByteArray buffer(static_cast<qsizetype>(std::min(kReadBytes, std::max<qint64>(chunk.end - chunk.begin, 1))),
                      Qt::Uninitialized);
    if (chunk.begin > 0) {
        // What a single stream would still see of the bytes before.
        const qint64 from = std::max<qint64>(0, chunk.begin - kWindowBytes);
        QByteArray window(static_cast<qsizetype>(chunk.begin - from), Qt::Uninitialized);
        readExactly(source, from, window.data(), window.size());
        deflater.prime(window);
    }
    DeflatedChunk deflated;
    deflated.crc = static_cast<quint32>(crc32_z(0, nullptr, 0));
    for (qint64 at = chunk.begin; at < chunk.end;) {
        const qint64 size = std::min<qint64>(buffer.size(), chunk.end - at);
        readExactly(source, at, buffer.data(), size);
        deflated.crc = static_cast<quint32>(
            crc32_z(deflated.crc, reinterpret_cast<const Bytef*>(buffer.constData()), static_cast<z_size_t>(size)));
        deflater.feed(buffer.constData(), size, Z_NO_FLUSH);
        at += size;
    }
    deflater.feed(nullptr, 0, chunk.last ? Z_FINISH : Z_SYNC_FLUSH);
    deflated.bytes = deflater.take();
    return deflated;
}

std::vector<Chunk> chunksOf(const std::vector<const EntrySource*>& sources, const DeflateLayout& layout)
{
    std::vector<Chunk> chunks;
    const qint64 chunkBytes = std::max<qint64>(layout.chunkBytes, 1);
    for (size_t entry = 0; entry < sources.size(); ++entry) {
        const qint64 size = sources[entry]->size();
        const qint64 step = size < layout.chunkedFrom ? std::max<qint64>(size, 1) : chunkBytes;
        for (qint64 begin = 0;; begin += step) {
            const qint64 end = std::min(begin + step, size);
            chunks.push_back({entry, begin, end, end == size});
            if (end == size)
                break;
        }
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

std::vector<DeflatedEntry> deflateEntries(const std::vector<const EntrySource*>& sources, const DeflateLayout& layout)
{
    const std::vector<Chunk> chunks = chunksOf(sources, layout);
    qint64 total = 0;
    for (const EntrySource* source : sources)
        total += source->size();
    std::vector<DeflatedChunk> deflated(chunks.size());
    runTasks(chunks.size(), total < layout.chunkedFrom ? 1 : layout.threads,
             [&](size_t i) { deflated[i] = deflateChunk(*sources[chunks[i].entry], chunks[i]); });
    std::vector<DeflatedEntry> entries(sources.size());
    for (size_t i = 0; i < chunks.size(); ++i) {
        DeflatedEntry& entry = entries[chunks[i].entry];
        const qint64 length = chunks[i].end - chunks[i].begin;
        entry.crc = entry.pieces.empty() ? deflated[i].crc
                                         : static_cast<quint32>(crc32_combine(entry.crc, deflated[i].crc, length));
        entry.size += length;
        entry.pieces.push_back(std::move(deflated[i].bytes));
    }
    return entries;
}

}  // namespace nupera::xlsx
