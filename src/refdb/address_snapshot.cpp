#include "refdb/address_snapshot.h"

#include <QHash>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace nupera::refdb {
namespace {

// The layout, all numbers little-endian:
//   header      magic, version, key count, stamp, record count, text count,
//               key code units, text code units
//   keys        UTF-16, back to back
//   key ends    u32 a key: where it ends in keys
//   key records u32 a key: its record's number
//   records     u32 postal code's text, u32 postal address's text, i64 flag
//   text ends   u32 a text: where it ends in the texts
//   texts       UTF-16, back to back; a text shared by records is held once
constexpr char kMagic[8] = {'N', 'U', 'P', 'I', 'D', 'X', '\r', '\n'};
constexpr qsizetype kHeaderSize = 48;
constexpr quint64 kRecordSize = 16;

[[noreturn]] void throwDamaged(const char* reason) { throw damagedSnapshot(reason); }

class ByteWriter {
public:
    explicit ByteWriter(QByteArray& out) : m_out(out) {}

    template <typename T>
    void put(T value)
    {
        const T little = qToLittleEndian(value);
        m_out.append(reinterpret_cast<const char*>(&little), sizeof little);
    }

    void putUnits(QStringView text)
    {
        for (QChar c : text)
            put<quint16>(c.unicode());
    }

private:
    QByteArray& m_out;
};

// Every read is checked against the end: the sizes were checked as a whole
// beforehand, and this keeps a mistake in that sum from reading past it.
class ByteReader {
public:
    explicit ByteReader(QByteArrayView bytes) : m_bytes(bytes) {}

    template <typename T>
    T take()
    {
        return qFromLittleEndian<T>(advance(sizeof(T)));
    }

    template <typename T>
    std::vector<T> takeArray(quint32 count)
    {
        std::vector<T> values(count);
        qFromLittleEndian<T>(advance(qsizetype(count) * qsizetype(sizeof(T))), count, values.data());
        return values;
    }

    QString takeUnits(quint32 count)
    {
        QString text(qsizetype(count), Qt::Uninitialized);
        qFromLittleEndian<quint16>(advance(qsizetype(count) * 2), count, text.data());
        return text;
    }

    const char* advance(qsizetype size)
    {
        if (size < 0 || size > m_bytes.size() - m_at)
            throwDamaged("途中で切れています");
        const char* at = m_bytes.data() + m_at;
        m_at += size;
        return at;
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
};

struct Counts {
    quint32 keys = 0;
    quint32 records = 0;
    quint32 texts = 0;
    quint32 keyUnits = 0;
    quint32 textUnits = 0;

    // In 64 bits, where counts of 32 bits cannot overflow.
    quint64 totalSize() const
    {
        return quint64(kHeaderSize) + 2 * quint64(keyUnits) + 8 * quint64(keys) + kRecordSize * records +
               4 * quint64(texts) + 2 * quint64(textUnits);
    }
};

// The texts of the records, each distinct one once.
struct TextTable {
    QString units;
    std::vector<quint32> ends;
    QHash<QString, quint32> numbers;

    quint32 numberOf(const QString& text)
    {
        const auto known = numbers.constFind(text);
        if (known != numbers.cend())
            return *known;
        units.append(text);
        ends.push_back(quint32(units.size()));
        return numbers.insert(text, quint32(ends.size() - 1)).value();
    }
};

std::vector<QString> splitTexts(const QString& units, const std::vector<quint32>& ends)
{
    std::vector<QString> texts;
    texts.reserve(ends.size());
    quint32 start = 0;
    for (const quint32 end : ends) {
        if (end <= start || end > quint32(units.size()))
            throwDamaged("文字列の長さが合いません");  // an empty text is no postal code or address either
        texts.push_back(units.sliced(start, end - start));
        start = end;
    }
    return texts;
}

std::vector<AddressRecord> readRecords(ByteReader& reader, quint32 count, const std::vector<QString>& texts)
{
    std::vector<AddressRecord> records;
    records.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        const quint32 code = reader.take<quint32>();
        const quint32 address = reader.take<quint32>();
        const qint64 flag = reader.take<qint64>();
        if (code >= texts.size() || address >= texts.size())
            throwDamaged("レコードの文字列の番号が範囲を超えています");
        records.push_back(AddressRecord{texts[code], texts[address], flag});
    }
    return records;
}

}  // namespace

