#pragma once

// The addresses read ahead, searched in the address index a batch of rows
// at a time, before each row's turn: the searches of a batch overlap their
// waits on memory. A search reads nothing but the address read ahead, so
// it finds what the row's own search would; the corrected address is
// composed with it, while the record is at hand.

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
    // composeCorrected: whether a match's corrected address is composed
    // too; without, SearchedRow::corrected is left as it was.
    SearchedRows(const VariantMap& variants, const refdb::AddressIndex& addresses, bool withPrefecture,
                 bool composeCorrected = true)
        : m_variants(variants),
          m_addresses(addresses),
          m_withPrefecture(withPrefecture),
          m_composeCorrected(composeCorrected)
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
    bool m_withPrefecture;
    bool m_composeCorrected;
    int m_firstRow = 0;  // of the batch searched last; 0 before the first
    // Each row's texts keep their buffers from one batch to the next.
    std::array<SearchedRow, kBatchRows> m_rows;
    std::array<bool, kBatchRows> m_held{};  // whether the row was searched
};

}  // namespace nupera
