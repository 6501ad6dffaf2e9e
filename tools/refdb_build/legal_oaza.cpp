#include "refdb_build/legal_oaza.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace nupera::refdb_build {
namespace {

const QString kOaza = QStringLiteral("大字");
const QString kVillageThenAza = QStringLiteral("村字");

// 散布村, 盃村: a town named after its village; 栗沢町宮村 is none.
bool isVillageTown(const QString& base) { return base.size() >= 2 && base.endsWith(u'村') && !base.contains(u'町'); }

// Where a town bears a village name of two characters or more (散布村,
// 声問村), the municipality keeps its villages; 新村 and 中村 alone are
// ordinary names that end in 村.
bool keepsVillages(const std::vector<const TownGroup*>& groups)
{
    return std::any_of(groups.begin(), groups.end(),
                       [](const TownGroup* town) { return isVillageTown(town->base) && town->base.size() >= 3; });
}

// Numbers and the parts they number (霧多布東一条, 茶内東１線) are no
// village's name.
bool canNameVillage(const QString& name)
{
    static const QRegularExpression kNumbered(QStringLiteral("[０-９0-9〇一二三四五六七八九十百条線号丁区]"));
    return name.size() >= 2 && !kNumbered.match(name).hasMatch();
}

QString commonStart(const QString& a, const QString& b)
{
    qsizetype n = 0;
    while (n < a.size() && n < b.size() && a.at(n) == b.at(n))
        ++n;
    return a.left(n);
}

QStringList villageNames(const std::vector<const TownGroup*>& groups)
{
    QSet<QString> names;
    const QString& municipality = groups.front()->municipality;
    const QString ownName = municipality.mid(municipality.indexOf(u'郡') + 1).chopped(1);
    if (!ownName.isEmpty())
        names.insert(ownName);
    for (const TownGroup* group : groups) {
        if (isVillageTown(group->base))
            names.insert(group->base.chopped(1));
        for (const TownGroup* other : groups) {
            const QString start = commonStart(group->base, other->base);
            if (other != group && canNameVillage(start))
                names.insert(start);
        }
    }
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    return sorted;
}

void addPlacesOfVillage(const std::vector<const TownGroup*>& groups, const QString& village,
                        std::vector<PlaceRecord>& written)
{
    const QString legal = kOaza + village + kVillageThenAza;
    for (const TownGroup* place : groups)
        addWrittenForm(written, *place, legal + place->base, place->base, place->aloneCode, KeyKind::LegalOaza);
    // 大字散布村字北の沢: a part the note of the village's own town names.
    for (const TownGroup* town : groups) {
        if (town->base != village + u'村')
            continue;
        for (const TownRow& row : town->rows) {
            for (const QString& area : row.name.areas)
                addWrittenForm(written, *town, legal + area, town->base + area, row.postalCode, KeyKind::LegalOaza);
        }
    }
}

// 大字声問村字… where the 字 names no town of Japan Post's would be read as
// 声問村 (大字声問村) or 声問 (大字声問), a town of its own: it keeps the
// municipality's general code instead.
void keepUnlistedPlacesGeneral(const std::vector<const TownGroup*>& groups, const QString& village,
                               const QString& generalCode, std::vector<PlaceRecord>& written)
{
    const QString villageAndAza = village + kVillageThenAza;
    const auto namedAlike = std::find_if(groups.begin(), groups.end(), [&](const TownGroup* town) {
        return villageAndAza.startsWith(town->base) && town->aloneCode != generalCode;
    });
    if (namedAlike == groups.end())
        return;
    const TownGroup& town = **namedAlike;
    written.push_back({town.municipality, kOaza + villageAndAza, town.municipality, villageAndAza, generalCode, 0,
                       Priority::WrittenForm, KeyKind::LegalOaza});
}

}  // namespace

void addLegalOazaForms(const std::vector<const TownGroup*>& groups, const QString& generalCode,
                       std::vector<PlaceRecord>& written)
{
    if (!keepsVillages(groups) || generalCode.isEmpty())
        return;
    for (const QString& village : villageNames(groups)) {
        addPlacesOfVillage(groups, village, written);
        keepUnlistedPlacesGeneral(groups, village, generalCode, written);
    }
}

}  // namespace nupera::refdb_build
