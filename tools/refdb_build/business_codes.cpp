/*
 * Turns the business-code CSV into BusinessCode records of one prefecture, then finds for each the
 * postal code that its address gets from the address table. Parsing leaves townCode and townKey
 * empty. resolveTownCodes fills them in place, so it must run once the address rows are built and
 * before the records are written out.
 */
#include "refdb_build/business_codes.h"

#include "base/error.h"
#include "engine/address_search.h"
#include "engine/variant_map.h"
#include "refdb_build/csv_text.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace nupera::refdb_build {
namespace {

// The least number of columns: a longer record passes. The indexes below count from 0, so the
// postal code in the 8th column is 7.
constexpr qsizetype kColumns = 13;
constexpr int kName = 2;
constexpr int kPrefecture = 3;
constexpr int kMunicipality = 4;
constexpr int kTown = 5;
constexpr int kStreet = 6;
constexpr int kPostalCode = 7;
// The longest key the run looks up (see address_search.h).
constexpr qsizetype kLongestKey = 41;

}  // namespace

std::vector<BusinessCode> parseBusinessCodes(const QString& text, const QString& prefecture, const QString& name)
{
    static const QRegularExpression kSevenDigits(QStringLiteral("^[0-9]{7}$"));
    std::vector<BusinessCode> businesses;
    int recordNumber = 0;
    for (const QStringList& fields : parseCsv(text)) {
        ++recordNumber;
        // The size is tested first, which keeps at() within the record. The check comes before the
        // prefecture filter, so a malformed record of another prefecture also stops the whole
        // parse.
        if (fields.size() < kColumns || !kSevenDigits.match(fields.at(kPostalCode)).hasMatch() ||
            fields.at(kMunicipality).isEmpty())
            throw Error(ErrorCode::DatabaseDamaged,
                        QStringLiteral("%1 の %2 件目は事業所の郵便番号データの形式ではありません。")
                            .arg(name)
                            .arg(recordNumber));
        if (fields.at(kPrefecture) != prefecture)
            continue;
        businesses.push_back(BusinessCode{fields.at(kPostalCode), fields.at(kMunicipality), fields.at(kTown),
                                          fields.at(kStreet), fields.at(kName), QString(), QString()});
    }
    return businesses;
}

std::vector<BusinessCode> readBusinessCodes(const QString& path, const QString& prefecture)
{
    return parseBusinessCodes(readSourceFile(path), prefecture, QFileInfo(path).fileName());
}

void resolveTownCodes(std::vector<BusinessCode>& businesses, const std::vector<AddressRow>& addresses,
                      const VariantTable& variants)
{
    // The values point into addresses, which must not change while the map is in use. If two rows
    // had the same key, the later one would replace the earlier.
    QHash<QString, const AddressRow*> byKey;
    byKey.reserve(qsizetype(addresses.size()));
    for (const AddressRow& row : addresses)
        byKey.insert(row.key, &row);
    const VariantMap variantMap(variants);
    for (BusinessCode& business : businesses) {
        const QString key = normalizeAddress(business.municipality + business.town + business.street, variantMap).key;
        business.townKey = normalizeAddress(business.town, variantMap).key;
        // One prefix at most is removed: 大字北 and 字北 both become 北, while the break lets 大字字北 keep
        // its second 字.
        for (const QString& prefix : {QStringLiteral("大字"), QStringLiteral("字")}) {
            if (business.townKey.startsWith(prefix)) {
                business.townKey.remove(0, prefix.size());
                break;
            }
        }
        // Tries the longest prefix first, so the most specific key wins. A 50-character key starts
        // at its first 41 characters and loses one from the end each round. If nothing matches
        // down to kShortestSearchedKey, or the key is shorter than that, townCode stays empty.
        for (qsizetype length = std::min(key.size(), kLongestKey); length >= kShortestSearchedKey; --length) {
            if (const auto found = byKey.constFind(key.first(length)); found != byKey.constEnd()) {
                business.townCode = (*found)->postalCode;
                break;
            }
        }
    }
}

}  // namespace nupera::refdb_build
