// A large part is deflated a part at a time side by side and saved as one
// entry: the parts in order must inflate to the whole, with its CRC and
// size, the same bytes for any number of threads, and a failure on a thread
// must be the one a single thread would have met first.

#include "base/error.h"
#include "formats/xlsx/chunked_deflate.h"

#include <zlib.h>

#include <gtest/gtest.h>


namespace nupera::xlsx {
namespace {

// Deflates made-up sheet XML through deflateEntries and checks the result with zlib itself. The
// pieces of an entry are put back into one stream, which must end exactly where its bytes do. The
// one-thread result is the reference: it is checked against the source bytes, and runs with more
// threads are then compared with it. The other tests make tasks fail on purpose and expect the
// failure that comes first in order, not in time.
QByteArray joined(const DeflatedEntry& entry)
{
    QByteArray whole;
    for (const QByteArray& piece : entry.pieces)
        whole += piece;
    return whole;
}

// Window bits of -15 ask for raw deflate, without zlib's header and checksum, as a ZIP entry holds
// it. The buffer is one byte larger than the expected size, so a stream that holds too much gives
// a longer result, and an empty entry still has a buffer to inflate into.
QByteArray inflatedRaw(const QByteArray& deflated, qint64 size)
{
    z_stream stream{};
    EXPECT_EQ(inflateInit2(&stream, -15), Z_OK);
    QByteArray out(static_cast<qsizetype>(size) + 1, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.constData()));
    stream.avail_in = static_cast<uInt>(deflated.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&stream, Z_FINISH);
    EXPECT_EQ(status, Z_STREAM_END) << "the stream must end, once, after the last chunk";
    EXPECT_EQ(stream.avail_in, 0u) << "nothing after the end of the stream";
    out.truncate(static_cast<qsizetype>(stream.total_out));
    inflateEnd(&stream);
    return out;
}

// Rows of XML, repetitive enough to reach back across chunk boundaries.
QByteArray sheetLike(qint64 size)
{
    QByteArray bytes;
    for (int row = 1; bytes.size() < size; ++row)
        bytes += "<row r=\"" + QByteArray::number(row) + "\"><c r=\"B" + QByteArray::number(row) + "\" t=\"s\"><v>" +
                 QByteArray::number(row % 97) + "</v></c></row>";
    // The cut may fall inside a row: deflate needs exact sizes here, not well-formed XML.
    return bytes.left(static_cast<qsizetype>(size));
}

TEST(ChunkedDeflate, PartsInflateToTheWholeWithItsCrcAndSizeForAnyThreadCount)
{
    const struct {
        const char* name;
        qint64 size;
    } cases[] = {
        {"empty", 0},
        {"one byte", 1},
        {"below the parted size: one part", 1999},
        {"exactly two parts", 2000},
        {"one byte into a last part", 3001},
        {"many parts", 50000},
    };
    for (const auto& part : cases) {
        SCOPED_TRACE(part.name);
        const QByteArray bytes = sheetLike(part.size);
        const BytesParts source(bytes, 1000, 2000);
        const std::vector<DeflatedEntry> one = deflateEntries({&source}, 1);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0].size, part.size);
        EXPECT_EQ(one[0].crc, crc32_z(0, reinterpret_cast<const Bytef*>(bytes.constData()), bytes.size()));
        EXPECT_EQ(one[0].compressedSize(), joined(one[0]).size());
        EXPECT_EQ(inflatedRaw(joined(one[0]), part.size), bytes);
        for (unsigned threads : {2u, 7u}) {
            const std::vector<DeflatedEntry> many = deflateEntries({&source}, threads);
            EXPECT_EQ(joined(many[0]), joined(one[0])) << threads << " threads";
            EXPECT_EQ(many[0].crc, one[0].crc);
        }
        // Read from a source instead of held whole: cut, and so deflated, the same.
        const SourceParts fromSource(std::make_shared<BytesSource>(bytes), 1000, 2000);
        EXPECT_EQ(fromSource.count(), source.count());
        EXPECT_EQ(joined(deflateEntries({&fromSource}, 3)[0]), joined(one[0]));
    }
}