Error damagedSnapshot(const char* reason)
{
    return Error(ErrorCode::DatabaseDamaged,
                 QStringLiteral("参照データベースの住所の索引が壊れています（%1）。"
                                "参照データベースを作り直すか、もう一度ダウンロードして下さい。")
                     .arg(QString::fromUtf8(reason)));
}

QByteArray encodeAddressSnapshot(const AddressIndex& index, const SnapshotStamp& stamp)
{
    const AddressIndexParts parts = index.parts();
    TextTable texts;
    std::vector<quint32> recordTexts;
    recordTexts.reserve(2 * parts.records.size());
    for (const AddressRecord& record : parts.records) {
        recordTexts.push_back(texts.numberOf(record.postalCode));
        recordTexts.push_back(texts.numberOf(record.postalAddress));
    }
    const Counts counts{quint32(parts.keyEnds.size()), quint32(parts.records.size()), quint32(texts.ends.size()),
                        quint32(parts.keys.size()), quint32(texts.units.size())};

    QByteArray bytes;
    bytes.reserve(qsizetype(counts.totalSize()));
    ByteWriter out(bytes);
    bytes.append(kMagic, sizeof kMagic);
    out.put<quint32>(kAddressSnapshotVersion);
    out.put<quint32>(counts.keys);
    out.put<qint64>(stamp.schemaVersion);
    out.put<qint64>(stamp.largestRowid);
    out.put<quint32>(counts.records);
    out.put<quint32>(counts.texts);
    out.put<quint32>(counts.keyUnits);
    out.put<quint32>(counts.textUnits);
    out.putUnits(parts.keys);
    for (const quint32 end : parts.keyEnds)
        out.put<quint32>(end);
    for (const quint32 record : parts.keyRecords)
        out.put<quint32>(record);
    for (std::size_t i = 0; i < parts.records.size(); ++i) {
        out.put<quint32>(recordTexts[2 * i]);
        out.put<quint32>(recordTexts[2 * i + 1]);
        out.put<qint64>(parts.records[i].mergerFlag);
    }
    for (const quint32 end : texts.ends)
        out.put<quint32>(end);
    out.putUnits(texts.units);
    return bytes;
}

std::optional<AddressIndex> decodeAddressSnapshot(QByteArrayView bytes, const SnapshotStamp& expected)
{
    ByteReader reader(bytes);
    if (std::memcmp(reader.advance(sizeof kMagic), kMagic, sizeof kMagic) != 0)
        throwDamaged("索引の印がありません");
    if (reader.take<quint32>() != kAddressSnapshotVersion)
        return std::nullopt;
    Counts counts;
    counts.keys = reader.take<quint32>();
    SnapshotStamp stamp;
    stamp.schemaVersion = reader.take<qint64>();
    stamp.largestRowid = reader.take<qint64>();
    if (stamp != expected)
        return std::nullopt;
    counts.records = reader.take<quint32>();
    counts.texts = reader.take<quint32>();
    counts.keyUnits = reader.take<quint32>();
    counts.textUnits = reader.take<quint32>();
    // Checked before anything is allocated: no count can ask for more than the bytes hold.
    if (counts.totalSize() != quint64(bytes.size()))
        throwDamaged("長さが合いません");

    AddressIndexParts parts;
    parts.keys = reader.takeUnits(counts.keyUnits);
    parts.keyEnds = reader.takeArray<quint32>(counts.keys);
    parts.keyRecords = reader.takeArray<quint32>(counts.keys);
    ByteReader recordReader(QByteArrayView(reader.advance(qsizetype(kRecordSize * counts.records)),
                                           qsizetype(kRecordSize * counts.records)));
    const std::vector<quint32> textEnds = reader.takeArray<quint32>(counts.texts);
    const std::vector<QString> texts = splitTexts(reader.takeUnits(counts.textUnits), textEnds);
    parts.records = readRecords(recordReader, counts.records, texts);
    std::optional<AddressIndex> index = AddressIndex::fromParts(std::move(parts));
    if (!index)
        throwDamaged("キーの位置か番号が範囲を超えています");
    return index;
}

}  // namespace nupera::refdb
