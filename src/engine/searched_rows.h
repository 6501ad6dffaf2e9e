#pragma once

// The addresses read ahead, searched in the address index a batch of rows
// at a time, before each row's turn: the searches of a batch overlap their
// waits on memory. A search reads nothing but the address read ahead, so
// it finds what the row's own search would.

#include "engine/prepared_addresses.h"
#include "engine/variant_map.h"
#include "refdb/address_index.h"

#include <QString>

#include <array>
#include <optional>

namespace nupera {

// The part of a key the index is searched with: keys longer than 41
// characters from their first 27; nothing for a key shorter than 2.
std::optional<QStringView> searchedPartOf(const QString& key);
inline constexpr qsizetype kShortestSearchedKey = 2;

struct SearchedRow {
    QString key;  // NormalizedAddress::key of the row's address
    std::optional<refdb::PrefixMatch> match;
};

class SearchedRows {
public:
    SearchedRows(const VariantMap& variants, const refdb::AddressIndex& addresses)
        : m_variants(variants),
          m_addresses(addresses)
    {
    }

    // The row's key and match, searched with the rows after it when the row
    // is not yet among those searched; null for a row not read ahead or
    // without an address. Call before the row takes its address.
    const SearchedRow* find(const PreparedAddresses& prepared, int row);

private:
    static constexpr int kBatchRows = 16;

    void searchFrom(const PreparedAddresses& prepared, int firstRow);

    const VariantMap& m_variants;
    const refdb::AddressIndex& m_addresses;
    int m_firstRow = 0;  // of the batch searched last; 0 before the first
    std::array<std::optional<SearchedRow>, kBatchRows> m_rows;
};

}  // namespace nupera
