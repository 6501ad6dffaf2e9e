#include "refdb/address_index.h"

#include "base/error.h"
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
constexpr std::size_t kMostRecords = std::size_t(1) << 24;  // Entry::record
constexpr qsizetype kMostKeptUnits = 255;                   // Entry::keptUnits
constexpr qsizetype kLongestKey = 0xFFFF;                   // Entry::tailLength
// A shorter shared beginning is not worth the entry's reference to it.
constexpr qsizetype kShortestHead = 3;
// Far beyond the runs of used slots that hashes give at half the slots in
// use (the shipped database's longest is 32), and short enough that no
// snapshot's slots can make a run's lookups take long.
constexpr std::size_t kLongestSlotRun = 512;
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

// The wide digits a key and its 郵政住所 both end with (豊田５５ and
// 東旭川町豊田５５: 2), so many that the address keeps a character of its own.
qsizetype sharedNumberEnd(QStringView key, QStringView postalAddress)
{
    qsizetype kept = 0;
    while (kept < key.size() && kept + 1 < postalAddress.size() && kept < kMostKeptUnits) {
        const QChar unit = key[key.size() - 1 - kept];
        if (unit != postalAddress[postalAddress.size() - 1 - kept] || unit < u'０' || unit > u'９')
            break;
        ++kept;
    }
    return kept;
}

}  // namespace

void AddressIndex::reserve(qsizetype records)
{
    ownTables();
    m_entries.reserve(std::size_t(records));
    const std::size_t slots = slotCountFor(std::size_t(records));
    if (slots > m_slots.size()) {
        m_slots.assign(slots, Slot{});
        fillSlots();
    }
    viewOwnTables();
}

void AddressIndex::addInTableOrder(QStringView key, const QString& postalCode, const QString& postalAddress,
                                   qint64 mergerFlag)
{
    const std::uint64_t hash = hashOf(key);
    if (findEntry(key, hash) >= 0)
        return;  // a later record of a key already held
    ownTables();
    if (m_entries.size() + 1 >= kSlotEntryMask)
        throw Error(ErrorCode::DatabaseRecordInvalid,
                    QStringLiteral("大合併 のキーが多すぎて住所の索引に収まりません（%1 件）。").arg(m_entries.size()));
    if ((m_entries.size() + 1) * 2 > m_slots.size())
        grow();
    const qsizetype kept = sharedNumberEnd(key, postalAddress);
    const QString recordAddress = kept == 0 ? postalAddress : postalAddress.chopped(kept);
    m_entries.push_back(store(key, recordNumberOf(postalCode, recordAddress, mergerFlag), quint32(kept)));
    insertSlot(hash, qint32(m_entries.size() - 1));
    noteKey(key.size(), hash);
    viewOwnTables();
}

quint32 AddressIndex::recordNumberOf(const QString& postalCode, const QString& postalAddress, qint64 mergerFlag)
{
    AddressRecord record{postalCode, postalAddress, mergerFlag};
    const auto [known, added] = m_recordNumbers.try_emplace(record, quint32(m_records.size()));
    if (added) {
        if (m_records.size() == kMostRecords) {
            m_recordNumbers.erase(known);
            throw Error(
                ErrorCode::DatabaseRecordInvalid,
                QStringLiteral("大合併 のレコードが多すぎて住所の索引に収まりません（%1 件）。").arg(kMostRecords));
        }
        m_records.push_back(std::move(record));
    }
    return known->second;
}

void AddressIndex::noteKey(qsizetype keyLength, std::uint64_t hash)
{
    if (m_filter.empty())
        m_filter.assign(kFilterWords, 0);
    m_filter[filterBit(hash) / 64] |= std::uint64_t(1) << (filterBit(hash) % 64);
    m_keyLengths |= std::uint64_t(1) << std::min(keyLength, kLengthBits - 1);
}

AddressIndexParts AddressIndex::parts() const
{
    AddressIndexParts parts;
    parts.keyEnds.reserve(m_entriesView.size());
    parts.keyRecords.reserve(m_entriesView.size());
    parts.keptUnits.reserve(m_entriesView.size());
    for (const Entry& entry : m_entriesView) {
        parts.keys.append(headOf(entry));
        parts.keys.append(tailOf(entry));
        parts.keyEnds.push_back(quint32(parts.keys.size()));
        parts.keyRecords.push_back(entry.record());
        parts.keptUnits.push_back(quint8(entry.keptUnits()));
    }
    parts.records = m_records;
    return parts;
}

