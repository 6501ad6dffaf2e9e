#pragma once

// The records of today's places: every town and every municipality of Japan
// Post's data, with the other ways people write them.

#include "refdb_build/ken_all_reader.h"
#include "refdb_build/place_record.h"

#include <QStringList>

#include <vector>

namespace nupera::refdb_build {

std::vector<PlaceRecord> todayRecords(const std::vector<PostalRow>& rows);

// The items of notes that cannot be read exactly (「…」以外, 西４〜８線４９〜７８番地):
// they get no key, and an address there gets the code of the town alone.
// "municipality town code: item".
QStringList unreadNotes(const std::vector<PostalRow>& rows);

// 虻田郡洞爺湖町 → 洞爺湖町; a municipality without 郡 → empty.
QString withoutDistrict(const QString& municipality);

}  // namespace nupera::refdb_build
