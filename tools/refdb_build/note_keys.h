#pragma once

// Keys for the parts of a town that the notes of its postal rows name, so
// that the part decides the code: 南郷通１丁目北 (南郷通（北）), 音江町音江
// (音江町（１〜２丁目、音江）), 真駒内１７番 (真駒内（１７番地）).

#include "refdb_build/town_group.h"

#include <vector>

namespace nupera::refdb_build {

void addNoteKeys(const TownGroup& group, const std::vector<BaseForm>& forms, std::vector<PlaceRecord>& written);

}  // namespace nupera::refdb_build
