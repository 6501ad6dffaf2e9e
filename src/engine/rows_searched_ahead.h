#pragma once

// The addresses read ahead searched in the address index many thousand rows
// at a time, on every core, before the run's turn comes to them: a search
// is a pure function of the address and the index, so the run only writes
// what it finds, and its rows come out as its own searches would have. The
// corrected addresses are left for the run's thread to compose: the texts
// it keeps stay in its own memory, where the save can use what it frees.

#include "engine/address_search.h"
#include "engine/prepared_addresses.h"
#include "engine/variant_map.h"
#include "refdb/address_index.h"

#include <optional>
#include <vector>

namespace nupera {

class RowsSearchedAhead {
public:
    // keepKeys: whether the rows keep their keys (a review wants the part
    // that matched); without, SearchedRow::key is left empty.
    RowsSearchedAhead(const VariantMap& variants, const refdb::AddressIndex& addresses, bool keepKeys)
        : m_variants(variants),
          m_addresses(addresses),
          m_keepKeys(keepKeys)
    {
    }

    bool holds(int row) const { return row >= m_firstRow && row < m_firstRow + int(m_rows.size()); }
    // The rows from firstRow on, as many as are searched together, up to the
    // last row read ahead.
    void searchFrom(const PreparedAddresses& prepared, int firstRow);
    const SearchedRow* find(int row) const;
    SearchedRow* find(int row);
    // The same, handed over, so that what the run has written is let go.
    std::optional<SearchedRow> take(int row);

    // The rows searched together on one thread: their searches overlap
    // their waits on memory. The run tells the sheet what a batch of rows
    // will write before the first of them writes.
    static constexpr int kBatchRows = 16;
    // A multiple of kBatchRows, so that the batches fall where the rows' own
    // batches would; enough rows to keep every core busy, few enough that a
    // window's events are not held up long.
    static constexpr int kRowsSearchedTogether = 16 * 1024;

private:
    // Rows begin … end - 1, a batch at a time, into their places.
    void searchRange(const PreparedAddresses& prepared, int begin, int end);

    const VariantMap& m_variants;
    const refdb::AddressIndex& m_addresses;
    bool m_keepKeys;
    int m_firstRow = 0;
    std::vector<std::optional<SearchedRow>> m_rows;  // by row - m_firstRow
};

}  // namespace nupera
