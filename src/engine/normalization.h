#pragma once

// Turns the text of an address cell into the lookup key of the address table
// and the rest source the corrected address is composed from. The reference
// database's keys are built with the same functions, so both sides agree.

#include "refdb/variant_table.h"

#include <QString>

#include <vector>

namespace nupera {

// Drops U+0020, U+3000, tab, line feed and carriage return.
QString gfnRemoveBlanks(const QString& text);

// Applies the pairs in table order, each until its search text is gone.
QString gfnReplaceByTable(const QString& text, const VariantTable& pairs);

// The prefecture the reference database serves and addresses may start with.
inline constexpr QStringView kTargetPrefecture = u"北海道";
// The most characters kept after the prefecture name, and appended after a match.
inline constexpr qsizetype kRestSourceLimit = 1000;

struct NormalizedAddress {
    QString key;         // variants replaced; looked up by its prefixes
    QString restSource;  // the same text before the variant replacement
};

// Blanks removed, made wide, U+FF02 removed, a leading 北海道 cut (keeping
// at most the 1000 characters after it), then the variants replaced.
NormalizedAddress normalizeAddress(const QString& cellText, const VariantTable& variants);

// The restSource of normalizeAddress alone: every step before the variants,
// which need no reference data.
QString addressRestSource(const QString& cellText);
// The same, written into restSource's own buffer when it has room for the
// cell's text: the caller chooses whose memory the text takes.
void addressRestSourceInto(const QString& cellText, QString& restSource);

// Whether the corrected address of a match of matchedLength characters of
// restSource (made from cellText) leaves part of the address out: the text
// after 北海道, or after the match, held more than kRestSourceLimit characters.
bool correctedAddressCutShort(const QString& cellText, QStringView restSource, qsizetype matchedLength);

}  // namespace nupera
