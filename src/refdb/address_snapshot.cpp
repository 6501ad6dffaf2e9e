#include "refdb/address_snapshot.h"

#include <QHashFunctions>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace nupera::refdb {
namespace {

// The layout. The index's lookup tables are kept as the index holds them, so
// that a run looks its keys up in these bytes instead of building the tables
// anew; the records, which a run needs as texts, are written small: texts as
// the part they share with the text before them and the rest, numbers as
// LEB128 (seven bits a byte). All little-endian; each table starts at a
// multiple of eight bytes.
//   header   magic, u32 version, u32 key count, i64 schema version,
//            i64 largest rowid, u32 record count, u32 text count,
//            u32 code units of the keys' units, u32 code units of all texts,
//            u32 slot count, u32 filter words, u64 key lengths
//   units    the keys' own UTF-16 code units (AddressIndex)
//   entries  per key: u32 head offset, u32 tail offset, u16 head length,
//            u16 tail length, u32 record number + units it leaves out << 24
//   slots    each: u32, the entry's number + 1 (0: none) + 8 bits of its hash << 24
//   filter   u64 words
//   texts    in sorted order, each: shared, rest, rest's code units
//   records  each: postal code's text number, postal address's text number,
//            flag (zigzag)
constexpr char kMagic[8] = {'N', 'U', 'P', 'I', 'D', 'X', '\r', '\n'};

// Far beyond the shipped database's 108,512 keys, 1,061,065 key code units,
// 37,575 records and 44,752 texts, and small enough that what a header may
// ask to be allocated stays a few tens of MiB.
constexpr quint32 kMostKeys = quint32(1) << 20;
constexpr quint32 kMostUnits = quint32(1) << 24;

class ByteWriter {
public:
    explicit ByteWriter(QByteArray& out) : m_out(out) {}

    template <typename T>
    void put(T value)
    {
        const T little = qToLittleEndian(value);
        m_out.append(reinterpret_cast<const char*>(&little), sizeof little);
    }

    void putNumber(quint64 value)
    {
        while (value >= 0x80) {
            m_out.append(char(0x80 | (value & 0x7F)));
            value >>= 7;
        }
        m_out.append(char(value));
    }

    void putUnits(QStringView text)
    {
        for (QChar c : text)
            put<quint16>(c.unicode());
    }

    // Each text as what it shares with the one before it and the rest.
    void putFrontCoded(QStringView text, QStringView before)
    {
        const auto shared = std::mismatch(text.begin(), text.end(), before.begin(), before.end()).first - text.begin();
        putNumber(quint64(shared));
        putNumber(quint64(text.size() - shared));
        putUnits(text.sliced(shared));
    }

private:
    QByteArray& m_out;
};

// Every read is checked against the end, and every number against the
// range it must lie in, before it is used.
class ByteReader {
public:
    explicit ByteReader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_at == m_bytes.size(); }
    qsizetype bytesLeft() const { return m_bytes.size() - m_at; }

    template <typename T>
    T take()
    {
        return qFromLittleEndian<T>(advance(sizeof(T)));
    }

    // A number below limit.
    quint32 takeNumber(quint32 limit, const char* what)
    {
        const quint64 value = takeWideNumber();
        if (value >= limit)
            throw damagedSnapshot(what);
        return quint32(value);
    }

    quint64 takeWideNumber()
    {
        quint64 value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const auto byte = quint8(*advance(1));
            value |= quint64(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0)
                return value;
        }
        throw damagedSnapshot("数が長すぎます");
    }

    void takeUnits(char16_t* into, quint32 count)
    {
        qFromLittleEndian<quint16>(advance(qsizetype(count) * 2), count, into);
    }

    const char* advance(qsizetype size)
    {
        if (size > m_bytes.size() - m_at)
            throw damagedSnapshot("途中で切れています");
        const char* at = m_bytes.data() + m_at;
        m_at += size;
        return at;
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
};

struct Header {
    quint32 keys = 0;
    SnapshotStamp stamp;
    quint32 records = 0;
    quint32 texts = 0;
    quint32 keyUnits = 0;
    quint32 textUnits = 0;
    quint32 slots = 0;
    quint32 filterWords = 0;
    quint64 keyLengths = 0;
};

constexpr qsizetype kEntryBytes = 16;
constexpr qsizetype kSlotBytes = 4;
constexpr quint32 kMostSlots = quint32(1) << 22;
constexpr quint32 kMostFilterWords = quint32(1) << 16;

