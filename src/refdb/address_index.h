#pragma once

// The address table 大合併 held in memory for one run. Every row tries up to
// 40 prefixes of its key, longest first; a query per prefix could not serve
// that fast enough, nor could a general-purpose hash that hashes each prefix
// anew. Here the prefixes of one key are hashed in a single pass, keys of a
// length no record has are skipped, and all keys share one buffer. About
// 8,000 postal codes serve over 100,000 keys, so a record (code, address,
// flag) is held once and every key that leads to it names it by number.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace nupera::refdb {

struct AddressRecord {
    QString postalCode;     // 郵便番号: seven digits, no hyphen
    QString postalAddress;  // 郵政住所: without the prefecture name
    qint64 mergerFlag = 0;  // 合併F: 1 for an old municipality name replaced by a merger

    bool operator==(const AddressRecord&) const = default;
};

// Records are owned by the index: valid while it lives and nothing is added.
// A number at the end of a key that its 郵政住所 ends with as well (豊田５ →
// 東旭川町豊田５) is kept out of the record, so that one record serves every
// number of its town: the address is the record's, then the last keptUnits
// characters of the matched prefix, then the rest.
struct PrefixMatch {
    const AddressRecord* record = nullptr;
    qint32 length = 0;  // of the matched prefix
    qint32 keptUnits = 0;
};

// The index without its lookup tables, as a snapshot keeps it: the keys in
// table order, back to back, each naming its record by number.
struct AddressIndexParts {
    QString keys;
    std::vector<quint32> keyEnds;        // where each key ends in keys
    std::vector<quint32> keyRecords;     // the record of each key, into records
    std::vector<quint8> keptUnits;       // of each key, what its record leaves out (PrefixMatch)
    std::vector<AddressRecord> records;  // each distinct record once

    bool operator==(const AddressIndexParts&) const = default;
};

// What one longest-prefix search did, for the benchmark: a prefix counts as
// looked up only when a stored key was really compared with it; the others
// were turned away by the length and hash filters.
struct PrefixSearchCounts {
    qint64 prefixesTried = 0;
    qint64 keysCompared = 0;
};

class AddressIndex {
public:
    // Records must come in table order: for a repeated key the first one stays.
    // Texts equal to earlier ones are best handed over as copies of them
    // (implicitly shared), which costs no memory of their own.
    void addInTableOrder(QStringView key, const QString& postalCode, const QString& postalAddress, qint64 mergerFlag);

    // The record of the table's first row with exactly this 住所, or null.
    // A number it ends with may be kept out of the record (PrefixMatch).
    const AddressRecord* find(QStringView key) const;

    // The longest prefix of text, at least minLength long, that is a key:
    // the same as trying find() on the prefixes from the whole text down.
    std::optional<PrefixMatch> findLongestPrefix(QStringView text, qsizetype minLength,
                                                 PrefixSearchCounts* counts = nullptr) const;

    // The same as findLongestPrefix for each text, for several texts at once:
    // each step of the searches is begun for every text before any of them
    // waits on memory for it. matches is as long as texts.
    void findLongestPrefixes(std::span<const QStringView> texts, qsizetype minLength,
                             std::span<std::optional<PrefixMatch>> matches) const;

    qsizetype size() const { return qsizetype(m_entriesView.size()); }
    // Records are numbered 0 … recordCount() - 1, for what a run keeps for
    // each of them beside the index; record must be one of this index's.
    std::size_t recordCount() const { return m_records.size(); }
    std::size_t numberOf(const AddressRecord& record) const { return std::size_t(&record - m_records.data()); }
    void reserve(qsizetype records);

    AddressIndexParts parts() const;
    // The lookup tables are built in one pass over the keys. Parts that do not
    // hold together (a key past the end of the keys, a record number past the
    // records, more keys than the slots can number, a key twice) give nullopt.
    static std::optional<AddressIndex> fromParts(AddressIndexParts parts);

    // The lookup tables as one run of bytes (address_snapshot.cpp), to be
    // used again where they lie; tables() describes where each part lies.
    struct TableBytes {
        QByteArrayView units, entries, slots, filter;
        std::uint64_t keyLengths = 0;
    };
    TableBytes tableBytes() const;
    // An index that looks its keys up in bytes (which it keeps) at the places
    // `where` names, with these records. Every offset, length and number of
    // the tables is checked first: nullopt when they do not hold together
    // (see tablesHoldTogether).
    static std::optional<AddressIndex> inPlace(QByteArray bytes, const TableBytes& where,
                                               std::vector<AddressRecord> records);

