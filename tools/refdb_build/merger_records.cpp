#include "refdb_build/merger_records.h"

#include "base/error.h"
#include "refdb_build/today_records.h"

#include <QStringList>

#include <algorithm>

namespace nupera::refdb_build {
namespace {

// 字 and 大字 stood before many town names of the old municipalities
// (常呂郡常呂町字土佐) and were dropped when the towns joined the new one.
const QStringList kAreaWords = {QString(), QStringLiteral("字"), QStringLiteral("大字")};

// Today's town written with 字 before it: the old names get their own 字 forms.
bool writtenWithAreaWord(const PlaceRecord& town)
{
    return std::any_of(kAreaWords.begin() + 1, kAreaWords.end(), [&](const QString& word) {
        return town.townKey.startsWith(word) && !town.town.startsWith(word);
    });
}

// The old names go before Japan Post's names and their usual written forms.
// The town without its 町, other kana, a number with nothing after it, a
// part in parentheses or after 字, and the legal 大字…村字…: old addresses
// would multiply each of these by the old municipality's names for little use.
bool takenByOldNames(KeyKind kind)
{
    switch (kind) {
    case KeyKind::ShortName:
    case KeyKind::BareChome:
    case KeyKind::BareLot:
    case KeyKind::AreaWordParts:
    case KeyKind::Parenthesised:
    case KeyKind::LegalOaza:
        return false;
    default:
        return true;
    }
}

bool claims(const Merger& merger, const PlaceRecord& town)
{
    if (!merger.townPrefix.isEmpty() && town.town.startsWith(merger.townPrefix))
        return true;
    return std::any_of(merger.codePrefixes.begin(), merger.codePrefixes.end(),
                       [&](const QString& prefix) { return town.postalCode.startsWith(prefix); });
}

bool tellsItsTowns(const Merger& merger) { return !merger.townPrefix.isEmpty() || !merger.codePrefixes.isEmpty(); }

// A town of the new municipality lay in the old one when the old one's prefix
// or codes say so; an old municipality that has neither takes the towns that
// no other old municipality of the same merger claims.
bool belongsTo(const Merger& merger, const PlaceRecord& town, const std::vector<Merger>& mergers)
{
    if (tellsItsTowns(merger))
        return claims(merger, town);
    return std::none_of(mergers.begin(), mergers.end(), [&](const Merger& other) {
        return &other != &merger && other.newMunicipality == merger.newMunicipality && claims(other, town);
    });
}

// The prefix is the old municipality's own name kept as a district of the new
// one (北見市常呂町…, 伊達市大滝区…), not just the start of some town names.
bool isDistrict(const Merger& merger)
{
    const QString& prefix = merger.townPrefix;
    if (prefix.isEmpty())
        return false;
    return prefix == withoutDistrict(merger.oldMunicipality) || prefix == merger.oldMunicipality ||
           prefix.endsWith(u'区');
}

QString generalCode(const Merger& merger, const std::vector<PlaceRecord>& today)
{
    const PlaceRecord* first = nullptr;
    for (const PlaceRecord& record : today) {
        if (record.municipality != merger.newMunicipality)
            continue;
        if (record.town.isEmpty())
            return record.postalCode;
        if (first == nullptr)
            first = &record;
    }
    if (first == nullptr)
        throw Error(ErrorCode::DatabaseDamaged,
                    QStringLiteral("合併先の %1 が郵便番号データにありません。").arg(merger.newMunicipality));
    return first->postalCode;
}

// The old municipality written alone keeps the name its area carries today
// (東藻琴村 → 大空町東藻琴). It takes the code that today's name of the area
// has, its (その他) row where it has one (東藻琴（その他）), else the new
// municipality's general code.
QString areaCode(const Merger& merger, const std::vector<PlaceRecord>& today)
{
    for (const PlaceRecord& record : today) {
        if (record.priority == Priority::JapanPost && record.municipality == merger.newMunicipality &&
            record.town == merger.townPrefix)
            return record.postalCode;
    }
    return generalCode(merger, today);
}

// 上湧別町 → 上湧別: the old name as a few of today's towns of its area begin
// with it (上湧別屯田市街地) where the merger list names no prefix for all.
QString stem(const Merger& merger)
{
    QString name = withoutDistrict(merger.oldMunicipality);
    if (name.isEmpty())
        name = merger.oldMunicipality;
    if (name.endsWith(u'町') || name.endsWith(u'村'))
        name.chop(1);
    return name;
}

QStringList oldNames(const Merger& merger)
{
    QStringList names{merger.oldMunicipality};
    const QString shortName = withoutDistrict(merger.oldMunicipality);
    if (!shortName.isEmpty())
        names.append(shortName);
    return names;
}

// What the old address wrote after the municipality for one of today's towns.
QStringList oldTownTexts(const Merger& merger, const QString& townKey)
{
    QStringList texts;
    const QString& prefix = merger.townPrefix;
    const bool prefixed = !prefix.isEmpty() && townKey.startsWith(prefix) && townKey.size() > prefix.size();
    if (prefixed)
        texts.append(townKey.mid(prefix.size()));
    if (!prefixed || !isDistrict(merger))
        texts.append(townKey);
    const QString& suffix = merger.addedSuffix;
    if (!suffix.isEmpty() && townKey.endsWith(suffix) && townKey.size() > suffix.size())
        texts.append(townKey.chopped(suffix.size()));
    // A remainder of one character (恵山町 → 町) names nothing.
    const QString oldStem = stem(merger);
    if (prefix.isEmpty() && oldStem.size() >= 2 && townKey.startsWith(oldStem) && townKey.size() >= oldStem.size() + 2)
        texts.append(townKey.mid(oldStem.size()));
    return texts;
}

// Today's address in a district named after an old municipality, still written
// with the old 字 or 大字 after the district (北見市常呂町字土佐): the same place
// as today's town, so it is a written form of today's name, not a merger.
void addDistrictAreaWordForms(const Merger& merger, const PlaceRecord& town, std::vector<PlaceRecord>& records)
{
    const QString& prefix = merger.townPrefix;
    if (!isDistrict(merger) || !town.townKey.startsWith(prefix) || town.townKey.size() <= prefix.size())
        return;
    QStringList municipalityKeys{merger.newMunicipality};
    const QString withoutGun = withoutDistrict(merger.newMunicipality);
    if (!withoutGun.isEmpty())
        municipalityKeys.append(withoutGun);
    const QString rest = town.townKey.mid(prefix.size());
    for (const QString& key : municipalityKeys) {
        for (auto word = kAreaWords.begin() + 1; word != kAreaWords.end(); ++word)
            records.push_back({key, prefix + *word + rest, merger.newMunicipality, town.town, town.postalCode, 0,
                               Priority::WrittenForm});
    }
}

}  // namespace

std::vector<PlaceRecord> mergerRecords(const std::vector<Merger>& mergers, const std::vector<PlaceRecord>& today)
{
    std::vector<PlaceRecord> records;
    for (const Merger& merger : mergers) {
        const QString code = areaCode(merger, today);
        const QStringList names = oldNames(merger);
        for (const QString& name : names)
            records.push_back({name, {}, merger.newMunicipality, merger.townPrefix, code, 1, Priority::Merger});

        for (const PlaceRecord& town : today) {
            // Towns of the new municipality as Japan Post names them or with
            // Arabic numerals, not the copies without 郡; nor the town without
            // its 町 or with other kana (ten keys a town, each times six here),
            // which old addresses would add to the old municipality's name.
            if (town.municipality != merger.newMunicipality || town.municipalityKey != town.municipality ||
                town.town.isEmpty() || !takenByOldNames(town.kind) || writtenWithAreaWord(town) ||
                !belongsTo(merger, town, mergers))
                continue;
            addDistrictAreaWordForms(merger, town, records);
            for (const QString& text : oldTownTexts(merger, town.townKey)) {
                for (const QString& name : names) {
                    for (const QString& word : kAreaWords)
                        records.push_back({name, word + text, merger.newMunicipality, town.town, town.postalCode, 1,
                                           Priority::Merger});
                }
            }
        }
    }
    return records;
}

}  // namespace nupera::refdb_build