std::optional<AddressIndex> AddressIndex::fromParts(AddressIndexParts parts)
{
    const std::size_t keyCount = parts.keyEnds.size();
    if (parts.keyRecords.size() != keyCount || parts.keptUnits.size() != keyCount || keyCount >= kSlotEntryMask ||
        parts.records.size() > kMostRecords || parts.keys.size() > qsizetype(std::numeric_limits<quint32>::max()))
        return std::nullopt;
    AddressIndex index;
    index.m_entries.reserve(keyCount);
    quint32 keyStart = 0;
    for (std::size_t i = 0; i < keyCount; ++i) {
        const quint32 keyEnd = parts.keyEnds[i];
        if (keyEnd < keyStart || keyEnd > quint32(parts.keys.size()) || keyEnd - keyStart > kLongestKey ||
            parts.keyRecords[i] >= parts.records.size() || parts.keptUnits[i] > keyEnd - keyStart)
            return std::nullopt;
        const QStringView key = QStringView(parts.keys).sliced(keyStart, keyEnd - keyStart);
        index.m_entries.push_back(index.store(key, parts.keyRecords[i], parts.keptUnits[i]));
        keyStart = keyEnd;
    }
    index.m_records = std::move(parts.records);
    // Let go of what the entries now say before the slots are made.
    parts = {};
    index.m_keys.squeeze();
    index.m_slots.assign(slotCountFor(keyCount), Slot{});
    if (!index.fillSlots(true))
        return std::nullopt;
    index.viewOwnTables();
    return index;
}

bool AddressIndex::fillSlots(bool refuseRepeats)
{
    viewOwnTables();
    std::vector<std::uint64_t> hashes(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        hashes[i] = hashOfKey(m_entries[i]);
        noteKey(m_entries[i].length(), hashes[i]);
    }
    // In the order of the entries, each insert would land anywhere in several
    // MiB of slots and wait on memory; sorted by region of their first slot,
    // the inserts go through the slots front to back. A counting sort keeps
    // the order of the entries within a region, so that of a repeated key the
    // first still comes first.
    const int slotBits = std::countr_zero(m_slots.size());
    const int shift = std::max(0, slotBits - kRegionBits);
    const std::size_t mask = m_slots.size() - 1;
    std::vector<quint32> regionStarts((std::size_t(1) << (slotBits - shift)) + 1, 0);
    for (const std::uint64_t hash : hashes)
        ++regionStarts[((hash & mask) >> shift) + 1];
    std::partial_sum(regionStarts.begin(), regionStarts.end(), regionStarts.begin());
    std::vector<quint32> order(hashes.size());
    for (std::size_t i = 0; i < hashes.size(); ++i)
        order[regionStarts[(hashes[i] & mask) >> shift]++] = quint32(i);
    for (const quint32 entry : order) {
        if (!insertSlot(hashes[entry], qint32(entry), refuseRepeats))
            return false;
    }
    return true;
}

const AddressRecord* AddressIndex::find(QStringView key) const
{
    if (!hasKeyOfLength(key.size()))
        return nullptr;
    const std::optional<PrefixMatch> match = lookup(key, hashOf(key));
    return match ? match->record : nullptr;
}

std::optional<PrefixMatch> AddressIndex::findLongestPrefix(QStringView text, qsizetype minLength,
                                                           PrefixSearchCounts* counts) const
{
    minLength = std::max<qsizetype>(minLength, 0);
    const qsizetype longest = std::min(text.size(), kLongestHashedPrefix);
    // Prefixes longer than those hashed in one pass are tried one by one.
    for (qsizetype length = text.size(); length > longest && length >= minLength; --length) {
        if (counts)
            ++counts->prefixesTried;
        if (!hasKeyOfLength(length))
            continue;
        const QStringView prefix = text.first(length);
        if (const std::optional<PrefixMatch> match = lookup(prefix, hashOf(prefix), counts))
            return match;
    }
    std::array<std::uint64_t, kLongestHashedPrefix + 1> running{};
    std::uint64_t hash = kStart;
    running[0] = hash;
    for (qsizetype length = 1; length <= longest; ++length) {
        hash = step(hash, text.at(length - 1).unicode());
        running[std::size_t(length)] = hash;
    }
    for (qsizetype length = longest; length >= minLength; --length) {
        if (counts)
            ++counts->prefixesTried;
        if (!hasKeyOfLength(length))
            continue;
        const QStringView prefix = text.first(length);
        if (const std::optional<PrefixMatch> match =
                lookup(prefix, finish(running[std::size_t(length)], length), counts))
            return match;
    }
    return std::nullopt;
}

