#pragma once

// One record before its key is normalised: the text a user may write for a
// place, and the place as Japan Post writes it.

#include "refdb_build/key_kind.h"

#include <QString>
#include <QStringList>

namespace nupera::refdb_build {

// Where a key would name two places, the record of the lower priority wins.
enum class Priority {
    JapanPost = 0,     // municipality and town exactly as Japan Post writes them
    Municipality = 1,  // the municipality alone, with its general code
    // Japan Post's names and the municipalities with the 郡 left out (洞爺湖町本町)
    WithoutDistrict = 2,
    WrittenForm = 3,  // the same places written another way (1条, 二十丁目, 北１西)
    Merger = 4,       // an old municipality's names
};

struct PlaceRecord {
    QString municipalityKey;  // the municipality as the key writes it (maybe without 郡, or an old name)
    QString townKey;          // the rest of the key text
    QString municipality;     // as Japan Post writes it
    QString town;             // as Japan Post writes it, empty for the municipality itself
    QString postalCode;
    int mergerFlag = 0;
    Priority priority = Priority::JapanPost;
    KeyKind kind = KeyKind::Name;
    // The town's codes where the key names it without saying which of them
    // (it then leads to the general code): 候補 records them for a review.
    QStringList candidateCodes;

    QString keyText() const { return municipalityKey + townKey; }
    QString postalAddress() const { return municipality + town; }
};

}  // namespace nupera::refdb_build
