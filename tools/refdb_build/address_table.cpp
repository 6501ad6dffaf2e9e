#include "refdb_build/address_table.h"

#include "base/error.h"
#include "engine/variant_map.h"

#include <QHash>

#include <algorithm>

namespace nupera::refdb_build {
namespace {

// The engine never looks up a key of 1 character.
constexpr qsizetype kMinKeyLength = 2;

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

// A form left to the shorter key because it names two places (常盤１－ for
// 常盤１番地 and 常盤一条) must not be decided instead by a bare number inside
// it (常盤１): those keys go too, and the town alone decides.
void dropBareNumbersInside(const QString& ambiguousKey, QHash<QString, Kept>& kept, std::vector<bool>& dropped)
{
    for (qsizetype length = kMinKeyLength; length < ambiguousKey.size(); ++length) {
        const auto inside = kept.find(ambiguousKey.left(length));
        if (inside != kept.end() && !inside->ambiguous && isBareNumber(inside->kind)) {
            inside->ambiguous = true;
            dropped[inside->row] = true;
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
        }
    }
    for (const QString& key : ambiguousKeys)
        dropBareNumbersInside(key, kept, dropped);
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
