/*
 * Decodes and encodes the length-prefixed strings of .xls records. PieceReader treats a record and
 * its continuations as one run of bytes, with m_piece and m_offset as the shared cursor: the
 * number readers and skip() cross record borders freely, while characters() handles a border
 * itself because an option byte stands there. readString() serves both decoding and skipping, so
 * the two accept and refuse the same strings. The records are borrowed: the vector and its
 * payloads must outlive the reader.
 */
#include "formats/xls/biff_strings.h"

#include "formats/xls/byte_io.h"
#include "formats/xls/xls_errors.h"

#include <QtEndian>

#include <cstring>

namespace nupera::xls {
namespace {
// Bits of the option byte that follows the character count.
constexpr uint8_t kWideCharacters = 0x01;
constexpr uint8_t kPhoneticData = 0x04;
constexpr uint8_t kRichRuns = 0x08;

[[noreturn]] void throwStringDamaged() { throwDamaged(QStringLiteral("文字列がレコードの終わりを越えています")); }
}  // namespace

PieceReader::PieceReader(const std::vector<Record>& pieces) : m_pieces(pieces) {}

PieceReader::PieceReader(const std::vector<Record>& pieces, size_t piece, uint32_t offset)
    : m_pieces(pieces),
      m_piece(piece),
      m_offset(offset)
{
}

void PieceReader::settle()
{
    // A loop, not a single test, since a record with an empty payload must be passed over too.
    while (m_piece < m_pieces.size() && m_offset >= m_pieces[m_piece].size) {
        ++m_piece;
        m_offset = 0;
    }
}

bool PieceReader::atEnd()
{
    settle();
    return m_piece >= m_pieces.size();
}

uint8_t PieceReader::u8()
{
    if (atEnd())
        throwStringDamaged();
    return readU8(m_pieces[m_piece].payload + m_offset++);
}

uint16_t PieceReader::u16()
{
    // Low byte first, fetched in separate statements so that the order is fixed; the two bytes may
    // lie in different records.
    const uint16_t low = u8();
    return static_cast<uint16_t>(low | (u8() << 8));
}

uint32_t PieceReader::u32()
{
    const uint32_t low = u16();
    return low | (static_cast<uint32_t>(u16()) << 16);
}

void PieceReader::skip(uint32_t count)
{
    while (count > 0) {
        if (atEnd())
            throwStringDamaged();
        const uint32_t available = m_pieces[m_piece].size - m_offset;
        const uint32_t step = count < available ? count : available;
        m_offset += step;
        count -= step;
    }
}

uint32_t PieceReader::position() const
{
    // Past the last piece there is no next byte, so the end of the last record is given.
    if (m_piece >= m_pieces.size())
        return m_pieces.empty() ? 0 : m_pieces.back().end();
    return m_pieces[m_piece].offset + kRecordHeaderSize + m_offset;
}

uint32_t PieceReader::recordOffset() const
{
    if (m_piece >= m_pieces.size())
        return m_pieces.empty() ? 0 : m_pieces.back().offset;
    return m_pieces[m_piece].offset;
}

void PieceReader::characters(uint32_t count, bool wide, QString* text)
{
    if (text != nullptr)
        text->reserve(static_cast<qsizetype>(count < 65536 ? count : 65536));
    // settle() must not run here: when the string's option byte was the last of its record, it
    // would step into the next one, whose own option byte would then be read as a character.
    while (true) {
        if (m_piece >= m_pieces.size()) {
            m_cutShort = true;
            return;
        }
        const Record& piece = m_pieces[m_piece];
        const uint32_t width = wide ? 2 : 1;
        // Counted in characters: with 12 bytes left, 10 wide characters give a take of 6, and 4
        // remain for the next record.
        const uint32_t available = (piece.size - m_offset) / width;
        const uint32_t take = count < available ? count : available;
        const char* bytes = piece.payload + m_offset;
        if (text == nullptr) {
        } else if (wide) {
            static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "16-bit characters are copied as they are stored");
            const qsizetype at = text->size();
            text->resize(at + static_cast<qsizetype>(take));
            std::memcpy(text->data() + at, bytes, 2 * static_cast<size_t>(take));
        } else {
            // A compressed character is the low byte of its code unit, which is Latin-1.
            text->append(QLatin1StringView(bytes, static_cast<qsizetype>(take)));
        }
        m_offset += take * width;
        count -= take;
        if (count == 0)
            return;
        // The characters go on in the next CONTINUE, after their own option
        // byte; no character is split between records.
        if (m_offset != piece.size)
            throwStringDamaged();
        ++m_piece;
        m_offset = 0;
        if (m_piece >= m_pieces.size()) {
            m_cutShort = true;
            return;
        }
        if (m_pieces[m_piece].size == 0)
            throwStringDamaged();
        wide = (readU8(m_pieces[m_piece].payload) & kWideCharacters) != 0;
        m_offset = 1;
    }
}

void PieceReader::readString(bool eightBitCount, QString* text)
{
    // The fields come in a fixed order: count, options, run count and phonetic size if flagged,
    // then the characters and the data those sizes describe.
    const uint32_t count = eightBitCount ? u8() : u16();
    const uint8_t options = u8();
    const uint32_t runCount = (options & kRichRuns) ? u16() : 0;
    const uint32_t phoneticSize = (options & kPhoneticData) ? u32() : 0;
    m_cutShort = false;
    if (count == 0 && text != nullptr)
        *text = QString(QLatin1String(""));
    else if (count != 0)
        characters(count, (options & kWideCharacters) != 0, text);
    if (m_cutShort && (runCount != 0 || phoneticSize != 0))
        throwStringDamaged();
    // Each run takes 4 bytes, so 3 runs skip 12.
    skip(runCount * 4);
    skip(phoneticSize);
}

QString PieceReader::unicodeString(bool eightBitCount)
{
    QString text;
    readString(eightBitCount, &text);
    return text;
}

void PieceReader::skipUnicodeString(bool eightBitCount) { readString(eightBitCount, nullptr); }

QString readUnicodeString(const char* payload, uint32_t size, uint32_t& offset, bool eightBitCount)
{
    if (offset > size)
        throwStringDamaged();
    Record single;
    single.payload = payload + offset;
    single.size = static_cast<uint16_t>(size - offset);
    std::vector<Record> pieces{single};
    PieceReader reader(pieces);
    QString text = reader.unicodeString(eightBitCount);
    // position() counts a record header that this bare payload does not have; taking it off leaves
    // the bytes used.
    offset += reader.position() - kRecordHeaderSize;
    return text;
}

bool fitsCompressed(QStringView text)
{
    const char16_t* characters = text.utf16();
    // The bitwise OR of the units, not their maximum: it exceeds 0xFF exactly when one of them
    // does. An empty text gives 0 and fits.
    char16_t highest = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        highest |= characters[i];
    return highest <= 0xFF;
}

QByteArray encodeUnicodeString(const QString& text)
{
    QByteArray out;
    appendU16(out, static_cast<uint16_t>(text.size()));
    // One width serves the whole string: "AB" takes 2 + 1 + 2 = 5 bytes, "Aあ" takes 2 + 1 + 4 = 7.
    const bool compressed = fitsCompressed(text);
    appendU8(out, compressed ? 0 : kWideCharacters);
    for (QChar c : text) {
        if (compressed)
            appendU8(out, static_cast<uint8_t>(c.unicode()));
        else
            appendU16(out, c.unicode());
    }
    return out;
}

}  // namespace nupera::xls
