#pragma once

// A town's number written last without what it numbers: Sapporo's 大通西５ for
// 大通西５丁目, a 番地 as in 豊田５ for 豊田５番地, each at the very end of the
// address or before a building name (南２条西７札幌ビル). Nothing closes such a
// number, so a key town + ２ would also be read in town + ２５; every longer
// digit string a number of the town begins, and that is none of its numbers,
// gets a key of its own with the town's own code, which is what the town alone
// would have given.

#include "refdb_build/town_group.h"

#include <QStringList>

#include <map>
#include <vector>

namespace nupera::refdb_build {

struct BareNumbers {
    std::map<QString, QString> codes;  // the number in wide digits → its code
    // Digit strings up to this length that are none of the numbers keep the
    // town's code; a longer one is not looked at.
    int longestSettled = 0;
    // Units the town numbers other parts with (線, 条): town + a number of
    // `codes` + such a unit is none of those numbers, and keeps the town's code.
    QStringList unitsAfter;
};

// The town's 丁目 written without 丁目, where every row of the town is a 丁目
// list: there a number after the town can be nothing else. No 丁目 has three
// digits: a third digit is the 番地 after it, its blank taken out
// (南２条西２５ ５ → 南２条西２５５), and the 丁目 stays read.
BareNumbers bareChome(const TownGroup& group);

// The 番地 the notes list on their own (豊田（１〜９番地）, 西丘（８〜２２番地）),
// outside any 丁目 or sub-area, where none of them has more than two digits;
// a 番地 listed with different codes, or split into 枝番, is left to the town.
// Three-digit numbers there are none of the list and keep the town's code.
// Where the list reaches three or four digits (茂喜登牛（７５９〜２７８６番地）)
// a bare number is left to the town: ten keys for every number of such a list,
// to keep it from being read inside a longer one, would take more memory than
// a run is allowed.
BareNumbers bareLots(const TownGroup& group);

// Keys for the form followed by each number, and the keys that keep the
// longer digit strings from being read as one of them.
void addBareNumbers(const TownGroup& group, const QString& formText, const BareNumbers& numbers, KeyKind kind,
                    std::vector<PlaceRecord>& written);

}  // namespace nupera::refdb_build
