#pragma once

// The legal names of a few municipalities keep their old villages as 大字 and
// the places in them as 字 (厚岸郡浜中町大字霧多布村字仲の浜), where Japan Post
// writes the place alone (仲の浜). The villages are not in the postal data:
// they are read from its towns named …村 (散布村, 声問村), from the names
// several of its towns begin with (霧多布 of 霧多布東一条 and 霧多布湿原) and
// from the municipality's own name (泊村 → 泊), in the municipalities whose
// towns Japan Post still names after such a village.

#include "refdb_build/town_group.h"

#include <vector>

namespace nupera::refdb_build {

// groups: every town of one municipality. A 字 that names one of them leads
// to it; one that names none keeps the municipality's general code, not the
// code of a town the village shares its name with.
void addLegalOazaForms(const std::vector<const TownGroup*>& groups, const QString& generalCode,
                       std::vector<PlaceRecord>& written);

}  // namespace nupera::refdb_build