constexpr quint64 paddedTo8(quint64 size) { return (size + 7) / 8 * 8; }

void putHeader(ByteWriter& out, const Header& header)
{
    out.put<quint32>(kAddressSnapshotVersion);
    out.put<quint32>(header.keys);
    out.put<qint64>(header.stamp.schemaVersion);
    out.put<qint64>(header.stamp.largestRowid);
    out.put<quint32>(header.records);
    out.put<quint32>(header.texts);
    out.put<quint32>(header.keyUnits);
    out.put<quint32>(header.textUnits);
    out.put<quint32>(header.slots);
    out.put<quint32>(header.filterWords);
    out.put<quint64>(header.keyLengths);
}

Header takeCounts(ByteReader& reader, const SnapshotStamp& stamp)
{
    Header header;
    header.stamp = stamp;
    header.records = reader.take<quint32>();
    header.texts = reader.take<quint32>();
    header.keyUnits = reader.take<quint32>();
    header.textUnits = reader.take<quint32>();
    header.slots = reader.take<quint32>();
    header.filterWords = reader.take<quint32>();
    header.keyLengths = reader.take<quint64>();
    return header;
}

// The bytes of the lookup tables, from the end of the header on.
quint64 tableBytesOf(const Header& header)
{
    return paddedTo8(2 * quint64(header.keyUnits)) + kEntryBytes * quint64(header.keys) +
           kSlotBytes * quint64(header.slots) + 8 * quint64(header.filterWords);
}

// Before anything is allocated: no count may ask for more than the limits,
// nor for more than the bytes left could hold (the tables as their counts
// say, then a text takes at least two bytes, a record three).
bool withinLimits(const Header& header, qsizetype bytesLeft)
{
    return header.keys <= kMostKeys && header.records <= kMostKeys && header.texts <= 2 * quint64(header.records) &&
           header.keyUnits <= kMostUnits && header.textUnits <= kMostUnits && header.slots <= kMostSlots &&
           header.filterWords <= kMostFilterWords &&
           tableBytesOf(header) + 2 * quint64(header.texts) + 3 * quint64(header.records) <= quint64(bytesLeft);
}

// Writes a run of front-coded texts into one buffer of exactly units code
// units and one terminator after each: where each ends, and the reader left
// after each, for the caller to read what follows it.
class FrontDecoder {
public:
    FrontDecoder(quint32 units, quint32 texts) : m_text(qsizetype(units) + texts, Qt::Uninitialized) {}

    // Where the next text ends, its terminator not counted.
    quint32 next(ByteReader& reader)
    {
        if (m_end == quint32(m_text.size()))
            throw damagedSnapshot("文字列の長さの合計が合いません");
        const quint32 room = quint32(m_text.size()) - m_end - 1;
        const quint32 shared = reader.takeNumber(std::min(m_lastLength, room) + 1, "前と共通の長さが合いません");
        const quint32 rest = reader.takeNumber(room - shared + 1, "文字列の長さの合計が合いません");
        char16_t* text = reinterpret_cast<char16_t*>(m_text.data());
        char16_t* at = text + m_end;
        std::copy_n(text + m_lastStart, shared, at);
        reader.takeUnits(at + shared, rest);
        at[shared + rest] = u'\0';
        m_lastStart = m_end;
        m_lastLength = shared + rest;
        m_end += m_lastLength + 1;
        return m_end - 1;
    }

    // The whole buffer, once every text is read into it.
    QString finish()
    {
        if (m_end != quint32(m_text.size()))
            throw damagedSnapshot("文字列の長さの合計が合いません");
        return std::move(m_text);
    }

private:
    QString m_text;
    quint32 m_end = 0;
    quint32 m_lastStart = 0;
    quint32 m_lastLength = 0;
};

// A text that lies in the buffer of all texts and holds a reference to it,
// as a slice of it would if it had its own: a run makes tens of thousands of
// them, each otherwise an allocation of its own. It ends in a terminator like
// every QString; changed while another holds the buffer, it is copied first.
QString textIn(const QString& buffer, quint32 start, quint32 size)
{
    QString::DataPointer text = buffer.data_ptr();
    text.ptr += start;
    text.size = size;
    return QString(std::move(text));
}

