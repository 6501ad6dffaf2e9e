#pragma once

// The records of today's places: every town and every municipality of Japan
// Post's data, with the other ways people write them.

#include "refdb_build/ken_all_reader.h"
#include "refdb_build/place_record.h"

#include <vector>

namespace nupera::refdb_build {

std::vector<PlaceRecord> todayRecords(const std::vector<PostalRow>& rows);

// 虻田郡洞爺湖町 → 洞爺湖町; a municipality without 郡 → empty.
QString withoutDistrict(const QString& municipality);

}  // namespace nupera::refdb_build
