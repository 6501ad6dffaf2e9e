#include "refdb_build/town_name.h"

#include "refdb_build/numerals.h"

#include <QRegularExpression>
#include <QStringList>

namespace nupera::refdb_build {
namespace {

// Ranges wider than this are no 丁目 list but a misreading.
constexpr int kMaxRange = 200;

const QString kGeneralTown = QStringLiteral("以下に掲載がない場合");
const QString kNumberFollows = QStringLiteral("の次に番地がくる場合");
const QString kWholeMunicipality = QStringLiteral("一円");

bool isMunicipalityItself(const QString& town, const QString& municipality)
{
    if (town == kGeneralTown || town.endsWith(kNumberFollows))
        return true;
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

// 20〜28丁目, 1条〜3条, 15丁目, 1区: appends the numbers it names.
bool readSubdivisionItem(const QString& item, std::vector<Subdivision>& out)
{
    static const QRegularExpression kItem(
        QStringLiteral("^([０-９0-9]+)(丁目|条|線|号|区)?(?:[〜～]([０-９0-9]+)(丁目|条|線|号|区)?)?$"));
    const QRegularExpressionMatch match = kItem.match(item);
    if (!match.hasMatch())
        return false;
    const QString firstUnit = match.captured(2);
    const QString lastUnit = match.captured(4);
    const bool ranged = match.hasCaptured(3);
    const QString unit = ranged ? lastUnit : firstUnit;
    if (unit.isEmpty() || (!firstUnit.isEmpty() && ranged && firstUnit != lastUnit))
        return false;
    const int first = parseNumber(match.captured(1)).value_or(0);
    const int last = ranged ? parseNumber(match.captured(3)).value_or(0) : first;
    if (first < 1 || last < first || last - first > kMaxRange)
        return false;
    for (int n = first; n <= last; ++n)
        out.push_back({n, unit});
    return true;
}

NoteKind classifyNote(const QString& note, std::vector<Subdivision>& subdivisions)
{
    if (note == QStringLiteral("次のビルを除く") || note == QStringLiteral("番地") || note == QStringLiteral("無番地"))
        return NoteKind::None;
    if (note == QStringLiteral("その他"))
        return NoteKind::Rest;
    std::vector<Subdivision> read;
    for (const QString& item : note.split(u'、')) {
        if (!readSubdivisionItem(item, read))
            return NoteKind::Other;
    }
    subdivisions = std::move(read);
    return NoteKind::Subdivided;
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
    name.note = classifyNote(note, name.subdivisions);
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
    return 3;
}

}  // namespace nupera::refdb_build
