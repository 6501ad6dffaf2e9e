#include "formats/xls/shared_string_table.h"

#include "formats/xls/biff_strings.h"
#include "formats/xls/byte_io.h"
#include "formats/xls/xls_errors.h"

#include <QHashFunctions>

#include <algorithm>

namespace nupera::xls {
namespace {
constexpr int kSstHeaderSize = 8;
constexpr int kStringHeaderSize = 3;  // count and option byte
constexpr int kMinimumBucketSize = 8;
constexpr int kMaximumBuckets = 128;
}  // namespace

void SharedStringTable::parse(const ContinuedRecord& sst)
{
    m_original = sst;
    if (sst.first.size < kSstHeaderSize)
        throwDamaged(QStringLiteral("共有文字列表の見出しが短すぎます"));
    m_originalTotal = m_totalReferences = readU32(sst.first.payload);
    PieceReader reader(sst.pieces);
    reader.skip(kSstHeaderSize);
    const uint32_t sstOffset = sst.first.offset;
    while (!reader.atEnd()) {
        m_stringStart.push_back(reader.position() - sstOffset);
        m_stringRecord.push_back(reader.recordOffset() - sstOffset);
        // Walked with every check now, so that a damaged table is refused at
        // the open; decoded only when a string is asked for.
        reader.skipUnicodeString(false);
        ++m_originalCount;
        if (reader.cutShort())
            noteCutShort(sst.pieces, sstOffset);  // the records are used up: it is the last
    }
    m_keepsDecoded = m_originalTotal / 2 >= m_originalCount;
}

void SharedStringTable::noteCutShort(const std::vector<Record>& pieces, uint32_t sstOffset)
{
    const uint32_t start = m_stringStart.back();
    const uint32_t recordStart = m_stringRecord.back();
    for (const Record& piece : pieces) {
        // A count split between two records is not a file any writer makes.
        if (piece.offset - sstOffset == recordStart && start + 2 > recordStart + kRecordHeaderSize + piece.size)
            throwDamaged(QStringLiteral("共有文字列の文字数がレコードの境目にかかっています"));
    }
    const auto charactersRead = static_cast<uint16_t>(original(static_cast<uint32_t>(m_originalCount - 1)).size());
    m_cutShort = CutShortString{start, charactersRead};
}

QString SharedStringTable::original(uint32_t index) const
{
    const std::vector<Record>& pieces = m_original->pieces;
    const uint32_t recordOffset = m_original->first.offset + m_stringRecord[index];
    const auto piece = std::lower_bound(pieces.begin(), pieces.end(), recordOffset,
                                        [](const Record& r, uint32_t offset) { return r.offset < offset; });
    const uint32_t payloadOffset = m_stringStart[index] - m_stringRecord[index] - kRecordHeaderSize;
    PieceReader reader(pieces, static_cast<size_t>(piece - pieces.begin()), payloadOffset);
    return reader.unicodeString(false);
}

QStringView SharedStringTable::appended(size_t k) const
{
    const size_t begin = m_appendedStart[k];
    return QStringView(m_appendedCharacters.data() + begin, static_cast<qsizetype>(m_appendedStart[k + 1] - begin));
}

template <typename F>
void SharedStringTable::forEachString(F f) const
{
    for (uint32_t i = 0; i < m_originalCount; ++i)
        f(i, QStringView(original(i)));
    for (size_t k = 0; k < appendedCount(); ++k)
        f(static_cast<uint32_t>(m_originalCount + k), appended(k));
}

QString SharedStringTable::at(uint32_t index) const
{
    if (index >= size())
        throwDamaged(QStringLiteral("共有文字列の番号 %1 が表の外です").arg(index));
    if (index >= m_originalCount)
        return appended(index - m_originalCount).toString();
    if (!m_keepsDecoded)
        return original(index);
    if (m_decoded.empty())
        m_decoded.resize(m_originalCount);
    QString& decoded = m_decoded[index];
    if (decoded.isNull())
        decoded = original(index);
    return decoded;
}

void SharedStringTable::releaseDecoded() { std::vector<QString>().swap(m_decoded); }

void SharedStringTable::insertSlot(uint32_t hash, uint32_t index)
{
    const size_t mask = m_slots.size() - 1;
    size_t at = hash & mask;
    while (m_slots[at].indexPlusOne != 0)
        at = (at + 1) & mask;
    m_slots[at] = Slot{hash, index + 1};
}

// Room for stringCount strings at most half full.
void SharedStringTable::growSlots(size_t stringCount)
{
    size_t capacity = 1024;
    while (capacity < 2 * stringCount + 2)
        capacity *= 2;
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(capacity, Slot{});
    if (old.empty()) {
        forEachString(
            [this](uint32_t index, QStringView text) { insertSlot(static_cast<uint32_t>(qHash(text)), index); });
        return;
    }
    for (const Slot& slot : old)
        if (slot.indexPlusOne != 0)
            insertSlot(slot.hash, slot.indexPlusOne - 1);
}

uint32_t SharedStringTable::indexOf(const QString& text)
{
    if (m_slots.size() < 2 * size_t{size()} + 2)
        growSlots(size());
    const auto hash = static_cast<uint32_t>(qHash(text));
    const size_t mask = m_slots.size() - 1;
    for (size_t at = hash & mask; m_slots[at].indexPlusOne != 0; at = (at + 1) & mask) {
        const Slot& slot = m_slots[at];
        if (slot.hash != hash)
            continue;
        const uint32_t index = slot.indexPlusOne - 1;
        // Views test equality alone; QString's == walks the ordering comparison.
        if (index >= m_originalCount ? appended(index - m_originalCount) == QStringView(text)
                                     : QStringView(original(index)) == QStringView(text))
            return index;
    }
    const uint32_t index = size();
    m_appendedCharacters.insert(m_appendedCharacters.end(), text.utf16(), text.utf16() + text.size());
    m_appendedStart.push_back(m_appendedCharacters.size());
    insertSlot(hash, index);
    return index;
}

void SharedStringTable::prepareForAppends()
{
    // Indexed at the size the table has now: most writes repeat strings, and
    // a table sized for every possible new one would miss the cache more.
    if (m_slots.size() < 2 * size_t{size()} + 2)
        growSlots(size());
}

qsizetype SharedStringTable::appendedSizeAtMost() const
{
    qsizetype bytes = 0;
    for (size_t k = 0; k < appendedCount(); ++k)
        bytes += kStringHeaderSize + 2 * appended(k).size();
    // Each record the strings spill into adds its header and an option byte.
    const qsizetype records = bytes / (kMaxRecordPayload - kStringHeaderSize - 2) + 2;
    return bytes + records * (kRecordHeaderSize + 1);
}

void SharedStringTable::appendTo(QByteArray& out, const QByteArray& stream)
{
    // The original records stay as they are; the new strings fill up the last
    // of them and go on in new CONTINUE records. Positions are counted from
    // the SST record, which starts at `base` in out.
    const auto base = static_cast<uint32_t>(out.size());
    QByteArray payload;
    uint16_t payloadType = record_type::kSst;
    uint32_t recordStart = 0;  // where the record being filled starts, from base
    if (m_original) {
        const uint32_t begin = m_original->first.offset;
        const Record& last = m_original->pieces.back();
        out.append(stream.constData() + begin, last.offset - begin);
        payload = QByteArray(last.payload, last.size);
        payloadType = m_original->pieces.size() == 1 ? record_type::kSst : record_type::kContinue;
        recordStart = last.offset - begin;
    } else {
        payload = QByteArray(kSstHeaderSize, '\0');
    }
    m_stringStart.resize(m_originalCount);
    m_stringRecord.resize(m_originalCount);

    auto startRecord = [&] {
        appendRecord(out, payloadType, payload);
        payload.clear();
        payloadType = record_type::kContinue;
        recordStart = static_cast<uint32_t>(out.size()) - base;
    };
    for (size_t k = 0; k < appendedCount(); ++k) {
        const QStringView text = appended(k);
        const bool compressed = fitsCompressed(text);
        const int width = compressed ? 1 : 2;
        const char16_t* characters = text.utf16();
        // The header and the first character (both halves of a surrogate pair) stay together.
        const int firstCharacter = !compressed && QChar::isHighSurrogate(characters[0]) ? 2 * width : width;
        if (payload.size() + kStringHeaderSize + firstCharacter > kMaxRecordPayload)
            startRecord();
        m_stringStart.push_back(recordStart + kRecordHeaderSize + static_cast<uint32_t>(payload.size()));
        m_stringRecord.push_back(recordStart);
        appendU16(payload, static_cast<uint16_t>(text.size()));
        appendU8(payload, compressed ? 0 : 1);
        // As many characters as the record holds, then the rest after a fresh
        // option byte. A character outside the BMP is two code units that no
        // reader puts together again across records: it is never split.
        qsizetype left = text.size();
        while (left > 0) {
            qsizetype take = std::min(left, static_cast<qsizetype>((kMaxRecordPayload - payload.size()) / width));
            if (take > 0 && take < left && QChar::isHighSurrogate(characters[take - 1]))
                --take;
            if (take == 0) {
                startRecord();
                appendU8(payload, compressed ? 0 : 1);
                continue;
            }
            const qsizetype at = payload.size();
            payload.resize(at + take * width);
            char* bytes = payload.data() + at;
            for (qsizetype c = 0; c < take; ++c) {
                if (compressed)
                    bytes[c] = static_cast<char>(characters[c]);
                else
                    writeU16(bytes + 2 * c, characters[c]);
            }
            characters += take;
            left -= take;
        }
    }
    appendRecord(out, payloadType, payload);
    // The original bytes keep their places in out: the appended strings only follow them.
    if (m_cutShort)
        writeU16(out.data() + base + m_cutShort->countStart, m_cutShort->charactersRead);
    writeU32(out.data() + base + kRecordHeaderSize, m_totalReferences);
    writeU32(out.data() + base + kRecordHeaderSize + 4, size());
}

QByteArray SharedStringTable::serializeExtSst(uint32_t sstPosition) const
{
    const uint32_t count = size();
    uint32_t bucketSize = count / kMaximumBuckets + 1;
    if (bucketSize < kMinimumBucketSize)
        bucketSize = kMinimumBucketSize;
    QByteArray payload;
    appendU16(payload, static_cast<uint16_t>(bucketSize));
    for (uint32_t i = 0; i < count && i < m_stringStart.size(); i += bucketSize) {
        appendU32(payload, sstPosition + m_stringStart[i]);
        appendU16(payload, static_cast<uint16_t>(m_stringStart[i] - m_stringRecord[i]));
        appendU16(payload, 0);
    }
    QByteArray out;
    appendRecord(out, record_type::kExtSst, payload);
    return out;
}

}  // namespace nupera::xls
