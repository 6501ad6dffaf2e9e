#pragma once

// A town's number written last without what it numbers: Sapporo's 大通西５ for
// 大通西５丁目, a 番地 as in 豊田５ for 豊田５番地, each at the very end of the
// address or before a building name (南２条西７札幌ビル). Nothing closes such a
// number, so a key town + ２ is also read in town + ２５ and town + ２５０.
//
// The digit strings after the town form a decimal tree: each string has the
// code of the number it is (the code its row lists, or the town's own), and
// the lookup takes the longest key among its beginnings. A key is made only
// where a string's code differs from what the key of its nearest beginning
// already gives, as blocks of addresses are aggregated: 国見（２３〜２９８番地）
// needs keys at ２３ … ２９ and ３ … ９, not at each of its numbers, and one
// more digit than the longest number of the list settles the longer ones.

#include "refdb_build/town_group.h"

#include <QStringList>

#include <map>
#include <vector>

namespace nupera::refdb_build {

struct BareNumbers {
    std::map<QString, QString> codes;  // the number in wide digits → its code
    // Digit strings up to this length are settled, those that are none of the
    // numbers with the town's code; a longer one takes the code of its first
    // `settledDigits` digits.
    int settledDigits = 0;
    // Units the town numbers other parts with (線, 条): town + a number of
    // `codes` + such a unit is none of those numbers, and keeps the town's code.
    QStringList unitsAfter;
};

// The town's 丁目 written without 丁目, where every row of the town is a 丁目
// list: there a number after the town can be nothing else. No 丁目 has three
// digits: a third digit is the 番地 after it, its blank taken out
// (南２条西２５ ５ → 南２条西２５５), and the 丁目 stays read.
BareNumbers bareChome(const TownGroup& group);

// The 番地 the notes list on their own (豊田（１〜９番地）, 茂喜登牛（７５９〜２７８６番地）),
// outside any 丁目 or sub-area. A 番地 listed with different codes, or of
// which only some 枝番 are listed, is left to the town.
BareNumbers bareLots(const TownGroup& group);

// Keys for the form followed by the digit strings whose code differs from
// what a shorter key already gives.
void addBareNumbers(const TownGroup& group, const QString& formText, const BareNumbers& numbers, KeyKind kind,
                    std::vector<PlaceRecord>& written);

}  // namespace nupera::refdb_build
