/*
 * Converts one address by placing it in a fake sheet, running the row converter on that row and
 * reading the result back from the cells. The variant map and address index come from the shipped
 * database on the first call and are reused afterwards. Settings, sheet, preview and converter are
 * made anew each time, so one address leaves nothing in the sheet for the next.
 */
#include "shipped_conversion.h"

#include "../engine/fake_sheet.h"
#include "engine/row_conversion.h"
#include "engine/variant_map.h"
#include "refdb/database_password.h"
#include "refdb/reference_database.h"

namespace nupera::testing {
namespace {

const QString kBinDir = QStringLiteral(NUPERA_BIN_DIR);

struct ShippedTables {
    VariantMap variants;
    refdb::AddressIndex addresses;
};

const ShippedTables& shippedTables()
{
    static const ShippedTables tables = [] {
        const QByteArray password = refdb::readDatabasePassword(kBinDir + QStringLiteral("/nupera.ini"));
        auto database = refdb::ReferenceDatabase::open(kBinDir + QStringLiteral("/2008 ヌペラ北海道.MDB"), password);
        ShippedTables loaded{VariantMap(database.loadVariantTable()), database.loadAddressIndex()};
        database.close();
        return loaded;
    }();
    return tables;
}

}  // namespace

ConvertedAddress convertWithShippedDatabase(const QString& address)
{
    constexpr int kRow = 7;  // past the preview rows
    変換設定 settings;
    settings.addressColumn = QStringLiteral("1");
    settings.writeToOtherColumn = true;
    settings.outputColumn = QStringLiteral("2");
    settings.writePostalCode = true;
    settings.postalColumn = QStringLiteral("3");
    settings.withPrefecture = false;
    // With this on, a code such as 0640821 would be written as 064-0821.
    settings.withHyphen = false;
    FakeSheet sheet;
    sheet.putText(kRow, 1, address);
    RecordingPreview preview{6};
    const ShippedTables& tables = shippedTables();
    RowConverter converter(settings, sheet, tables.variants, tables.addresses, preview);
    converter.行変換(kRow);
    return {sheet.cell(kRow, 2).text, sheet.cell(kRow, 3).text, sheet.cell(kRow, 2).colorIndex};
}

}  // namespace nupera::testing