std::optional<PrefixMatch> AddressIndex::lookup(QStringView key, std::uint64_t hash, PrefixSearchCounts* counts) const
{
    if (!mayHold(hash))
        return std::nullopt;
    const qint32 entry = findEntry(key, hash, counts);
    if (entry < 0)
        return std::nullopt;
    return matchOf(m_entriesView[std::size_t(entry)]);
}

PrefixMatch AddressIndex::matchOf(const Entry& entry) const
{
    return PrefixMatch{&m_records[entry.record()], qint32(entry.length()), qint32(entry.keptUnits())};
}

qint32 AddressIndex::findEntry(QStringView key, std::uint64_t hash, PrefixSearchCounts* counts) const
{
    if (m_slotsView.empty())
        return -1;
    const std::size_t mask = m_slotsView.size() - 1;
    for (std::size_t i = std::size_t(hash) & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slotsView[i];
        if (slot.empty())
            return -1;
        if (slot.tag() != tagOf(hash))
            continue;
        if (counts)
            ++counts->keysCompared;
        if (keyEquals(m_entriesView[std::size_t(slot.entry())], key))
            return slot.entry();
    }
}

// Into the index's own slots. A key that is there already is refused where
// refuseRepeats says so: copies of one key would all fall into one run of
// slots, and inserting them would take time growing with their square.
bool AddressIndex::insertSlot(std::uint64_t hash, qint32 entry, bool refuseRepeats)
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = std::size_t(hash) & mask;
    for (; !m_slots[i].empty(); i = (i + 1) & mask) {
        if (refuseRepeats && m_slots[i].tag() == tagOf(hash) &&
            sameKey(m_entries[std::size_t(m_slots[i].entry())], m_entries[std::size_t(entry)]))
            return false;
    }
    m_slots[i] = Slot::of(tagOf(hash), entry);
    return true;
}

void AddressIndex::grow()
{
    reserve(std::max<qsizetype>(qsizetype(m_entries.size()) * 2, qsizetype(kFirstSlotCount / 2)));
}

bool AddressIndex::mayHold(std::uint64_t hash) const
{
    return !m_filterView.empty() && ((m_filterView[filterBit(hash) / 64] >> (filterBit(hash) % 64)) & 1) != 0;
}

bool AddressIndex::hasKeyOfLength(qsizetype length) const
{
    // Lengths from 63 upward share the last bit, so a key of 70 units also lets a probe of 63
    // through.
    return ((m_keyLengths >> std::min(length, kLengthBits - 1)) & 1) != 0;
}

AddressIndex::Entry AddressIndex::store(QStringView key, quint32 record, quint32 keptUnits)
{
    if (key.size() > kLongestKey || m_keys.size() > qsizetype(std::numeric_limits<quint32>::max()) - key.size())
        throw Error(ErrorCode::DatabaseRecordInvalid,
                    QStringLiteral("大合併 の住所が長すぎて住所の索引に収まりません（%1 文字）。").arg(key.size()));
    const QStringView anchor = QStringView(m_keys).sliced(m_anchorOffset, m_anchorLength);
    const auto shared =
        quint16(std::mismatch(key.begin(), key.end(), anchor.begin(), anchor.end()).first - key.begin());
    Entry entry;
    entry.recordAndKept = record | (keptUnits << 24);
    entry.tailOffset = quint32(m_keys.size());
    if (shared >= kShortestHead) {
        entry.headOffset = m_anchorOffset;
        entry.headLength = shared;
    } else {
        m_anchorOffset = entry.tailOffset;
        m_anchorLength = quint16(key.size());
    }
    const QStringView tail = key.sliced(entry.headLength);
    entry.tailLength = quint16(tail.size());
    m_keys.append(tail);
    return entry;
}

QStringView AddressIndex::headOf(const Entry& entry) const
{
    return m_unitsView.sliced(entry.headOffset, entry.headLength);
}

