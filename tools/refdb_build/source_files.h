#pragma once

// The two committed tables beside Japan Post's data: the municipal mergers and
// the variant characters. Both are UTF-8 CSV with one heading line.

#include "engine/normalization.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace nupera::refdb_build {

// One old municipality of one merger.
struct Merger {
    QString date;              // 2006-03-05
    QString oldMunicipality;   // with its 郡: 常呂郡常呂町
    QString newMunicipality;   // with its 郡: 北見市, 紋別郡遠軽町
    QString townPrefix;        // what today's town names of the old area start with; may be empty
    QStringList codePrefixes;  // postal-code beginnings of the old area; may be empty
    // What the new municipality added to the old town names (函館市 made 戸井町字小安
    // its 小安町: 町); may be empty.
    QString addedSuffix;
};

// Throws DatabaseDamaged (with the line) for a malformed record.
std::vector<Merger> readMergers(const QString& path);
std::vector<Merger> parseMergers(const QString& text, const QString& name);

// At most 917 pairs of one UTF-16 code unit each, different, in file order;
// anything else is VariantTableTooLarge or VariantPairInvalid.
VariantTable readVariants(const QString& path);
VariantTable parseVariants(const QString& text, const QString& name);

}  // namespace nupera::refdb_build
