#pragma once

// The address table 大合併 held in memory for one run. Every row tries up to
// 40 prefixes of its key, longest first; a query per prefix could not serve
// that fast enough, nor could a general-purpose hash that hashes each prefix
// anew. Here the prefixes of one key are hashed in a single pass, keys of a
// length no record has are skipped, and all keys share one buffer. About
// 8,000 postal codes serve over 100,000 keys, so a record (code, address,
// flag) is held once and every key that leads to it points there.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

namespace nupera::refdb {

struct AddressRecord {
    QString postalCode;     // 郵便番号: seven digits, no hyphen
    QString postalAddress;  // 郵政住所: without the prefecture name
    qint64 mergerFlag = 0;  // 合併F: 1 for an old municipality name replaced by a merger

    bool operator==(const AddressRecord&) const = default;
};

// Records are owned by the index: valid while it lives.
struct PrefixMatch {
    const AddressRecord* record = nullptr;
    qsizetype length = 0;  // of the matched prefix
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
    const AddressRecord* find(QStringView key) const;

    // The longest prefix of text, at least minLength long, that is a key:
    // the same as trying find() on the prefixes from the whole text down.
    std::optional<PrefixMatch> findLongestPrefix(QStringView text, qsizetype minLength,
                                                 PrefixSearchCounts* counts = nullptr) const;

    qsizetype size() const { return qsizetype(m_entries.size()); }
    void reserve(qsizetype records);

private:
    struct Entry {
        qsizetype keyOffset = 0;
        qsizetype keyLength = 0;
        const AddressRecord* record = nullptr;  // in m_records
    };
    struct RecordHash {
        std::size_t operator()(const AddressRecord& record) const;
    };
    struct Slot {
        std::uint64_t hash = 0;
        qint32 entry = -1;  // -1: empty
    };

    static constexpr qsizetype kLengthBits = 64;
    static constexpr qsizetype kLongestHashedPrefix = 64;

    const AddressRecord* lookup(QStringView key, std::uint64_t hash, PrefixSearchCounts* counts = nullptr) const;
    qint32 findEntry(QStringView key, std::uint64_t hash, PrefixSearchCounts* counts = nullptr) const;
    void insertSlot(std::uint64_t hash, qint32 entry);
    void grow();
    bool hasKeyOfLength(qsizetype length) const;
    bool mayHold(std::uint64_t hash) const;
    Entry store(QStringView key, const AddressRecord* record);
    QStringView keyOf(const Entry& entry) const;

    QString m_keys;  // every key, back to back
    std::vector<Entry> m_entries;
    // Each distinct record once; a node set, so that entries' pointers stay valid.
    std::unordered_set<AddressRecord, RecordHash> m_records;
    std::vector<Slot> m_slots;  // open addressing, a power of two long
    // Bit n is set when some key is n code units long (the last bit: any longer).
    std::uint64_t m_keyLengths = 0;
    // One bit per key hash, small enough to stay in the cache: most tried
    // prefixes are no key, and this tells so without touching the slots.
    std::vector<std::uint64_t> m_filter;
};

}  // namespace nupera::refdb
