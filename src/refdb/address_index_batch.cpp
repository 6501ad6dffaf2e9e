// Several longest-prefix searches at once. Each search waits on memory
// several times in a row: the slot of a prefix, then its entry, its key
// and its record, all far apart in tables larger than the cache. Done one
// after the other, every wait is paid in full; here each step is begun for
// every text of a batch, its memory asked for ahead, before the next step
// reads it, so that the waits of a batch overlap.

#include "refdb/address_hash.h"
#include "refdb/address_index.h"

#include <algorithm>
#include <array>

namespace nupera::refdb {

using namespace address_hash;

namespace {

constexpr std::size_t kBatch = 16;
// Of a text's prefixes, longest first, those whose filter bit is fetched
// ahead, and those (with their bit set) whose slot is: the longest match
// is most often among them, and asking for more at once only makes every
// request wait longer. The others are tried one by one when it is not.
constexpr std::size_t kFilterAhead = 8;
constexpr std::size_t kMostProbed = 4;
// More slots of one prefix with its tag than this, and the text is searched alone.
constexpr std::size_t kMostTagged = 4;

void prefetch(const void* address) { __builtin_prefetch(address); }

}  // namespace

struct AddressIndex::Search {
    struct Candidate {
        qsizetype length;
        std::uint64_t hash;
    };
    // The prefixes with a key of their length, shortest first.
    std::array<Candidate, kLongestHashedPrefix + 1> candidates;
    std::size_t candidateCount = 0;
    std::size_t unchecked = 0;  // candidates 0 … unchecked - 1 are not checked against the filter
    // The candidates with their filter bit whose slots are probed, longest first.
    std::array<std::size_t, kMostProbed> probed;
    std::size_t probedCount = 0;
    // The longest candidate whose probe met its tag, and the entries it met.
    std::size_t tagged = 0;  // into candidates, + 1; 0: none met its tag
    std::array<qint32, kMostTagged> entries;
    std::size_t entryCount = 0;
    bool alone = false;  // searched by findLongestPrefix

    void clear()
    {
        candidateCount = unchecked = probedCount = tagged = entryCount = 0;
        alone = false;
    }
};

void AddressIndex::beginSearch(QStringView text, qsizetype minLength, Search& search) const
{
    if (text.size() > kLongestHashedPrefix) {
        search.alone = true;
        return;
    }
    auto consider = [&](qsizetype length, std::uint64_t running) {
        if (length >= minLength && hasKeyOfLength(length))
            search.candidates[search.candidateCount++] = {length, finish(running, length)};
    };
    std::uint64_t running = kStart;
    consider(0, running);
    for (qsizetype length = 1; length <= text.size(); ++length) {
        running = step(running, text[length - 1].unicode());
        consider(length, running);
    }
    search.unchecked = search.candidateCount;
    for (std::size_t c = search.candidateCount; c-- > 0 && search.candidateCount - c <= kFilterAhead;)
        prefetch(&m_filterView[filterBit(search.candidates[c].hash) / 64]);
}

void AddressIndex::filterCandidates(Search& search) const
{
    const std::size_t mask = m_slotsView.size() - 1;
    while (search.unchecked > 0 && search.probedCount < kMostProbed) {
        const std::size_t c = --search.unchecked;
        const std::uint64_t hash = search.candidates[c].hash;
        if (!mayHold(hash))
            continue;
        search.probed[search.probedCount++] = c;
        prefetch(&m_slotsView[std::size_t(hash) & mask]);
    }
}

void AddressIndex::probeSlots(Search& search) const
{
    const std::size_t mask = m_slotsView.size() - 1;
    for (std::size_t p = 0; p < search.probedCount && search.tagged == 0; ++p) {
        const std::size_t c = search.probed[p];
        const std::uint64_t hash = search.candidates[c].hash;
        for (std::size_t i = std::size_t(hash) & mask; !m_slotsView[i].empty(); i = (i + 1) & mask) {
            if (m_slotsView[i].tag() != tagOf(hash))
                continue;
            if (search.entryCount == kMostTagged) {
                search.alone = true;
                return;
            }
            search.entries[search.entryCount++] = m_slotsView[i].entry();
            prefetch(&m_entriesView[std::size_t(m_slotsView[i].entry())]);
            search.tagged = c + 1;
        }
    }
}

void AddressIndex::fetchEntries(const Search& search) const
{
    for (std::size_t e = 0; e < search.entryCount; ++e) {
        const Entry& entry = m_entriesView[std::size_t(search.entries[e])];
        prefetch(m_unitsView.utf16() + entry.headOffset);
        prefetch(m_unitsView.utf16() + entry.tailOffset);
        prefetch(&m_records[entry.record()]);
    }
}

std::optional<PrefixMatch> AddressIndex::endSearch(QStringView text, qsizetype minLength, const Search& search) const
{
    if (search.alone)
        return findLongestPrefix(text, minLength);
    // Of the candidates checked, none probed without its tag has a key.
    std::size_t below = search.unchecked;
    if (search.tagged != 0) {
        const qsizetype length = search.candidates[search.tagged - 1].length;
        for (std::size_t e = 0; e < search.entryCount; ++e) {
            const Entry& entry = m_entriesView[std::size_t(search.entries[e])];
            if (keyEquals(entry, text.first(length)))
                return matchOf(entry);
        }
        below = search.tagged - 1;  // the tag was another key's: on to the shorter ones
    }
    // The longest match lies past the slots probed ahead, or there is none.
    for (std::size_t c = below; c-- > 0;) {
        const auto [length, hash] = search.candidates[c];
        if (const std::optional<PrefixMatch> match = lookup(text.first(length), hash))
            return match;
    }
    return std::nullopt;
}

void AddressIndex::findLongestPrefixes(std::span<const QStringView> texts, qsizetype minLength,
                                       std::span<std::optional<PrefixMatch>> matches) const
{
    minLength = std::max<qsizetype>(minLength, 0);
    if (m_slotsView.empty() || m_filterView.empty()) {
        std::fill(matches.begin(), matches.end(), std::nullopt);
        return;
    }
    std::array<Search, kBatch> searches;
    for (std::size_t first = 0; first < texts.size(); first += kBatch) {
        const std::size_t count = std::min(kBatch, texts.size() - first);
        for (std::size_t i = 0; i < count; ++i) {
            searches[i].clear();
            beginSearch(texts[first + i], minLength, searches[i]);
        }
        for (std::size_t i = 0; i < count; ++i)
            filterCandidates(searches[i]);
        for (std::size_t i = 0; i < count; ++i)
            if (!searches[i].alone)
                probeSlots(searches[i]);
        for (std::size_t i = 0; i < count; ++i)
            fetchEntries(searches[i]);
        for (std::size_t i = 0; i < count; ++i) {
            matches[first + i] = endSearch(texts[first + i], minLength, searches[i]);
            // The caller reads the record's texts next.
            if (const std::optional<PrefixMatch>& match = matches[first + i]) {
                prefetch(match->record->postalAddress.constData());
                prefetch(match->record->postalCode.constData());
            }
        }
    }
}

}  // namespace nupera::refdb