QStringView AddressIndex::tailOf(const Entry& entry) const
{
    return m_unitsView.sliced(entry.tailOffset, entry.tailLength);
}

bool AddressIndex::sameKey(const Entry& a, const Entry& b) const
{
    return a.length() == b.length() && keyEquals(a, headOf(b).toString().append(tailOf(b)));
}

void AddressIndex::viewOwnTables()
{
    m_unitsView = m_keys;
    m_entriesView = m_entries;
    m_slotsView = m_slots;
    m_filterView = m_filter;
}

// Before the tables change: those in a snapshot's bytes become the index's own.
void AddressIndex::ownTables()
{
    if (m_snapshot.isNull())
        return;
    m_keys = m_unitsView.toString();
    m_entries.assign(m_entriesView.begin(), m_entriesView.end());
    m_slots.assign(m_slotsView.begin(), m_slotsView.end());
    m_filter.assign(m_filterView.begin(), m_filterView.end());
    m_snapshot = QByteArray();
    m_snapshotTables = {};
    viewOwnTables();
}

// The views are copied as they are where they look into the snapshot's
// bytes, which this index now holds too; else they are made anew for its own.
void AddressIndex::viewTablesLike(const AddressIndex& other)
{
    if (m_snapshot.isNull()) {
        viewOwnTables();
        return;
    }
    m_unitsView = other.m_unitsView;
    m_entriesView = other.m_entriesView;
    m_slotsView = other.m_slotsView;
    m_filterView = other.m_filterView;
}

AddressIndex::AddressIndex(const AddressIndex& other) { *this = other; }

AddressIndex::AddressIndex(AddressIndex&& other) noexcept { *this = std::move(other); }

AddressIndex& AddressIndex::operator=(const AddressIndex& other)
{
    if (this == &other)
        return *this;
    m_snapshot = other.m_snapshot;
    m_snapshotTables = other.m_snapshotTables;
    m_keys = other.m_keys;
    m_anchorOffset = other.m_anchorOffset;
    m_anchorLength = other.m_anchorLength;
    m_entries = other.m_entries;
    m_records = other.m_records;
    m_recordNumbers = other.m_recordNumbers;
    m_slots = other.m_slots;
    m_keyLengths = other.m_keyLengths;
    m_filter = other.m_filter;
    viewTablesLike(other);
    return *this;
}

AddressIndex& AddressIndex::operator=(AddressIndex&& other) noexcept
{
    if (this == &other)
        return *this;
    m_snapshot = std::move(other.m_snapshot);
    m_snapshotTables = other.m_snapshotTables;
    m_keys = std::move(other.m_keys);
    m_anchorOffset = other.m_anchorOffset;
    m_anchorLength = other.m_anchorLength;
    m_entries = std::move(other.m_entries);
    m_records = std::move(other.m_records);
    m_recordNumbers = std::move(other.m_recordNumbers);
    m_slots = std::move(other.m_slots);
    m_keyLengths = other.m_keyLengths;
    m_filter = std::move(other.m_filter);
    viewTablesLike(other);
    other.m_snapshot = QByteArray();
    other.m_keys.clear();
    other.m_entries.clear();
    other.m_slots.clear();
    other.m_filter.clear();
    other.m_records.clear();
    other.viewOwnTables();
    return *this;
}

AddressIndex::TableBytes AddressIndex::tableBytes() const
{
    const auto bytesOf = [](const auto& view) {
        return QByteArrayView(reinterpret_cast<const char*>(view.data()), qsizetype(view.size_bytes()));
    };
    return {QByteArrayView(reinterpret_cast<const char*>(m_unitsView.utf16()), m_unitsView.size() * 2),
            bytesOf(m_entriesView), bytesOf(m_slotsView), bytesOf(m_filterView), m_keyLengths};
}

namespace {

template <typename T>
bool laysOut(QByteArrayView bytes)
{
    return bytes.size() % qsizetype(sizeof(T)) == 0 && reinterpret_cast<std::uintptr_t>(bytes.data()) % alignof(T) == 0;
}

template <typename T>
std::span<const T> spanOf(QByteArrayView bytes)
{
    return {reinterpret_cast<const T*>(bytes.data()), std::size_t(bytes.size()) / sizeof(T)};
}

}  // namespace

