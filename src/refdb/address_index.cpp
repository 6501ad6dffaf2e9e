/*
 * Finds address records by exact key or by longest prefix, through a hash table with linear
 * probing. The characters of all keys lie in one string and equal records are stored once, so an
 * entry needs only an offset, a length and a record number. A lookup first asks two cheap tests,
 * the key lengths in use and a bit filter, and only then probes the slots and compares characters.
 * The index can also be taken apart into plain arrays and rebuilt from them, which computes slots
 * and filter anew.
 */
#include "refdb/address_index.h"

#include "refdb/address_hash.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <numeric>

#include <QHashFunctions>

namespace nupera::refdb {
using namespace address_hash;

namespace {

constexpr std::size_t kFirstSlotCount = 64;
constexpr int kRegionBits = 12;  // regions of the slots that fillSlots sorts the inserts by

// At most half the slots in use, so that a probe ends soon at an empty one.
std::size_t slotCountFor(std::size_t keys)
{
    // Sizes stay powers of two, since the probes wrap with a mask. 32 keys fit 64 slots; 33 need
    // 128.
    std::size_t slots = kFirstSlotCount;
    while (slots < keys * 2)
        slots *= 2;
    return slots;
}

}  // namespace

void AddressIndex::reserve(qsizetype records)
{
    m_entries.reserve(std::size_t(records));
    const std::size_t slots = slotCountFor(std::size_t(records));
    // The table never shrinks. A new size changes each key's place, so the slots are emptied and
    // refilled from the entries.
    if (slots > m_slots.size()) {
        m_slots.assign(slots, Slot{});
        fillSlots();
    }
}

void AddressIndex::addInTableOrder(QStringView key, const QString& postalCode, const QString& postalAddress,
                                   qint64 mergerFlag)
{
    const std::uint64_t hash = hashOf(key);
    if (findEntry(key, hash) >= 0)
        return;  // a later record of a key already held
    // Counts the key about to be added: with 32 keys in 64 slots, 33 * 2 exceeds 64 and the table
    // grows first. This also creates the slots for the very first key.
    if ((m_entries.size() + 1) * 2 > m_slots.size())
        grow();
    m_entries.push_back(store(key, recordNumberOf(postalCode, postalAddress, mergerFlag)));
    insertSlot(hash, qint32(m_entries.size() - 1));
    noteKey(key, hash);
}

quint32 AddressIndex::recordNumberOf(const QString& postalCode, const QString& postalAddress, qint64 mergerFlag)
{
    AddressRecord record{postalCode, postalAddress, mergerFlag};
    // The number offered is the place the record would take in m_records, so the push must follow
    // exactly when the map took the record as new.
    const auto [known, added] = m_recordNumbers.try_emplace(record, quint32(m_records.size()));
    if (added)
        m_records.push_back(std::move(record));
    return known->second;
}

// Must run for each key stored, as find rejects a key whose length or filter bit is not set. A set
// bit proves nothing; the slots decide.
void AddressIndex::noteKey(QStringView key, std::uint64_t hash)
{
    if (m_filter.empty())
        m_filter.assign(kFilterWords, 0);
    m_filter[filterBit(hash) / 64] |= std::uint64_t(1) << (filterBit(hash) % 64);
    m_keyLengths |= std::uint64_t(1) << std::min(key.size(), kLengthBits - 1);
}

AddressIndexParts AddressIndex::parts() const
{
    AddressIndexParts parts;
    parts.keys.reserve(m_keys.size());
    parts.keyEnds.reserve(m_entries.size());
    parts.keyRecords.reserve(m_entries.size());
    for (const Entry& entry : m_entries) {
        // Keys are joined without gaps, so their ends suffice: "ab" and "cde" give the ends 2 and
        // 5.
        parts.keys.append(keyOf(entry));
        parts.keyEnds.push_back(quint32(parts.keys.size()));
        parts.keyRecords.push_back(entry.record);
    }
    parts.records = m_records;
    return parts;
}

// Returns nothing if the arrays disagree in length, a key end runs backwards or past the text, or
// a record number is out of range. Later lookups use these numbers unchecked.
std::optional<AddressIndex> AddressIndex::fromParts(AddressIndexParts parts)
{
    const std::size_t keyCount = parts.keyEnds.size();
    if (parts.keyRecords.size() != keyCount || keyCount > std::size_t(std::numeric_limits<qint32>::max() / 2) ||
        parts.keys.size() > qsizetype(std::numeric_limits<quint32>::max()))
        return std::nullopt;
    AddressIndex index;
    index.m_entries.reserve(keyCount);
    quint32 keyStart = 0;
    for (std::size_t i = 0; i < keyCount; ++i) {
        const quint32 keyEnd = parts.keyEnds[i];
        if (keyEnd < keyStart || keyEnd > quint32(parts.keys.size()) || parts.keyRecords[i] >= parts.records.size())
            return std::nullopt;
        index.m_entries.push_back(Entry{keyStart, keyEnd - keyStart, parts.keyRecords[i]});
        keyStart = keyEnd;
    }
    index.m_keys = std::move(parts.keys);
    index.m_records = std::move(parts.records);
    index.m_slots.assign(slotCountFor(keyCount), Slot{});
    // Needs the keys, entries and empty slots in place, since it reads each key back through its
    // entry.
    index.fillSlots();
    return index;
}

void AddressIndex::fillSlots()
{
    std::vector<std::uint64_t> hashes(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const QStringView key = keyOf(m_entries[i]);
        hashes[i] = hashOf(key);
        noteKey(key, hashes[i]);
    }
    // In the order of the entries, each insert would land anywhere in several
    // MiB of slots and wait on memory; sorted by region of their first slot,
    // the inserts go through the slots front to back. A counting sort keeps
    // the order of the entries within a region, so that of a repeated key the
    // first still comes first.
    const int slotBits = std::countr_zero(m_slots.size());
    // With 2^20 slots the shift is 8, so 256 neighbouring slots form one of 4096 regions. Up to
    // 4096 slots, each is its own region.
    const int shift = std::max(0, slotBits - kRegionBits);
    const std::size_t mask = m_slots.size() - 1;
    std::vector<quint32> regionStarts((std::size_t(1) << (slotBits - shift)) + 1, 0);
    // Counts are kept one place to the right, so that the running sum yields starts: counts 3 and
    // 1 become 0, 3, 4.
    for (const std::uint64_t hash : hashes)
        ++regionStarts[((hash & mask) >> shift) + 1];
    std::partial_sum(regionStarts.begin(), regionStarts.end(), regionStarts.begin());
    std::vector<quint32> order(hashes.size());
    for (std::size_t i = 0; i < hashes.size(); ++i)
        order[regionStarts[(hashes[i] & mask) >> shift]++] = quint32(i);
    for (const quint32 entry : order)
        insertSlot(hashes[entry], qint32(entry));
}

const AddressRecord* AddressIndex::find(QStringView key) const
{
    if (!hasKeyOfLength(key.size()))
        return nullptr;
    return lookup(key, hashOf(key));
}

std::optional<PrefixMatch> AddressIndex::findLongestPrefix(QStringView text, qsizetype minLength,
                                                           PrefixSearchCounts* counts) const
{
    // A minimum of 0 lets the empty key match as well.
    minLength = std::max<qsizetype>(minLength, 0);
    const qsizetype longest = std::min(text.size(), kLongestHashedPrefix);
    // Prefixes longer than those hashed in one pass are tried one by one.
    for (qsizetype length = text.size(); length > longest && length >= minLength; --length) {
        if (counts)
            ++counts->prefixesTried;
        if (!hasKeyOfLength(length))
            continue;
        const QStringView prefix = text.first(length);
        if (const AddressRecord* record = lookup(prefix, hashOf(prefix), counts))
            return PrefixMatch{record, length};
    }
    // Entry n holds the unfinished hash of the first n code units. Finishing it with that length
    // gives the same value as hashOf on the prefix, without reading the characters again.
    std::array<std::uint64_t, kLongestHashedPrefix + 1> running{};
    std::uint64_t hash = kStart;
    running[0] = hash;
    for (qsizetype length = 1; length <= longest; ++length) {
        hash = step(hash, text.at(length - 1).unicode());
        running[std::size_t(length)] = hash;
    }
    for (qsizetype length = longest; length >= minLength; --length) {
        // Counted before the length test, so lengths skipped by it are included.
        if (counts)
            ++counts->prefixesTried;
        if (!hasKeyOfLength(length))
            continue;
        const QStringView prefix = text.first(length);
        if (const AddressRecord* record = lookup(prefix, finish(running[std::size_t(length)], length), counts))
            return PrefixMatch{record, length};
    }
    return std::nullopt;
}

const AddressRecord* AddressIndex::lookup(QStringView key, std::uint64_t hash, PrefixSearchCounts* counts) const
{
    if (!mayHold(hash))
        return nullptr;
    const qint32 entry = findEntry(key, hash, counts);
    return entry < 0 ? nullptr : &m_records[m_entries[std::size_t(entry)].record];
}

qint32 AddressIndex::findEntry(QStringView key, std::uint64_t hash, PrefixSearchCounts* counts) const
{
    if (m_slots.empty())
        return -1;
    const std::size_t mask = m_slots.size() - 1;
    // The walk ends because at least half the slots stay empty. The tag, the hash's upper half,
    // spares most comparisons, but only equal characters count as found.
    for (std::size_t i = std::size_t(hash) & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.entry < 0)
            return -1;
        if (slot.hashTag != tagOf(hash))
            continue;
        if (counts)
            ++counts->keysCompared;
        if (keyOf(m_entries[std::size_t(slot.entry)]) == key)
            return slot.entry;
    }
}

