#include "refdb_build/note_keys.h"

#include "refdb_build/numerals.h"

#include <QStringList>

#include <algorithm>

namespace nupera::refdb_build {
namespace {

// The data does not list the 丁目 of a road split by direction (南郷通（南）,
// （北）); addresses write the 丁目 before the side. Sapporo's longest such road
// has 21.
constexpr int kMaxRoadChome = 30;

const QString kChome = QStringLiteral("丁目");

bool isDirection(const QString& area) { return area.size() == 1 && QStringLiteral("北南東西").contains(area.at(0)); }

// A 番地 is followed by 番 (番地, 番) or by the dash of 番地−号; a key that
// stopped at its digits would also take the longer numbers it begins.
const QStringList kAfterLot = {QStringLiteral("番"), QStringLiteral("－")};

void addLots(const TownGroup& group, const TownRow& row, const BaseForm& form, std::vector<PlaceRecord>& written)
{
    for (const Lot& lot : row.name.lots) {
        QStringList numbers{lot.number};
        if (lot.number.contains(u'－'))
            numbers.append(QString(lot.number).replace(u'－', u'の'));
        for (const QString& number : numbers) {
            for (const QString& after : kAfterLot) {
                const QString tail = lot.area + number + after;
                if (lot.chome == 0) {
                    addWrittenForm(written, group, form.text + tail, group.base + tail, row.postalCode,
                                   KeyKind::NoteParts);
                    continue;
                }
                const QString town = group.base + wideDigits(lot.chome) + kChome + tail;
                for (const QString& chome : {wideDigits(lot.chome), kanjiNumeral(lot.chome)})
                    addWrittenForm(written, group, form.text + chome + kChome + tail, town, row.postalCode,
                                   KeyKind::NoteParts);
            }
        }
    }
}

bool lotsIn(const TownGroup& group, const QString& area)
{
    return std::any_of(group.rows.begin(), group.rows.end(), [&](const TownRow& row) {
        return std::any_of(row.name.lots.begin(), row.name.lots.end(),
                           [&](const Lot& lot) { return lot.area == area; });
    });
}

void addAreas(const TownGroup& group, const TownRow& row, const BaseForm& form, std::vector<PlaceRecord>& written)
{
    for (const QString& area : row.name.areas) {
        for (const QString& word : {QString(), QStringLiteral("字"), QStringLiteral("大字")})
            addWrittenForm(written, group, word + form.text + area, group.base + area, row.postalCode,
                           KeyKind::NoteParts);
        // 音江町字向陽: the part is a 字 of the town; 音江町（向陽）: as Japan
        // Post prints it. A part whose 番地 another row lists (国見 of
        // 国見２３〜２９８番地 and 国見その他) is decided by its 番地 keys only,
        // which are not written so: only the rest's own name stands for it.
        const bool numberDecides = lotsIn(group, area);
        for (const QString& word : {QStringLiteral("字"), QStringLiteral("大字")}) {
            if (!numberDecides)
                addWrittenForm(written, group, form.text + word + area, group.base + area, row.postalCode,
                               KeyKind::AreaWordParts);
        }
        QStringList printed;
        if (!numberDecides)
            printed.append(area);
        if (row.name.restAreas.contains(area))
            printed.append(area + QStringLiteral("その他"));
        for (const QString& note : printed)
            addWrittenForm(written, group, form.text + u'（' + note + u'）', group.base + area, row.postalCode,
                           KeyKind::Parenthesised);
        if (!isDirection(area) || row.name.areas.size() != 1)
            continue;
        // 南郷通１丁目北: the side after the 丁目.
        for (int n = 1; n <= kMaxRoadChome; ++n) {
            const QString town = group.base + wideDigits(n) + kChome + area;
            for (const QString& chome : {wideDigits(n), kanjiNumeral(n)})
                addWrittenForm(written, group, form.text + chome + kChome + area, town, row.postalCode,
                               KeyKind::NoteParts);
        }
    }
}

}  // namespace

void addNoteKeys(const TownGroup& group, const std::vector<BaseForm>& forms, std::vector<PlaceRecord>& written)
{
    for (const TownRow& row : group.rows) {
        for (const BaseForm& form : forms) {
            addLots(group, row, form, written);
            if (!form.beforeNumbersOnly)
                addAreas(group, row, form, written);
        }
    }
}

}  // namespace nupera::refdb_build
