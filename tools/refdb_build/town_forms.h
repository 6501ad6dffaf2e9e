#pragma once

// The ways people write one town's name besides Japan Post's: the numbers
// before 条, 線, 号 and 丁目 in the other script, the grid's 条 left out,
// ケ/が and の/ノ swapped, and 町 left out.

#include "refdb_build/town_group.h"

#include <QStringList>

#include <vector>

namespace nupera::refdb_build {

// Japan Post's own form first. townsOfMunicipality: the bases of every town of
// the same municipality, which a short form must not begin.
std::vector<BaseForm> baseForms(const QString& base, const QStringList& townsOfMunicipality);

// ケ↔が and の↔ノ between two kanji (鳩が丘 → 鳩ケ丘, 住ノ江 → 住の江); the
// spellings that differ from the text.
QStringList kanaSpellings(const QString& text);

}  // namespace nupera::refdb_build
