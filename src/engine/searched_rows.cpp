/*
 * Looks up sixteen rows in one call to the address index and keeps each row's key and match until
 * the next batch. searchFrom() has to run first; find() then hands out the stored rows by number.
 * A key has one code unit for each of the address text, so correctedAddress() can cut that text
 * with a length matched on the key.
 */
#include "engine/searched_rows.h"

#include <algorithm>

namespace nupera {
namespace {

constexpr qsizetype kLongestSearchedKey = 41;
constexpr qsizetype kLongKeyStart = 27;

}  // namespace

std::optional<QStringView> searchedPartOf(const QString& key)
{
    // A key of 41 is searched whole, one of 42 by its first 27, one of 1 not at all.
    const qsizetype start = key.size() > kLongestSearchedKey ? kLongKeyStart : key.size();
    if (start < kShortestSearchedKey)
        return std::nullopt;
    return QStringView(key).first(start);
}

QString correctedAddress(const QString& restSource, const refdb::PrefixMatch& match, bool withPrefecture)
{
    const QStringView tail = QStringView(restSource)
                                 .sliced(match.length)
                                 .first(std::min<qsizetype>(restSource.size() - match.length, kRestSourceLimit));
    QString corrected;
    corrected.reserve(kTargetPrefecture.size() + match.record->postalAddress.size() + tail.size());
    if (withPrefecture)
        corrected.append(kTargetPrefecture);
    corrected.append(match.record->postalAddress);
    corrected.append(tail);
    return corrected;
}

const SearchedRow* SearchedRows::find(int row) const
{
    if (!holds(row))
        return nullptr;
    // With m_firstRow at 2 the batch covers rows 2 to 17, and row 5 sits at index 3.
    const std::size_t at = std::size_t(row - m_firstRow);
    return m_held[at] ? &m_rows[at] : nullptr;
}

void SearchedRows::searchFrom(const PreparedAddresses& prepared, int firstRow)
{
    m_firstRow = firstRow;
    std::array<QStringView, kBatchRows> parts;
    std::array<std::size_t, kBatchRows> slotOf;
    std::size_t count = 0;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const PreparedAddress* address = prepared.find(firstRow + int(i));
        m_held[i] = address != nullptr && !address->cellText.isEmpty();
        if (!m_held[i])
            continue;
        SearchedRow& searched = m_rows[i];
        m_variants.applyTo(address->restSource, searched.key);
        // A key too short to search would otherwise keep the previous batch's match.
        searched.match.reset();
        if (const std::optional<QStringView> part = searchedPartOf(searched.key)) {
            // The view points into m_rows[i].key, so no key may change until the search below has
            // run.
            parts[count] = *part;
            slotOf[count++] = i;
        }
    }
    std::array<std::optional<refdb::PrefixMatch>, kBatchRows> matches;
    m_addresses.findLongestPrefixes(std::span(parts).first(count), kShortestSearchedKey,
                                    std::span(matches).first(count));
    for (std::size_t k = 0; k < count; ++k) {
        m_rows[slotOf[k]].match = matches[k];
    }
}

}  // namespace nupera
