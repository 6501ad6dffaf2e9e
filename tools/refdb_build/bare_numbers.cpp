#include "refdb_build/bare_numbers.h"

#include "refdb_build/numerals.h"

#include <QSet>

#include <algorithm>
#include <deque>

namespace nupera::refdb_build {
namespace {

const QString kChome = QStringLiteral("丁目");

constexpr int kChomeDigits = 2;
constexpr int kBareLotDigits = 2;
const QString kWideDigits = QStringLiteral("０１２３４５６７８９");

// Whether a number of the town is longer than digits and begins with it.
bool beginsLongerNumber(const std::map<QString, QString>& codes, const QString& digits)
{
    const auto next = codes.upper_bound(digits);
    return next != codes.end() && next->first.startsWith(digits);
}

QStringList otherUnits(const TownGroup& group, const QString& numberedUnit)
{
    QStringList units;
    for (const TownRow& row : group.rows) {
        for (const Subdivision& s : row.name.subdivisions) {
            if (s.unit != numberedUnit && !units.contains(s.unit))
                units.append(s.unit);
        }
    }
    return units;
}

}  // namespace

BareNumbers bareChome(const TownGroup& group)
{
    BareNumbers numbers;
    const bool onlyChome = std::all_of(group.rows.begin(), group.rows.end(), [](const TownRow& row) {
        return row.name.note == NoteKind::Subdivided &&
               std::all_of(row.name.subdivisions.begin(), row.name.subdivisions.end(),
                           [](const Subdivision& s) { return s.unit == kChome; });
    });
    if (!onlyChome)
        return numbers;
    numbers.longestSettled = kChomeDigits;
    for (const TownRow& row : group.rows) {
        for (const Subdivision& s : row.name.subdivisions)
            numbers.codes.emplace(wideDigits(s.number), row.postalCode);
    }
    return numbers;
}

BareNumbers bareLots(const TownGroup& group)
{
    BareNumbers numbers;
    QSet<QString> undecided;
    for (const TownRow& row : group.rows) {
        for (const Lot& lot : row.name.lots) {
            if (lot.chome != 0 || !lot.area.isEmpty())
                continue;
            const qsizetype branch = lot.number.indexOf(u'－');
            if (branch >= 0) {
                undecided.insert(lot.number.left(branch));  // its 枝番 lie apart
                continue;
            }
            if (lot.number.size() > kBareLotDigits)
                return {};  // a list of longer 番地: see the header
            const auto [it, added] = numbers.codes.emplace(lot.number, row.postalCode);
            if (!added && it->second != row.postalCode)
                undecided.insert(lot.number);
        }
    }
    for (const QString& number : undecided)
        numbers.codes.erase(number);
    if (!numbers.codes.empty())
        numbers.unitsAfter = otherUnits(group, QString());
    numbers.longestSettled = kBareLotDigits + 1;
    return numbers;
}

void addBareNumbers(const TownGroup& group, const QString& formText, const BareNumbers& numbers, KeyKind kind,
                    std::vector<PlaceRecord>& written)
{
    auto addKey = [&](const QString& tail, const QString& postalCode) {
        addWrittenForm(written, group, formText + tail, group.base + tail, postalCode, kind);
    };
    QSet<QString> listedParts;
    for (const TownRow& row : group.rows) {
        for (const Subdivision& s : row.name.subdivisions)
            listedParts.insert(wideDigits(s.number) + s.unit);
    }
    std::deque<QString> open;
    for (const auto& [number, code] : numbers.codes) {
        addKey(number, code);
        open.push_back(number);
        for (const QString& unit : numbers.unitsAfter) {
            if (!listedParts.contains(number + unit))
                addKey(number + unit, group.aloneCode);
        }
    }
    // ２ stands in ２５ and ２９: each digit string one longer than a key is a
    // number of the town, or gets the town's code; where it begins a longer
    // number of the town its own longer strings are settled the same way.
    while (!open.empty()) {
        const QString digits = open.front();
        open.pop_front();
        for (const QChar digit : kWideDigits) {
            const QString longer = digits + digit;
            if (numbers.codes.count(longer) || longer.size() > numbers.longestSettled)
                continue;
            addKey(longer, group.aloneCode);
            if (beginsLongerNumber(numbers.codes, longer))
                open.push_back(longer);
        }
    }
}

}  // namespace nupera::refdb_build
