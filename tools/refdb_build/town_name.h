#pragma once

// What a town text of Japan Post's data means: a town, perhaps with a note in
// parentheses, the municipality itself, or one floor of a large building.

#include "refdb_build/note_parts.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace nupera::refdb_build {

enum class TownKind {
    Town,
    MunicipalityItself,  // 以下に掲載がない場合, …の次に番地がくる場合, …一円
    BuildingFloor,       // （地階・階層不明）, （１２階）: a per-floor code, not a place
};

// How the note tells which part of the town the row's code serves; the town
// named alone takes the code of its most general row.
enum class NoteKind {
    None,        // no note, or one that restricts nothing (次のビルを除く, 番地, 全域)
    Rest,        // その他: the rest of the town
    Subdivided,  // only 丁目, 条, 線, 号 or 区 numbers, read exactly
    Other,       // sub-areas and 番地 (in parts), or a note that cannot be read exactly
};

struct TownName {
    TownKind kind = TownKind::Town;
    QString base;  // the name without its note
    NoteKind note = NoteKind::None;
    std::vector<Subdivision> subdivisions;  // the numbered parts the note names, in order
    QStringList areas;                      // its sub-areas (音江, 更進, 南)
    QStringList restAreas;                  // those of them the note names as a rest (国見その他)
    std::vector<Lot> lots;                  // its 番地
    QStringList unreadItems;                // the items of the note that cannot be read exactly
};

TownName parseTownName(const QString& town, const QString& municipality);

// The town's general rows first: None, then Rest, Subdivided, Other.
int generality(NoteKind note);

}  // namespace nupera::refdb_build
