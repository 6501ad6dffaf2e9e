#include "refdb_build/today_records.h"

#include "refdb_build/bare_numbers.h"
#include "refdb_build/jo_shorthand.h"
#include "refdb_build/legal_oaza.h"
#include "refdb_build/note_keys.h"
#include "refdb_build/numerals.h"
#include "refdb_build/town_forms.h"
#include "refdb_build/town_group.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace nupera::refdb_build {
namespace {

const QString kChome = QStringLiteral("丁目");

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
            groups.push_back({row.municipality, name.base, {}, {}});
        }
        groups[*found].rows.push_back({row.postalCode, std::move(name)});
    }
    return groups;
}

// The town named alone is decided by a row for the whole town or for its rest
// (その他). Otherwise the municipality's general code is the one that is never
// wrong: rows of several codes leave the town open, and rows that name 丁目 or
// 番地 give the other numbers no code.
QString aloneCode(const TownGroup& group, const QString& municipalityCode)
{
    const auto general = std::min_element(group.rows.begin(), group.rows.end(), [](const TownRow& a, const TownRow& b) {
        return generality(a.name.note) < generality(b.name.note);
    });
    if (general->name.note == NoteKind::None || general->name.note == NoteKind::Rest || municipalityCode.isEmpty())
        return general->postalCode;
    return municipalityCode;
}

// Rows that name the town's parts by name and share one code
// (栄（柏友、光栄、豊来、常盤、丸山）) give that code to the town followed by a 番地:
// the town itself, not one of its parts. A name after the town (栄三線) is a
// place the data does not list, which keeps the general code.
QString beforeNumberCode(const TownGroup& group)
{
    const QString& code = group.rows.front().postalCode;
    const bool partsByName = std::all_of(group.rows.begin(), group.rows.end(), [&](const TownRow& row) {
        return row.name.note == NoteKind::Other && row.postalCode == code && row.name.subdivisions.empty() &&
               row.name.lots.empty() && row.name.unreadItems.isEmpty();
    });
    return partsByName && code != group.aloneCode ? code : QString();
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

// 字 and 大字 are written before many rural town names that Japan Post writes
// without them.
const QStringList kAreaWords = {QStringLiteral("字"), QStringLiteral("大字")};

void addTownAloneKeys(const TownGroup& group, const std::vector<BaseForm>& forms, std::vector<PlaceRecord>& exact,
                      std::vector<PlaceRecord>& written)
{
    const QString& m = group.municipality;
    exact.push_back({m, group.base, m, group.base, group.aloneCode, 0, Priority::JapanPost});
    const QString& numberedCode = group.beforeNumberCode.isEmpty() ? group.aloneCode : group.beforeNumberCode;
    for (const BaseForm& form : forms) {
        if (form.beforeNumbersOnly || !group.beforeNumberCode.isEmpty()) {
            for (int digit = 1; digit <= 9; ++digit)  // a 番地 never begins with 0
                addWrittenForm(written, group, form.text + wideDigits(digit), group.base + wideDigits(digit),
                               numberedCode, form.beforeNumbersOnly ? form.kind : KeyKind::NoteParts);
        }
        if (form.beforeNumbersOnly)
            continue;
        if (form.text != group.base)
            addWrittenForm(written, group, form.text, group.base, group.aloneCode, form.kind);
        for (const QString& word : kAreaWords)
            addWrittenForm(written, group, word + form.text, group.base, group.aloneCode, form.kind);
    }
}

// The codes of a town that the data cannot decide when the town is named
// alone: it has several, and none is the whole town's (南郷通（南）, 南郷通（北）).
QStringList undecidedCodes(const TownGroup& group)
{
    QStringList codes;
    for (const TownRow& row : group.rows) {
        if (!codes.contains(row.postalCode))
            codes.append(row.postalCode);
    }
    if (codes.size() < 2 || codes.contains(group.aloneCode))
        return {};
    return codes;
}

// The records made for the town named alone, from `first` on, that lead to
// its general code name it without saying which of its codes it is.
void markUndecided(const TownGroup& group, std::vector<PlaceRecord>& records, size_t first)
{
    const QStringList codes = undecidedCodes(group);
    if (codes.isEmpty())
        return;
    for (size_t i = first; i < records.size(); ++i) {
        if (records[i].postalCode == group.aloneCode)
            records[i].candidateCodes = codes;
    }
}

void addTownAlone(const TownGroup& group, const std::vector<BaseForm>& forms, std::vector<PlaceRecord>& exact,
                  std::vector<PlaceRecord>& written)
{
    const size_t firstExact = exact.size();
    const size_t firstWritten = written.size();
    addTownAloneKeys(group, forms, exact, written);
    markUndecided(group, exact, firstExact);
    markUndecided(group, written, firstWritten);
}

void addSubdivisions(const TownGroup& group, const std::vector<BaseForm>& forms, std::vector<PlaceRecord>& exact,
                     std::vector<PlaceRecord>& written)
{
    const QString& m = group.municipality;
    const bool bareNumbers = onlyChome(group);
    for (const TownRow& row : group.rows) {
        for (const Subdivision& s : row.name.subdivisions) {
            const QString number = wideDigits(s.number);
            const QString town = group.base + number + s.unit;
            exact.push_back({m, town, m, town, row.postalCode, 0, Priority::JapanPost});
            for (const BaseForm& form : forms) {
                if (form.text != group.base)
                    addWrittenForm(written, group, form.text + number + s.unit, town, row.postalCode, form.kind);
                if (s.unit == kChome)
                    addWrittenForm(written, group, form.text + kanjiNumeral(s.number) + s.unit, town, row.postalCode,
                                   form.kind);
                // 北一条西２５－３: the dash closes the 丁目's number, so that
                // ２ is never read in ２５－３.
                if (bareNumbers)
                    addWrittenForm(written, group, form.text + number + u'－', group.base + number + u'－',
                                   row.postalCode, KeyKind::NumberEnd);
                if (s.unit == kChome || form.beforeNumbersOnly)
                    continue;
                // 字士幌東５線: 字 stands before rural towns, and so before their
                // 線, 号 and 区 as well.
                for (const QString& word : kAreaWords)
                    addWrittenForm(written, group, word + form.text + number + s.unit, town, row.postalCode,
                                   KeyKind::AreaWordParts);
                addWrittenForm(written, group, form.text + u'（' + number + s.unit + u'）', town, row.postalCode,
                               KeyKind::Parenthesised);
            }
        }
    }
}

QHash<QString, QStringList> townsByMunicipality(const std::vector<TownGroup>& groups)
{
    QHash<QString, QStringList> towns;
    for (const TownGroup& group : groups)
        towns[group.municipality].append(group.base);
    return towns;
}

}  // namespace

