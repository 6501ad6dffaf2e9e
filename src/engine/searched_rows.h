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
#include <span>

namespace nupera {

// The part of a key the index is searched with: keys longer than 41
// characters from their first 27; nothing for a key shorter than 2.
std::optional<QStringView> searchedPartOf(const QString& key);
inline constexpr qsizetype kShortestSearchedKey = 2;

// The address written for a match: the record's address, then what
// follows the matched part of restSource (at most kRestSourceLimit).
QString correctedAddress(const QString& restSource, const refdb::PrefixMatch& match, bool withPrefecture);

struct SearchedRow {
    QString key;  // NormalizedAddress::key of the row's address
    std::optional<refdb::PrefixMatch> match;
    QString corrected;  // with a match: correctedAddress
};

class SearchedRows {
public:
    SearchedRows(const VariantMap& variants, const refdb::AddressIndex& addresses)
        : m_variants(variants),
          m_addresses(addresses)
    {
    }

    bool holds(int row) const { return m_firstRow != 0 && row >= m_firstRow && row < m_firstRow + kBatchRows; }
    // Rows firstRow … firstRow + 15, before the first of them takes its address.
    void searchFrom(const PreparedAddresses& prepared, int firstRow);
    // A row the last search held; null for one not read ahead or without an address.
    const SearchedRow* find(int row) const;
    static constexpr int kBatchRows = 16;

private:
    const VariantMap& m_variants;
    const refdb::AddressIndex& m_addresses;
    int m_firstRow = 0;  // of the batch searched last; 0 before the first
    // Each row's texts keep their buffers from one batch to the next.
    std::array<SearchedRow, kBatchRows> m_rows;
    std::array<bool, kBatchRows> m_held{};  // whether the row was searched
};

}  // namespace nupera
