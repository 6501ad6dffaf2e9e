#pragma once

namespace nupera {

// How far a row's address was matched: to a town, to a town whose code the
// data cannot decide, only to its municipality, or not at all.
enum class MatchDepth { None, MunicipalityOnly, TownUndecided, Town };

}  // namespace nupera
