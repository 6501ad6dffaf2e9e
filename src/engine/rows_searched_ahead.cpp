/*
 * Fills m_rows with the matches of a stretch of prepared rows, ahead of their use. searchFrom
 * sizes the stretch and shares it out, searchRange searches its part batch by batch, and find and
 * take then serve the rows until the next searchFrom replaces them.
 */
#include "engine/rows_searched_ahead.h"

#include "engine/row_ranges.h"

#include <algorithm>
#include <utility>

namespace nupera {
namespace {

// A multiple of the batch; enough rows that their searches outweigh
// handing them to a thread.
constexpr int kRowsPerRange = 64 * SearchedRows::kBatchRows;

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
    // One for each range, since searchFrom overwrites the batch.
    SearchedRows batch(m_variants, m_addresses);
    for (int first = begin; first < end; first += SearchedRows::kBatchRows) {
        batch.searchFrom(prepared, first);
        // The last batch may reach past end, where m_rows has no place.
        for (int row = first; row < std::min(first + SearchedRows::kBatchRows, end); ++row) {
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
