#include "engine/rows_searched_ahead.h"

#include "engine/row_ranges.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

namespace nupera {
namespace {

// Rows firstRow … firstRow + kBatchRows - 1 searched together, their keys
// in buffers kept from one batch to the next. A search reads nothing but
// the address read ahead, so it finds what the row's own search would.
class SearchBatch {
public:
    static constexpr int kBatchRows = RowsSearchedAhead::kBatchRows;

    SearchBatch(const VariantMap& variants, const refdb::AddressIndex& addresses)
        : m_variants(variants),
          m_addresses(addresses)
    {
    }

    // Before the first of the rows takes its address.
    void searchFrom(const PreparedAddresses& prepared, int firstRow);
    // Null for a row not read ahead or without an address.
    const SearchedRow* find(int row) const;

private:
    bool holds(int row) const { return m_firstRow != 0 && row >= m_firstRow && row < m_firstRow + kBatchRows; }

    const VariantMap& m_variants;
    const refdb::AddressIndex& m_addresses;
    int m_firstRow = 0;  // 0 before the first search
    std::array<SearchedRow, kBatchRows> m_rows;
    std::array<bool, kBatchRows> m_held{};  // whether the row was searched
};

const SearchedRow* SearchBatch::find(int row) const
{
    if (!holds(row))
        return nullptr;
    const std::size_t at = std::size_t(row - m_firstRow);
    return m_held[at] ? &m_rows[at] : nullptr;
}

void SearchBatch::searchFrom(const PreparedAddresses& prepared, int firstRow)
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
        searched.match.reset();
        if (const std::optional<QStringView> part = searchedPartOf(searched.key)) {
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

// A multiple of the batch; enough rows that their searches outweigh
// handing them to a thread.
constexpr int kRowsPerRange = 64 * RowsSearchedAhead::kBatchRows;

}  // namespace

void RowsSearchedAhead::searchFrom(const PreparedAddresses& prepared, int firstRow)
{
    // With 20000 rows read ahead, a search from 1 ends before 16385 and one from 16385 ends before
    // 20001.
    const int end = std::min(firstRow + kRowsSearchedTogether, prepared.lastRow() + 1);
    m_firstRow = firstRow;
    // Sized before the threads start, so each range can fill its own places without a lock.
    m_rows.assign(std::size_t(std::max(end - firstRow, 0)), std::nullopt);
    forRowRanges(firstRow, end - 1, kRowsPerRange,
                 [&](int begin, int rangeEnd) { searchRange(prepared, begin, rangeEnd); });
}

void RowsSearchedAhead::searchRange(const PreparedAddresses& prepared, int begin, int end)
{
    SearchBatch batch(m_variants, m_addresses);
    for (int first = begin; first < end; first += kBatchRows) {
        batch.searchFrom(prepared, first);
        for (int row = first; row < std::min(first + kBatchRows, end); ++row) {
            const SearchedRow* searched = batch.find(row);
            if (searched == nullptr)
                continue;
            // The batch's key buffers are its own, reused for the next rows.
            SearchedRow& kept = m_rows[std::size_t(row - m_firstRow)].emplace();
            if (m_keepKeys)
                kept.key = searched->key;
            kept.match = searched->match;
        }
    }
}

const SearchedRow* RowsSearchedAhead::find(int row) const
{
    if (!holds(row))
        return nullptr;
    const std::optional<SearchedRow>& searched = m_rows[std::size_t(row - m_firstRow)];
    return searched ? &*searched : nullptr;
}

SearchedRow* RowsSearchedAhead::find(int row) { return const_cast<SearchedRow*>(std::as_const(*this).find(row)); }

std::optional<SearchedRow> RowsSearchedAhead::take(int row)
{
    if (!holds(row))
        return std::nullopt;
    return std::exchange(m_rows[std::size_t(row - m_firstRow)], std::nullopt);
}

}  // namespace nupera
