/*
 * Picks the part of a key that the address index is searched with, and puts together the corrected
 * address from the match.
 */
#include "engine/address_search.h"

#include "engine/normalization.h"

#include <algorithm>

namespace nupera {
namespace {

constexpr qsizetype kLongestSearchedKey = 41;
constexpr qsizetype kLongKeyStart = 27;

}  // namespace

std::optional<QStringView> searchedPartOf(const QString& key)
{
    // A key of 41 characters is searched whole, one of 42 by its first 27. The view returned
    // points into key, which must outlive it.
    const qsizetype start = key.size() > kLongestSearchedKey ? kLongKeyStart : key.size();
    if (start < kShortestSearchedKey)
        return std::nullopt;
    return QStringView(key).first(start);
}

QString correctedAddress(const QString& restSource, QStringView keptUnits, const refdb::PrefixMatch& match,
                         bool withPrefecture)
{
    // match.length must not exceed the length of restSource, as sliced() requires; when the two
    // are equal the tail is empty.
    const QStringView tail = QStringView(restSource)
                                 .sliced(match.length)
                                 .first(std::min<qsizetype>(restSource.size() - match.length, kRestSourceLimit));
    QString corrected;
    corrected.reserve(kTargetPrefecture.size() + match.record->postalAddress.size() + keptUnits.size() + tail.size());
    if (withPrefecture)
        corrected.append(kTargetPrefecture);
    corrected.append(match.record->postalAddress);
    corrected.append(keptUnits);
    corrected.append(tail);
    return corrected;
}

}  // namespace nupera