// Bytes no deflater can shrink: stored blocks, whose ends lie on byte
// boundaries, unlike those of Huffman-coded blocks.
QByteArray noise(qint64 size)
{
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    quint32 state = 2463534242u;
    for (char& byte : bytes) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        byte = static_cast<char>(state);
    }
    return bytes;
}

// Each piece of a part is deflated as a whole stream of its own and then
// made to go on; wherever its blocks end, the pieces in order must be one
// stream that ends once.
TEST(ChunkedDeflate, PiecesOfEveryKindJoinIntoOneStream)
{
    const qint64 mebibyte = 1024 * 1024;
    const struct {
        const char* name;
        QByteArray bytes;
        qint64 partBytes;
    } cases[] = {
        {"a part of several pieces, several blocks each", sheetLike(5 * mebibyte / 2), 3 * mebibyte},
        {"incompressible parts", noise(3 * mebibyte), mebibyte / 3},
        {"text and noise in turn", sheetLike(700000) + noise(300000) + sheetLike(900000), mebibyte},
        {"a piece that is one byte", sheetLike(mebibyte + 1), 2 * mebibyte},
    };
    for (const auto& part : cases) {
        SCOPED_TRACE(part.name);
        const BytesParts source(part.bytes, part.partBytes, 1);
        const std::vector<DeflatedEntry> deflated = deflateEntries({&source}, 4);
        EXPECT_EQ(inflatedRaw(joined(deflated[0]), part.bytes.size()), part.bytes);
        EXPECT_EQ(deflated[0].crc,
                  crc32_z(0, reinterpret_cast<const Bytef*>(part.bytes.constData()), part.bytes.size()));
    }
}

// Parts made empty by their edits add nothing, wherever they lie.
class PartsWithEmptyOnes final : public EntryParts {
public:
    size_t count() const override { return 5; }
    std::unique_ptr<EntrySource> part(size_t index) const override
    {
        return std::make_unique<BytesSource>(index % 2 == 0 ? QByteArray() : sheetLike(3000));
    }
};

TEST(ChunkedDeflate, EmptyPartsAnywhereLeaveOneSoundStream)
{
    const PartsWithEmptyOnes source;
    const std::vector<DeflatedEntry> deflated = deflateEntries({&source}, 3);
    EXPECT_EQ(inflatedRaw(joined(deflated[0]), 6000), sheetLike(3000) + sheetLike(3000));
    EXPECT_EQ(deflated[0].size, 6000);
}

// Parts that cannot be made from a given one on, as a sheet's edits
// might not be.
class FailingParts final : public EntryParts {
public:
    FailingParts(size_t failFrom, QString message) : m_failFrom(failFrom), m_message(std::move(message)) {}
    size_t count() const override { return 40; }
    std::unique_ptr<EntrySource> part(size_t index) const override
    {
        if (index >= m_failFrom)
            throw Error(ErrorCode::WorkbookSaveFailed, m_message);
        return std::make_unique<BytesSource>(sheetLike(1000));
    }

private:
    size_t m_failFrom;
    QString m_message;
};

TEST(ChunkedDeflate, AFailureOnAThreadIsTheOneASingleThreadMeetsFirst)
{
    // In order, the first failure is part 30 of `first`, behind the 40 parts of `sound` and 30
    // good ones. `second` fails from its part 0, so with eight threads its error may well be
    // thrown earlier in time, and must still lose.
    const FailingParts first(30, QStringLiteral("一つ目"));
    const FailingParts second(0, QStringLiteral("二つ目"));
    const BytesParts sound(sheetLike(40000), 1000, 2000);
    for (unsigned threads : {1u, 8u}) {
        SCOPED_TRACE(threads);
        try {
            deflateEntries({&sound, &first, &second}, threads);
            FAIL() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), ErrorCode::WorkbookSaveFailed);
            EXPECT_EQ(error.description(), QStringLiteral("一つ目"));
        }
    }
}

}  // namespace
}  // namespace nupera::xlsx
