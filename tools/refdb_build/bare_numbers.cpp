#include "refdb_build/bare_numbers.h"

#include "refdb_build/numerals.h"

#include <QSet>

#include <algorithm>

namespace nupera::refdb_build {
namespace {

const QString kChome = QStringLiteral("丁目");

constexpr int kChomeDigits = 2;
const QString kWideDigits = QStringLiteral("０１２３４５６７８９");
const QString kFirstDigits = QStringLiteral("１２３４５６７８９");  // a number never begins with 0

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

qsizetype longestNumber(const std::map<QString, QString>& codes)
{
    qsizetype longest = 0;
    for (const auto& [number, code] : codes)
        longest = std::max(longest, number.size());
    return longest;
}

// The walk over the digit strings of one written form of the town.
class BareKeys {
public:
    BareKeys(const TownGroup& group, const QString& formText, const BareNumbers& numbers, KeyKind kind,
             std::vector<PlaceRecord>& written)
        : m_group(group),
          m_formText(formText),
          m_numbers(numbers),
          m_kind(kind),
          m_written(written)
    {
        for (const TownRow& row : group.rows) {
            for (const Subdivision& s : row.name.subdivisions)
                m_listedParts.insert(wideDigits(s.number) + s.unit);
        }
    }

    // The strings one digit longer than digits, where a shorter key gives
    // `inherited`. Below a string whose code is the town's own and which
    // begins none of the numbers, every string has the town's code as well.
    void settle(const QString& digits, const QString& inherited)
    {
        for (const QChar digit : digits.isEmpty() ? kFirstDigits : kWideDigits) {
            const QString number = digits + digit;
            const auto listed = m_numbers.codes.find(number);
            const QString& code = listed == m_numbers.codes.end() ? m_group.aloneCode : listed->second;
            if (code != inherited)
                addKey(number, code);
            if (code != m_group.aloneCode)
                addOtherUnits(number);
            if (number.size() < m_numbers.settledDigits &&
                (code != m_group.aloneCode || beginsLongerNumber(m_numbers.codes, number)))
                settle(number, code);
        }
    }

private:
    void addKey(const QString& tail, const QString& postalCode)
    {
        addWrittenForm(m_written, m_group, m_formText + tail, m_group.base + tail, postalCode, m_kind);
    }

    // 東１２線 beside the 番地 １２: the number of another part is none of them.
    void addOtherUnits(const QString& number)
    {
        for (const QString& unit : m_numbers.unitsAfter) {
            if (!m_listedParts.contains(number + unit))
                addKey(number + unit, m_group.aloneCode);
        }
    }

    const TownGroup& m_group;
    const QString& m_formText;
    const BareNumbers& m_numbers;
    KeyKind m_kind;
    std::vector<PlaceRecord>& m_written;
    QSet<QString> m_listedParts;
};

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
    numbers.settledDigits = kChomeDigits;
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
    std::map<QString, QSet<QString>> branchCodes;  // a 番地 of which 枝番 are listed → their codes
    for (const TownRow& row : group.rows) {
        for (const Lot& lot : row.name.lots) {
            if (lot.chome != 0 || !lot.area.isEmpty())
                continue;
            const qsizetype branch = lot.number.indexOf(u'－');
            if (branch >= 0) {
                branchCodes[lot.number.left(branch)].insert(row.postalCode);
                continue;
            }
            const auto [it, added] = numbers.codes.emplace(lot.number, row.postalCode);
            if (!added && it->second != row.postalCode)
                undecided.insert(lot.number);
        }
    }
    // 藤野（４００番地、４００−２番地）: the whole 番地 is listed, its 枝番 with it.
    // Where only some 枝番 are, the others lie elsewhere.
    for (const auto& [number, codes] : branchCodes) {
        const auto whole = numbers.codes.find(number);
        if (whole == numbers.codes.end() || codes != QSet<QString>{whole->second})
            undecided.insert(number);
    }
    for (const QString& number : undecided)
        numbers.codes.erase(number);
    if (numbers.codes.empty())
        return numbers;
    numbers.unitsAfter = otherUnits(group, QString());
    numbers.settledDigits = int(longestNumber(numbers.codes)) + 1;
    return numbers;
}

void addBareNumbers(const TownGroup& group, const QString& formText, const BareNumbers& numbers, KeyKind kind,
                    std::vector<PlaceRecord>& written)
{
    if (numbers.codes.empty())
        return;
    BareKeys(group, formText, numbers, kind, written).settle(QString(), group.aloneCode);
}

}  // namespace nupera::refdb_build