std::optional<AddressIndex> AddressIndex::inPlace(QByteArray bytes, const TableBytes& where,
                                                  std::vector<AddressRecord> records)
{
    const auto inside = [&bytes](QByteArrayView part) {
        return part.isEmpty() ||
               (part.data() >= bytes.constData() && part.data() + part.size() <= bytes.constData() + bytes.size());
    };
    if (!inside(where.units) || !inside(where.entries) || !inside(where.slots) || !inside(where.filter) ||
        !laysOut<char16_t>(where.units) || !laysOut<Entry>(where.entries) || !laysOut<Slot>(where.slots) ||
        !laysOut<std::uint64_t>(where.filter) || records.size() > kMostRecords)
        return std::nullopt;
    AddressIndex index;
    index.m_unitsView = QStringView(reinterpret_cast<const char16_t*>(where.units.data()), where.units.size() / 2);
    index.m_entriesView = spanOf<Entry>(where.entries);
    index.m_slotsView = spanOf<Slot>(where.slots);
    index.m_filterView = spanOf<std::uint64_t>(where.filter);
    index.m_keyLengths = where.keyLengths;
    index.m_records = std::move(records);
    if (!index.tablesHoldTogether())
        return std::nullopt;
    index.m_snapshot = std::move(bytes);
    index.m_snapshotTables = where;
    return index;
}

// What a lookup relies on: every key within the units, every record and
// slot's entry within its table, a filter of its size, and slots that are a
// power of two long with runs of used slots short enough that a probe ends
// soon. Wrong tags or filter bits could only make a key be missed.
bool AddressIndex::tablesHoldTogether() const
{
    // Both loops run over every entry and slot without a branch on what they
    // find (used slots and empty ones alternate at random): a whole index is
    // checked on every run, and a damaged one is rare.
    const auto units = quint64(m_unitsView.size());
    bool entriesFit = true;
    for (const Entry& entry : m_entriesView) {
        entriesFit &= (quint64(entry.headOffset) + entry.headLength <= units) &
                      (quint64(entry.tailOffset) + entry.tailLength <= units) & (entry.record() < m_records.size()) &
                      (qsizetype(entry.keptUnits()) <= entry.length());
    }
    if (!entriesFit)
        return false;
    const std::size_t slots = m_slotsView.size();
    if (m_entriesView.empty() && slots == 0)
        return m_filterView.empty() || m_filterView.size() == kFilterWords;
    if (!std::has_single_bit(slots) || m_entriesView.size() * 2 > slots || m_filterView.size() != kFilterWords)
        return false;
    const std::size_t mask = slots - 1;
    std::size_t firstEmpty = 0;
    while (firstEmpty < slots && !m_slotsView[firstEmpty].empty())
        ++firstEmpty;
    if (firstEmpty == slots)
        return false;  // a probe would never end
    // From an empty slot round to it, so that a run across the end is counted whole.
    std::size_t run = 0;
    std::size_t longestRun = 0;
    std::size_t used = 0;
    bool slotsFit = true;
    for (std::size_t i = firstEmpty + 1; i <= firstEmpty + slots; ++i) {
        const qint32 entry = m_slotsView[i & mask].entry();
        slotsFit &= entry < qint32(m_entriesView.size());
        const auto isUsed = std::size_t(entry >= 0);
        used += isUsed;
        run = (run + 1) * isUsed;
        longestRun = std::max(longestRun, run);
    }
    return slotsFit && used <= m_entriesView.size() && longestRun <= kLongestSlotRun;
}

bool AddressIndex::keyEquals(const Entry& entry, QStringView key) const
{
    return key.size() == entry.length() && key.first(entry.headLength) == headOf(entry) &&
           key.sliced(entry.headLength) == tailOf(entry);
}

std::uint64_t AddressIndex::hashOfKey(const Entry& entry) const
{
    std::uint64_t hash = kStart;
    for (const QStringView part : {headOf(entry), tailOf(entry)}) {
        for (const QChar c : part)
            hash = step(hash, c.unicode());
    }
    return finish(hash, entry.length());
}

std::size_t AddressIndex::RecordHash::operator()(const AddressRecord& record) const
{
    return qHashMulti(0, record.postalCode, record.postalAddress, record.mergerFlag);
}

}  // namespace nupera::refdb
