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
};

}  // namespace

AddressTable buildAddressTable(std::vector<PlaceRecord> records, const VariantTable& variants)
{
    std::stable_sort(records.begin(), records.end(),
                     [](const PlaceRecord& a, const PlaceRecord& b) { return a.priority < b.priority; });
    const VariantMap variantMap(variants);
    AddressTable table;
    QHash<QString, Kept> kept;
    QStringList merged;
    for (const PlaceRecord& record : records) {
        const QString key = normalizeAddress(record.keyText(), variantMap).key;
        if (key.size() < kMinKeyLength)
            continue;
        const QString postalAddress = record.postalAddress();
        const auto found = kept.constFind(key);
        if (found == kept.constEnd()) {
            kept.insert(key, {table.rows.size(), record.priority, record.keyText()});
            table.rows.push_back({key, record.postalCode, postalAddress, record.mergerFlag});
            continue;
        }
        const AddressRow& first = table.rows[found->row];
        if (first.postalAddress == postalAddress)
            continue;
        if (record.priority == Priority::JapanPost && found->priority == Priority::JapanPost &&
            record.keyText() != found->keyText)
            merged.append(found->keyText + QStringLiteral(" と ") + record.keyText());
        else
            table.settled.append(key + QStringLiteral(": ") + first.postalAddress + QStringLiteral(" ← ") +
                                 postalAddress);
    }
    if (!merged.isEmpty())
        throw Error(ErrorCode::DatabaseDamaged, QStringLiteral("異体字の置き換えで別々の地名が同じキーになります: %1")
                                                    .arg(merged.join(QStringLiteral("、"))));
    return table;
}

}  // namespace nupera::refdb_build
