#pragma once

// All postal rows of one town of one municipality, and the ways its name is
// written, from which the keys of its places are made.

#include "refdb_build/key_kind.h"
#include "refdb_build/place_record.h"
#include "refdb_build/town_name.h"

#include <QString>

#include <vector>

namespace nupera::refdb_build {

struct TownRow {
    QString postalCode;
    TownName name;
};

struct TownGroup {
    QString municipality;
    QString base;
    std::vector<TownRow> rows;  // in file order
    // The code of the town named alone: its general row's, else the
    // municipality's general code.
    QString aloneCode;
    // Where the town's rows name its parts by name and share one code, that
    // code for the town followed by its 番地 (栄２４１); empty elsewhere.
    QString beforeNumberCode;
};

// One way the town's name is written before what follows it in an address.
struct BaseForm {
    QString text;
    KeyKind kind = KeyKind::Name;
    // A form that names the town only where a number follows (豊川 for 豊川町):
    // alone it could be the start of another name.
    bool beforeNumbersOnly = false;
};

// A written form of one of the town's places, leading to Japan Post's notation.
inline void addWrittenForm(std::vector<PlaceRecord>& out, const TownGroup& group, const QString& townKey,
                           const QString& town, const QString& postalCode, KeyKind kind)
{
    out.push_back({group.municipality, townKey, group.municipality, town, postalCode, 0, Priority::WrittenForm, kind});
}

}  // namespace nupera::refdb_build
