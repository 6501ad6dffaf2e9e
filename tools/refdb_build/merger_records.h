#pragma once

// The records of the municipal mergers: an old municipality's name, alone and
// followed by each of today's towns of its area, leads to the new
// municipality (合併F 1).

#include "refdb_build/place_record.h"
#include "refdb_build/source_files.h"

#include <vector>

namespace nupera::refdb_build {

// today: the records of todayRecords(). Throws DatabaseDamaged when a new
// municipality of the merger list is not in the postal data.
std::vector<PlaceRecord> mergerRecords(const std::vector<Merger>& mergers, const std::vector<PlaceRecord>& today);

}  // namespace nupera::refdb_build
