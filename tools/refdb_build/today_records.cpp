#include "refdb_build/today_records.h"

#include "refdb_build/numerals.h"
#include "refdb_build/town_name.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace nupera::refdb_build {
namespace {

const QString kChome = QStringLiteral("丁目");

struct TownRow {
    QString postalCode;
    TownName name;
};

// All rows of one town of one municipality, in file order.
struct TownGroup {
    QString municipality;
    QString base;
    std::vector<TownRow> rows;
};

std::vector<TownGroup> groupTowns(const std::vector<PostalRow>& rows, std::vector<PlaceRecord>& municipalities)
{
    std::vector<TownGroup> groups;
    QHash<QString, size_t> groupOf;
    for (const PostalRow& row : rows) {
        TownName name = parseTownName(row.town, row.municipality);
        if (name.kind == TownKind::MunicipalityItself) {
            municipalities.push_back(
                {row.municipality, {}, row.municipality, {}, row.postalCode, 0, Priority::Municipality});
            continue;
        }
        if (name.kind == TownKind::BuildingFloor || name.base.isEmpty())
            continue;
        const QString id = row.municipality + u'\n' + name.base;
        auto found = groupOf.find(id);
        if (found == groupOf.end()) {
            found = groupOf.insert(id, groups.size());
            groups.push_back({row.municipality, name.base, {}});
        }
        groups[*found].rows.push_back({row.postalCode, std::move(name)});
    }
    return groups;
}

// The code of the town named alone: its most general row, the first of those.
const TownRow& generalRow(const TownGroup& group)
{
    return *std::min_element(group.rows.begin(), group.rows.end(), [](const TownRow& a, const TownRow& b) {
        return generality(a.name.note) < generality(b.name.note);
    });
}

// Only a town whose every row is a 丁目 list is written without 丁目
// (北一条西2-3); elsewhere a bare number after the town is a 番地.
bool onlyChome(const TownGroup& group)
{
    return std::all_of(group.rows.begin(), group.rows.end(), [](const TownRow& row) {
        return row.name.note == NoteKind::Subdivided &&
               std::all_of(row.name.subdivisions.begin(), row.name.subdivisions.end(),
                           [](const Subdivision& s) { return s.unit == kChome; });
    });
}

// The town as people write it besides Japan Post's form: Arabic numerals, and
// the grid's 条 left out.
QStringList writtenBases(const QString& base)
{
    QStringList bases{base};
    const QString arabic = withArabicNumerals(base);
    for (const QString& form : {arabic, withoutJo(arabic)}) {
        if (!bases.contains(form))
            bases.append(form);
    }
    return bases;
}

// 字 and 大字 are written before many rural town names that Japan Post writes
// without them.
const QStringList kAreaWords = {QStringLiteral("字"), QStringLiteral("大字")};

void addTown(const TownGroup& group, std::vector<PlaceRecord>& exact, std::vector<PlaceRecord>& written)
{
    const QString& m = group.municipality;
    auto addWritten = [&](const QString& townKey, const QString& town, const QString& code) {
        written.push_back({m, townKey, m, town, code, 0, Priority::WrittenForm});
    };
    const QString generalCode = generalRow(group).postalCode;
    exact.push_back({m, group.base, m, group.base, generalCode, 0, Priority::JapanPost});
    const QStringList bases = writtenBases(group.base);
    for (const QString& base : bases) {
        if (base != group.base)
            addWritten(base, group.base, generalCode);
        for (const QString& word : kAreaWords)
            addWritten(word + base, group.base, generalCode);
    }

    const bool bareNumbers = onlyChome(group);
    for (const TownRow& row : group.rows) {
        for (const Subdivision& s : row.name.subdivisions) {
            const QString town = group.base + wideDigits(s.number) + s.unit;
            exact.push_back({m, town, m, town, row.postalCode, 0, Priority::JapanPost});
            for (const QString& base : bases) {
                if (base != group.base)
                    addWritten(base + wideDigits(s.number) + s.unit, town, row.postalCode);
                if (s.unit == kChome)
                    addWritten(base + kanjiNumeral(s.number) + s.unit, town, row.postalCode);
                if (bareNumbers)
                    addWritten(base + wideDigits(s.number), group.base + wideDigits(s.number), row.postalCode);
            }
        }
    }
}

}  // namespace

QString withoutDistrict(const QString& municipality)
{
    const qsizetype district = municipality.indexOf(u'郡');
    if (district <= 0 || district + 1 >= municipality.size())
        return {};
    return municipality.mid(district + 1);
}

std::vector<PlaceRecord> todayRecords(const std::vector<PostalRow>& rows)
{
    std::vector<PlaceRecord> municipalities;
    const std::vector<TownGroup> groups = groupTowns(rows, municipalities);
    std::vector<PlaceRecord> exact;
    std::vector<PlaceRecord> written;
    for (const TownGroup& group : groups)
        addTown(group, exact, written);

    std::vector<PlaceRecord> records = std::move(exact);
    records.insert(records.end(), municipalities.begin(), municipalities.end());
    records.insert(records.end(), written.begin(), written.end());
    const size_t withDistrict = records.size();
    for (size_t i = 0; i < withDistrict; ++i) {
        const QString shortName = withoutDistrict(records[i].municipality);
        if (shortName.isEmpty())
            continue;
        PlaceRecord copy = records[i];
        copy.municipalityKey = shortName;
        copy.priority = Priority::WrittenForm;
        records.push_back(std::move(copy));
    }
    return records;
}

}  // namespace nupera::refdb_build