std::vector<QString> takeTexts(ByteReader& reader, const Header& header)
{
    FrontDecoder decoder(header.textUnits, header.texts);
    std::vector<quint32> ends;
    ends.reserve(header.texts);
    for (quint32 i = 0; i < header.texts; ++i)
        ends.push_back(decoder.next(reader));
    const QString buffer = decoder.finish();
    std::vector<QString> texts;
    texts.reserve(header.texts);
    quint32 start = 0;
    for (const quint32 end : ends) {
        if (end == start)
            throw damagedSnapshot("空の郵便番号か郵政住所があります");
        texts.push_back(textIn(buffer, start, end - start));
        start = end + 1;
    }
    return texts;
}

std::vector<AddressRecord> takeRecords(ByteReader& reader, const Header& header, const std::vector<QString>& texts)
{
    std::vector<AddressRecord> records;
    records.reserve(header.records);
    const auto textLimit = quint32(texts.size());
    for (quint32 i = 0; i < header.records; ++i) {
        const quint32 code = reader.takeNumber(textLimit, "レコードの文字列の番号が範囲を超えています");
        const quint32 address = reader.takeNumber(textLimit, "レコードの文字列の番号が範囲を超えています");
        const quint64 zigzag = reader.takeWideNumber();
        const auto flag = qint64(zigzag >> 1) ^ -qint64(zigzag & 1);
        records.push_back(AddressRecord{texts[code], texts[address], flag});
    }
    return records;
}

// Each distinct text once, numbered in sorted order, where neighbours share most.
std::map<QString, quint32> numberTexts(const std::vector<AddressRecord>& records)
{
    std::map<QString, quint32> numbers;
    for (const AddressRecord& record : records) {
        numbers.emplace(record.postalCode, 0);
        numbers.emplace(record.postalAddress, 0);
    }
    quint32 next = 0;
    for (auto& [text, number] : numbers)
        number = next++;
    return numbers;
}

}  // namespace

Error damagedSnapshot(const char* reason)
{
    return Error(ErrorCode::DatabaseDamaged,
                 QStringLiteral("参照データベースの住所の索引が壊れています（%1）。"
                                "参照データベースを作り直すか、もう一度ダウンロードして下さい。")
                     .arg(QString::fromUtf8(reason)));
}

namespace {

void putTables(ByteWriter& out, QByteArray& bytes, const AddressIndex::TableBytes& tables)
{
    const auto padTo8 = [&bytes] {
        bytes.append(QByteArray(qsizetype(paddedTo8(quint64(bytes.size())) - bytes.size()), '\0'));
    };
    for (qsizetype at = 0; at < tables.units.size(); at += 2)
        out.put<quint16>(qFromUnaligned<quint16>(tables.units.data() + at));
    padTo8();
    // Entries and slots are runs of 32-bit and 16-bit fields in the index's
    // own order (see the layout); each is written little-endian.
    for (qsizetype at = 0; at < tables.entries.size(); at += kEntryBytes) {
        const char* entry = tables.entries.data() + at;
        out.put<quint32>(qFromUnaligned<quint32>(entry));
        out.put<quint32>(qFromUnaligned<quint32>(entry + 4));
        out.put<quint16>(qFromUnaligned<quint16>(entry + 8));
        out.put<quint16>(qFromUnaligned<quint16>(entry + 10));
        out.put<quint32>(qFromUnaligned<quint32>(entry + 12));
    }
    for (qsizetype at = 0; at < tables.slots.size(); at += kSlotBytes)
        out.put<quint32>(qFromUnaligned<quint32>(tables.slots.data() + at));
    for (qsizetype at = 0; at < tables.filter.size(); at += 8)
        out.put<quint64>(qFromUnaligned<quint64>(tables.filter.data() + at));
}

}  // namespace

QByteArray encodeAddressSnapshot(const AddressIndex& index, const SnapshotStamp& stamp)
{
    const AddressIndexParts parts = index.parts();
    const AddressIndex::TableBytes tables = index.tableBytes();
    const std::map<QString, quint32> texts = numberTexts(parts.records);
    qsizetype textUnits = 0;
    for (const auto& [text, number] : texts)
        textUnits += text.size();
    const Header header{quint32(parts.keyEnds.size()),
                        stamp,
                        quint32(parts.records.size()),
                        quint32(texts.size()),
                        quint32(tables.units.size() / 2),
                        quint32(textUnits),
                        quint32(tables.slots.size() / kSlotBytes),
                        quint32(tables.filter.size() / 8),
                        tables.keyLengths};
    if (parts.keyEnds.size() > kMostKeys || parts.records.size() > kMostKeys || tables.units.size() / 2 > kMostUnits ||
        textUnits > kMostUnits || header.slots > kMostSlots || header.filterWords > kMostFilterWords)
        throw Error(ErrorCode::DatabaseRecordInvalid,
                    QStringLiteral("大合併 が大きすぎて住所の索引に収まりません（キー %1 件、レコード %2 件）。")
                        .arg(parts.keyEnds.size())
                        .arg(parts.records.size()));

    QByteArray bytes;
    ByteWriter out(bytes);
    bytes.append(kMagic, sizeof kMagic);
    putHeader(out, header);
    putTables(out, bytes, tables);
    QStringView before;
    for (const auto& [text, number] : texts) {
        out.putFrontCoded(text, before);
        before = text;
    }
    for (const AddressRecord& record : parts.records) {
        out.putNumber(texts.at(record.postalCode));
        out.putNumber(texts.at(record.postalAddress));
        out.putNumber((quint64(record.mergerFlag) << 1) ^ quint64(record.mergerFlag >> 63));
    }
    return bytes;
}

