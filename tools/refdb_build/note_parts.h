#pragma once

// The parts of a town that the note in parentheses of one postal row names:
// 丁目 and other numbered parts, sub-areas (音江, 更進, 南), and 番地 — each
// part a place whose code is that row's.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace nupera::refdb_build {

struct Subdivision {
    int number = 0;
    QString unit;  // 丁目, 条, 線, 号 or 区
};

// One 番地 (or 番地 and 枝番) of the row: 真駒内（１７番地）, 静狩（３−１番地）,
// 八幡（５丁目１番地）, 音江町（国見２３〜２９８番地）.
struct Lot {
    int chome = 0;   // the 丁目 it lies in; 0 where the note names none
    QString area;    // the sub-area it lies in; may be empty
    QString number;  // wide digits, 枝番 after "－": "１７", "３－１"
};

struct NoteParts {
    std::vector<Subdivision> subdivisions;
    QStringList areas;
    QStringList restAreas;  // those of areas the note names as the rest of one (国見 of 国見その他)
    std::vector<Lot> lots;
    // Items that cannot be read exactly (２丁目「６５１、６６２番地」以外,
    // 西４〜８線４９〜７８番地, a bare ３): no part of theirs gets a key.
    QStringList unread;
};

// The parts of the note's items that can be read exactly; nothing when none can.
std::optional<NoteParts> readNoteParts(const QString& note);

}  // namespace nupera::refdb_build
