/*
 * Turns one town text and its municipality into a TownName, testing from the outside in: first
 * whether the text means the municipality itself, then whether it has a note in （）, then whether
 * that note is a building floor, and last what the note restricts. The early returns leave the
 * remaining fields at their defaults, so kind has to be looked at before base or note. The
 * resulting NoteKind is what generality ranks.
 */
#include "refdb_build/town_name.h"

#include <QRegularExpression>
#include <QStringList>

namespace nupera::refdb_build {
namespace {

const QString kGeneralTown = QStringLiteral("以下に掲載がない場合");
const QString kNumberFollows = QStringLiteral("の次に番地がくる場合");
const QString kWholeMunicipality = QStringLiteral("一円");

bool isMunicipalityItself(const QString& town, const QString& municipality)
{
    if (town == kGeneralTown || town.endsWith(kNumberFollows))
        return true;
    // The length test keeps a town called just 一円 a town: chopping it would leave an empty string,
    // which every municipality name ends with.
    if (!town.endsWith(kWholeMunicipality) || town.size() <= kWholeMunicipality.size())
        return false;
    // 利島村一円: the municipality's own name followed by 一円.
    return municipality.endsWith(town.chopped(kWholeMunicipality.size()));
}

bool isBuildingFloor(const QString& note)
{
    static const QRegularExpression kFloor(QStringLiteral("^(地階・階層不明|[０-９0-9]+階)$"));
    return kFloor.match(note).hasMatch();
}

NoteKind classifyNote(const QString& note, TownName& name)
{
    if (note == QStringLiteral("次のビルを除く") || note == QStringLiteral("番地") ||
        note == QStringLiteral("無番地") || note == QStringLiteral("全域"))
        return NoteKind::None;
    if (note == QStringLiteral("その他"))
        return NoteKind::Rest;
    // With no parts at all, the whole note becomes a single unread item; otherwise parts->unread
    // holds just the items that failed.
    std::optional<NoteParts> parts = readNoteParts(note);
    if (!parts) {
        name.unreadItems = QStringList{note};
        return NoteKind::Other;
    }
    name.subdivisions = std::move(parts->subdivisions);
    name.areas = std::move(parts->areas);
    name.restAreas = std::move(parts->restAreas);
    name.lots = std::move(parts->lots);
    name.unreadItems = std::move(parts->unread);
    // One area, 番地 or unread item is enough to make the row Other, even beside 丁目 numbers.
    const bool onlyNumbers = name.areas.isEmpty() && name.lots.empty() && name.unreadItems.isEmpty();
    return onlyNumbers ? NoteKind::Subdivided : NoteKind::Other;
}

}  // namespace

TownName parseTownName(const QString& town, const QString& municipality)
{
    TownName name;
    if (isMunicipalityItself(town, municipality)) {
        name.kind = TownKind::MunicipalityItself;
        return name;
    }
    const qsizetype open = town.indexOf(u'（');
    if (open < 0) {
        name.base = town;
        return name;
    }
    name.base = town.left(open);
    // Searching from the end keeps inner parentheses within the note. A missing ） gives -1, which
    // is also below open.
    const qsizetype close = town.lastIndexOf(u'）');
    if (close < open) {
        name.note = NoteKind::Other;  // an unclosed note: nothing in it can be read
        return name;
    }
    const QString note = town.mid(open + 1, close - open - 1);
    if (isBuildingFloor(note)) {
        name.kind = TownKind::BuildingFloor;
        return name;
    }
    name.note = classifyNote(note, name);
    return name;
}

int generality(NoteKind note)
{
    switch (note) {
    case NoteKind::None:
        return 0;
    case NoteKind::Rest:
        return 1;
    case NoteKind::Subdivided:
        return 2;
    case NoteKind::Other:
        break;
    }
    // Reached by Other, the least general rank; lower numbers are more general.
    return 3;
}

}  // namespace nupera::refdb_build
