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

// ケ↔が and の↔ノ, each pair swapped throughout (鳩が丘 → 鳩ケ丘, あいの里 →
// あいノ里); the spellings that differ from the text. A spelling that is
// another town's name, or that two towns share, is settled by the table.
QStringList kanaSpellings(const QString& text);

}  // namespace nupera::refdb_build