namespace {

// The bytes at a multiple of eight from where the index will keep them, so
// that its tables can be read where they lie: most often already so.
QByteArray alignedCopyIfNeeded(QByteArray bytes, qsizetype& start)
{
    start = 0;
    if (reinterpret_cast<std::uintptr_t>(bytes.constData()) % 8 == 0)
        return bytes;
    QByteArray aligned(bytes.size() + 8, Qt::Uninitialized);
    start = qsizetype((8 - reinterpret_cast<std::uintptr_t>(aligned.constData()) % 8) % 8);
    std::memcpy(aligned.data() + start, bytes.constData(), std::size_t(bytes.size()));
    return aligned;
}

// The index in the bytes, each part checked; nullopt as decodeAddressSnapshot.
std::optional<AddressIndex> indexIn(QByteArray held, const SnapshotStamp& expected)
{
    const qsizetype size = held.size();
    qsizetype start = 0;
    held = alignedCopyIfNeeded(std::move(held), start);
    const QByteArrayView bytes = QByteArrayView(held).sliced(start, size);
    ByteReader reader(bytes);
    if (std::memcmp(reader.advance(sizeof kMagic), kMagic, sizeof kMagic) != 0)
        throw damagedSnapshot("索引の印がありません");
    if (reader.take<quint32>() != kAddressSnapshotVersion)
        return std::nullopt;
    const auto keyCount = reader.take<quint32>();
    SnapshotStamp stamp;
    stamp.schemaVersion = reader.take<qint64>();
    stamp.largestRowid = reader.take<qint64>();
    if (stamp != expected)
        return std::nullopt;
    Header header = takeCounts(reader, stamp);
    header.keys = keyCount;
    if (!withinLimits(header, reader.bytesLeft()))
        throw damagedSnapshot("数が大きすぎます");
    // The tables are read where they lie, as this machine holds numbers.
    if constexpr (std::endian::native != std::endian::little)
        return std::nullopt;

    AddressIndex::TableBytes tables;
    tables.keyLengths = header.keyLengths;
    tables.units =
        QByteArrayView(reader.advance(qsizetype(2 * quint64(header.keyUnits))), 2 * qsizetype(header.keyUnits));
    reader.advance(qsizetype(paddedTo8(2 * quint64(header.keyUnits)) - 2 * quint64(header.keyUnits)));
    tables.entries = QByteArrayView(reader.advance(kEntryBytes * header.keys), kEntryBytes * header.keys);
    tables.slots = QByteArrayView(reader.advance(kSlotBytes * header.slots), kSlotBytes * header.slots);
    tables.filter =
        QByteArrayView(reader.advance(8 * qsizetype(header.filterWords)), 8 * qsizetype(header.filterWords));
    std::vector<AddressRecord> records = takeRecords(reader, header, takeTexts(reader, header));
    if (!reader.atEnd())
        throw damagedSnapshot("後ろに余分なバイトがあります");
    std::optional<AddressIndex> index = AddressIndex::inPlace(std::move(held), tables, std::move(records));
    if (!index)
        throw damagedSnapshot("キーの位置か番号が範囲を超えています");
    return index;
}

}  // namespace

std::optional<AddressIndex> decodeAddressSnapshot(QByteArrayView bytes, const SnapshotStamp& expected)
{
    return indexIn(bytes.toByteArray(), expected);
}

std::optional<AddressIndex> decodeAddressSnapshot(QByteArray&& bytes, const SnapshotStamp& expected)
{
    return indexIn(std::move(bytes), expected);
}

}  // namespace nupera::refdb