QString withoutDistrict(const QString& municipality)
{
    const qsizetype district = municipality.indexOf(u'郡');
    if (district <= 0 || district + 1 >= municipality.size())
        return {};
    return municipality.mid(district + 1);
}

QStringList unreadNotes(const std::vector<PostalRow>& rows)
{
    QStringList unread;
    for (const PostalRow& row : rows) {
        const TownName name = parseTownName(row.town, row.municipality);
        for (const QString& item : name.unreadItems)
            unread.append(row.municipality + row.town + u' ' + row.postalCode + QStringLiteral(": ") + item);
    }
    return unread;
}

std::vector<PlaceRecord> todayRecords(const std::vector<PostalRow>& rows)
{
    std::vector<PlaceRecord> municipalities;
    std::vector<TownGroup> groups = groupTowns(rows, municipalities);
    QHash<QString, QString> generalCodes;
    for (const PlaceRecord& municipality : municipalities) {
        if (!generalCodes.contains(municipality.municipality))
            generalCodes.insert(municipality.municipality, municipality.postalCode);
    }
    const QHash<QString, QStringList> towns = townsByMunicipality(groups);
    std::vector<PlaceRecord> exact;
    std::vector<PlaceRecord> written;
    for (TownGroup& group : groups) {
        group.aloneCode = aloneCode(group, generalCodes.value(group.municipality));
        group.beforeNumberCode = beforeNumberCode(group);
        const std::vector<BaseForm> forms = baseForms(group.base, towns.value(group.municipality));
        addTownAlone(group, forms, exact, written);
        addSubdivisions(group, forms, exact, written);
        addNoteKeys(group, forms, written);
        addJoShorthand(group, written);
        const BareNumbers chome = bareChome(group);
        const BareNumbers lots = bareLots(group);
        for (const BaseForm& form : forms) {
            if (form.beforeNumbersOnly)
                continue;  // its own keys before a digit give the town's code
            addBareNumbers(group, form.text, chome, KeyKind::BareChome, written);
            addBareNumbers(group, form.text, lots, KeyKind::BareLot, written);
        }
    }

    QHash<QString, std::vector<const TownGroup*>> groupsOf;
    for (const TownGroup& group : groups)
        groupsOf[group.municipality].push_back(&group);
    for (auto it = groupsOf.cbegin(); it != groupsOf.cend(); ++it)
        addLegalOazaForms(it.value(), generalCodes.value(it.key()), written);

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
        if (copy.priority != Priority::WrittenForm)
            copy.priority = Priority::WithoutDistrict;
        records.push_back(std::move(copy));
    }
    return records;
}

}  // namespace nupera::refdb_build
