#pragma once

// The shorthand N－M for N条M丁目 (月寒東３－１８－１ for 月寒東三条１８丁目１
// 番), written for the 条 towns of Sapporo and of the other municipalities that
// number their towns by 条. Only a 条 the data has gets a key.

#include "refdb_build/town_group.h"

#include <vector>

namespace nupera::refdb_build {

void addJoShorthand(const TownGroup& group, std::vector<PlaceRecord>& written);

}  // namespace nupera::refdb_build