    AddressIndex() = default;
    AddressIndex(const AddressIndex& other);
    AddressIndex(AddressIndex&& other) noexcept;
    AddressIndex& operator=(const AddressIndex& other);
    AddressIndex& operator=(AddressIndex&& other) noexcept;
    ~AddressIndex() = default;

private:
    // A key is the first headLength units of an earlier key's text, then its
    // own tailLength units: the keys of one town begin alike (町域 + 番地),
    // and are held so once.
    // Sixteen bytes of a fixed layout, as a snapshot keeps them too.
    struct Entry {
        quint32 headOffset = 0;  // into the units
        quint32 tailOffset = 0;
        quint16 headLength = 0;
        quint16 tailLength = 0;
        quint32 recordAndKept = 0;  // the record (into m_records) below, keptUnits in the top byte

        qsizetype length() const { return qsizetype(headLength) + tailLength; }
        quint32 record() const { return recordAndKept & 0xFFFFFF; }
        quint32 keptUnits() const { return recordAndKept >> 24; }
    };
    struct RecordHash {
        std::size_t operator()(const AddressRecord& record) const;
    };
    // Four bytes, so that the slots take little memory, and little cache
    // when prefixes are looked up: the entry's number + 1 below (0: empty),
    // eight bits of its key's hash above, which tell most other keys of a run
    // of slots apart without touching their entries.
    struct Slot {
        quint32 packed = 0;

        bool empty() const { return packed == 0; }
        qint32 entry() const { return qint32(packed & kSlotEntryMask) - 1; }
        quint32 tag() const { return packed >> 24; }
        static Slot of(quint32 tag, qint32 entry) { return Slot{(tag << 24) | quint32(entry + 1)}; }
    };
    static constexpr quint32 kSlotEntryMask = 0xFFFFFF;

    static constexpr qsizetype kLengthBits = 64;
    static constexpr qsizetype kLongestHashedPrefix = 64;

    struct Search;
    void beginSearch(QStringView text, qsizetype minLength, Search& search) const;
    void filterCandidates(Search& search) const;
    void probeSlots(Search& search) const;
    void fetchEntries(const Search& search) const;
    std::optional<PrefixMatch> endSearch(QStringView text, qsizetype minLength, const Search& search) const;

    std::optional<PrefixMatch> lookup(QStringView key, std::uint64_t hash, PrefixSearchCounts* counts = nullptr) const;
    PrefixMatch matchOf(const Entry& entry) const;
    qint32 findEntry(QStringView key, std::uint64_t hash, PrefixSearchCounts* counts = nullptr) const;
    bool insertSlot(std::uint64_t hash, qint32 entry, bool refuseRepeats = false);
    void noteKey(qsizetype keyLength, std::uint64_t hash);
    bool fillSlots(bool refuseRepeats = false);
    bool tablesHoldTogether() const;
    bool sameKey(const Entry& a, const Entry& b) const;
    void grow();
    bool hasKeyOfLength(qsizetype length) const;
    bool mayHold(std::uint64_t hash) const;
    quint32 recordNumberOf(const QString& postalCode, const QString& postalAddress, qint64 mergerFlag);
    Entry store(QStringView key, quint32 record, quint32 keptUnits);
    bool keyEquals(const Entry& entry, QStringView key) const;
    std::uint64_t hashOfKey(const Entry& entry) const;
    QStringView headOf(const Entry& entry) const;
    QStringView tailOf(const Entry& entry) const;

    // The tables are read through these views, into the index's own
    // containers below or into m_snapshot.
    void viewOwnTables();
    void viewTablesLike(const AddressIndex& other);
    void ownTables();

    QByteArray m_snapshot;  // the bytes the tables lie in, when they were used in place
    QStringView m_unitsView;
    std::span<const Entry> m_entriesView;
    std::span<const Slot> m_slotsView;
    std::span<const std::uint64_t> m_filterView;
    TableBytes m_snapshotTables;  // where in m_snapshot

    QString m_keys;  // the keys' own units, back to back
    // The last key held whole, whose beginning the next keys may share.
    quint32 m_anchorOffset = 0;
    quint16 m_anchorLength = 0;
    std::vector<Entry> m_entries;
    std::vector<AddressRecord> m_records;  // each distinct record once
    // The numbers of the records added one by one, to find a repeated one;
    // an index made from parts has distinct records already and leaves it empty.
    std::unordered_map<AddressRecord, quint32, RecordHash> m_recordNumbers;
    std::vector<Slot> m_slots;  // open addressing, a power of two long
    // Bit n is set when some key is n code units long (the last bit: any longer).
    std::uint64_t m_keyLengths = 0;
    // One bit per key hash, small enough to stay in the cache: most tried
    // prefixes are no key, and this tells so without touching the slots.
    std::vector<std::uint64_t> m_filter;
};

}  // namespace nupera::refdb
