#pragma once

// One address searched in the address index, and the corrected address its
// match gives.

#include "refdb/address_index.h"

#include <QString>

#include <optional>

namespace nupera {

// The part of a key the index is searched with: keys longer than 41
// characters from their first 27; nothing for a key shorter than 2.
std::optional<QStringView> searchedPartOf(const QString& key);
inline constexpr qsizetype kShortestSearchedKey = 2;

// The address written for a match: the record's address, the matched
// key's last match.keptUnits characters (keptUnits, as the key has them),
// then what follows the matched part of restSource (at most kRestSourceLimit).
QString correctedAddress(const QString& restSource, QStringView keptUnits, const refdb::PrefixMatch& match,
                         bool withPrefecture);

struct SearchedRow {
    QString key;  // NormalizedAddress::key of the row's address
    std::optional<refdb::PrefixMatch> match;
    QString corrected;  // with a match: correctedAddress
};

}  // namespace nupera
