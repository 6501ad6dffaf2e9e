#include "refdb_build/address_table.h"

#include "base/error.h"
#include "engine/variant_map.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace nupera::refdb_build {
namespace {

// The engine never looks up a key of 1 character.
constexpr qsizetype kMinKeyLength = 2;

// What the first record of a key leaves behind for comparison with later ones. row indexes both
// rows and dropped; keyText is the text before normalization, which shows whether two different
// spellings met in one key.
struct Kept {
    size_t row;
    Priority priority;
    QString keyText;
    KeyKind kind;
    bool ambiguous = false;  // two written forms named two places: no row, and no later record takes it
};

KeyKind countedKind(const PlaceRecord& record)
{
    return record.priority == Priority::Merger ? KeyKind::Merger : record.kind;
}

QString placeText(const AddressRow& row) { return row.postalAddress + u' ' + row.postalCode; }

bool isBareNumber(KeyKind kind) { return kind == KeyKind::BareChome || kind == KeyKind::BareLot; }

// A bare number whose key is not in the table, and why its key was made.
struct LostNumber {
    AddressRow row;
    KeyKind kind;
};

// A form left to the shorter key because it names two places (常盤１－ for
// 常盤１番地 and 常盤一条) must not be decided instead by a bare number inside
// it (常盤１): those keys go too, and the town alone decides.
void dropBareNumbersInside(const QString& ambiguousKey, QHash<QString, Kept>& kept, const std::vector<AddressRow>& rows,
                           std::vector<bool>& dropped, std::vector<LostNumber>& lost)
{
    for (qsizetype length = kMinKeyLength; length < ambiguousKey.size(); ++length) {
        const auto inside = kept.find(ambiguousKey.left(length));
        if (inside != kept.end() && !inside->ambiguous && isBareNumber(inside->kind)) {
            inside->ambiguous = true;
            dropped[inside->row] = true;
            lost.push_back({rows[inside->row], inside->kind});
        }
    }
}

const QString kWideDigits = QStringLiteral("０１２３４５６７８９");

// Every beginning of the forms of two places, as long as a key may be.
QSet<QString> beginningsOf(const QStringList& ambiguousKeys)
{
    QSet<QString> beginnings;
    for (const QString& key : ambiguousKeys) {
        for (qsizetype length = kMinKeyLength; length < key.size(); ++length)
            beginnings.insert(key.left(length));
    }
    return beginnings;
}

// A bare number's key also gives its code to the longer numbers it begins
// (常盤１ to 常盤１０ … 常盤１９ and theirs), which have no key of their own
// where the code is the same. Where that key went inside a form of two places,
// or to a place of a better priority, each string one digit longer gets the
// code itself, unless a key of its own decides it; one inside a form of two
// places is passed over in turn. (A bare number that is itself a form of two
// places leaves the longer ones to the shorter key as well.)
void keepLongerNumbers(std::vector<LostNumber> open, const QStringList& ambiguousKeys, QHash<QString, Kept>& kept,
                       std::vector<AddressRow>& rows, std::vector<bool>& dropped)
{
    const QSet<QString> insideAmbiguous = beginningsOf(ambiguousKeys);
    QSet<QString> passedOver;
    while (!open.empty()) {
        const LostNumber shorter = std::move(open.back());
        open.pop_back();
        for (const QChar digit : kWideDigits) {
            LostNumber longer = shorter;
            longer.row.key += digit;
            longer.row.postalAddress += digit;
            if (kept.contains(longer.row.key) || passedOver.contains(longer.row.key))
                continue;
            if (insideAmbiguous.contains(longer.row.key)) {
                passedOver.insert(longer.row.key);
                open.push_back(std::move(longer));
                continue;
            }
            kept.insert(longer.row.key, {rows.size(), Priority::WrittenForm, longer.row.key, longer.kind});
            rows.push_back(std::move(longer.row));
            dropped.push_back(false);
        }
    }
}

}  // namespace

AddressTable buildAddressTable(std::vector<PlaceRecord> records, const VariantTable& variants)
{
    std::stable_sort(records.begin(), records.end(),
                     [](const PlaceRecord& a, const PlaceRecord& b) { return a.priority < b.priority; });
    const VariantMap variantMap(variants);
    std::vector<AddressRow> rows;
    std::vector<bool> dropped;
    AddressTable table;
    QHash<QString, Kept> kept;
    QStringList merged;
    QStringList ambiguousKeys;
    std::vector<LostNumber> lost;  // bare numbers whose key is not in the table
    for (const PlaceRecord& record : records) {
        const QString key = normalizeAddress(record.keyText(), variantMap).key;
        if (key.size() < kMinKeyLength)
            continue;
        const AddressRow row{key,
                             record.postalCode,
                             record.postalAddress(),
                             record.mergerFlag,
                             record.townKey.isEmpty(),
                             record.candidateCodes};
        const auto found = kept.find(key);
        if (found == kept.end()) {
            kept.insert(key, {rows.size(), record.priority, record.keyText(), countedKind(record)});
            rows.push_back(row);
            dropped.push_back(false);
            continue;
        }
        const AddressRow& first = rows[found->row];
        if (found->ambiguous || (first.postalAddress == row.postalAddress && first.postalCode == row.postalCode))
            continue;
        if (record.priority == Priority::JapanPost && found->priority == Priority::JapanPost &&
            record.keyText() != found->keyText) {
            merged.append(found->keyText + QStringLiteral(" と ") + record.keyText());
        } else if (record.priority == Priority::WrittenForm && found->priority == Priority::WrittenForm) {
            // A written form that names two places would give one of them a
            // code of the other: the shorter key, which names both, decides.
            table.ambiguous.append(key + QStringLiteral(": ") + placeText(first) + QStringLiteral(" ／ ") +
                                   placeText(row));
            found->ambiguous = true;
            dropped[found->row] = true;
            ambiguousKeys.append(key);
        } else {
            table.settled.append(key + QStringLiteral(": ") + first.postalAddress + QStringLiteral(" ← ") +
                                 row.postalAddress);
            if (isBareNumber(record.kind))
                lost.push_back({row, record.kind});
        }
    }
    for (const QString& key : ambiguousKeys)
        dropBareNumbersInside(key, kept, rows, dropped, lost);
    keepLongerNumbers(std::move(lost), ambiguousKeys, kept, rows, dropped);
    if (!merged.isEmpty())
        throw Error(ErrorCode::DatabaseDamaged, QStringLiteral("異体字の置き換えで別々の地名が同じキーになります: %1")
                                                    .arg(merged.join(QStringLiteral("、"))));
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        if (!it->ambiguous)
            ++table.keysByKind[it->kind];
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!dropped[i])
            table.rows.push_back(std::move(rows[i]));
    }
    return table;
}

}  // namespace nupera::refdb_build
