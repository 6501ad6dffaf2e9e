#pragma once

// Why a key is in 大合併: the builder counts its keys by this, so that each
// way of writing a place can be seen to reach the table.

#include <QString>

namespace nupera::refdb_build {

enum class KeyKind {
    Name,           // Japan Post's own name, its 丁目 lists, the municipality, 郡 left out, 字 before it
    OtherNumerals,  // the number before 条, 線, 号 or 丁目 in the other script (九条通, 北１条西)
    NoteParts,      // a part of the town that its note names: a direction, a sub-area, 番地
    JoShorthand,    // N－M for N条M丁目 (月寒東３－１８)
    ShortName,      // the town without its 町, or with ケ/が, の/ノ swapped
    NumberEnd,      // a bare 丁目 number closed by the character that follows it (北一条西２５－)
    BareChome,  // a 丁目 number written last without 丁目 (大通西５, 北１西２), and the longer numbers it begins
    BareLot,        // a listed 番地 written last without 番地 (豊田５), and the longer numbers it begins
    AreaWordParts,  // 字 before a part of a town or between the town and its part (字士幌東５線, 音江町字向陽)
    Parenthesised,  // a part written in parentheses as Japan Post prints it (音江町（向陽）)
    LegalOaza,      // the legal 大字…村字… form (浜中町大字霧多布村字仲の浜)
    Merger,         // an old municipality's names
};

// The label of the builder's count per kind.
QString keyKindLabel(KeyKind kind);

}  // namespace nupera::refdb_build