// Neither looks for an equal key nor makes room; callers must have ensured a free slot.
void AddressIndex::insertSlot(std::uint64_t hash, qint32 entry)
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = std::size_t(hash) & mask;
    while (m_slots[i].entry >= 0)
        i = (i + 1) & mask;
    m_slots[i] = Slot{tagOf(hash), entry};
}

void AddressIndex::grow()
{
    reserve(std::max<qsizetype>(qsizetype(m_entries.size()) * 2, qsizetype(kFirstSlotCount / 2)));
}

bool AddressIndex::mayHold(std::uint64_t hash) const
{
    return !m_filter.empty() && ((m_filter[filterBit(hash) / 64] >> (filterBit(hash) % 64)) & 1) != 0;
}

bool AddressIndex::hasKeyOfLength(qsizetype length) const
{
    // Lengths from 63 upward share the last bit, so a key of 70 units also lets a probe of 63
    // through.
    return ((m_keyLengths >> std::min(length, kLengthBits - 1)) & 1) != 0;
}

AddressIndex::Entry AddressIndex::store(QStringView key, quint32 record)
{
    const Entry entry{quint32(m_keys.size()), quint32(key.size()), record};
    m_keys.append(key);
    return entry;
}

QStringView AddressIndex::keyOf(const Entry& entry) const
{
    // The view points into m_keys and does not outlast a change to it.
    return QStringView(m_keys).sliced(entry.keyOffset, entry.keyLength);
}

std::size_t AddressIndex::RecordHash::operator()(const AddressRecord& record) const
{
    return qHashMulti(0, record.postalCode, record.postalAddress, record.mergerFlag);
}

}  // namespace nupera::refdb
