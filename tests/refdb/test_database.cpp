/*
 * Builds a keyed SQLite database from a plain description of its rows, lets a test change it later
 * with raw SQL, and writes the INI file holding its password. Tables come first, then rows through
 * prepared statements. The snapshot writer is handed only the connection, so it runs after the
 * address rows are in.
 */
#include "test_database.h"

#include "refdb/address_snapshot_table.h"
#include "refdb/database_connection.h"
#include "refdb/schema.h"

#include <QFile>

#include <stdexcept>

namespace nupera::testing {

using refdb::DatabaseConnection;
using refdb::Statement;

void writeTestDatabase(const QString& path, const TestDatabaseContent& content, const QByteArray& password)
{
    // Starts from no file, so the CREATE statements meet no tables of an earlier run. A missing
    // file only makes remove() return false.
    QFile::remove(path);
    DatabaseConnection db = DatabaseConnection::open(path, password, refdb::OpenMode::Create);
    for (const QString& create : refdb::schema::kCreateTables)
        db.execute(create);
    // Without one transaction around the inserts, SQLite would commit each row on its own.
    db.execute(QStringLiteral("BEGIN"));
    // An empty string still inserts a record; only nullopt leaves the table empty.
    if (content.prefecture) {
        Statement prefecture(db, refdb::schema::kInsertPrefecture);
        prefecture.bindText(1, *content.prefecture);
        prefecture.executeAndReset();
    }
    Statement variant(db, refdb::schema::kInsertVariant);
    for (const VariantPair& pair : content.variants) {
        variant.bindText(1, pair.search);
        variant.bindText(2, pair.replacement);
        variant.executeAndReset();
    }
    Statement address(db, refdb::schema::kInsertAddress);
    for (const TestAddress& row : content.addresses) {
        address.bindText(1, row.key);
        address.bindText(2, row.postalCode);
        address.bindText(3, row.postalAddress);
        address.bindInteger(4, row.mergerFlag);
        address.executeAndReset();
    }
    if (content.addressSnapshot)
        refdb::writeAddressSnapshot(db);
    db.execute(QStringLiteral("COMMIT"));
}

void executeOnTestDatabase(const QString& path, const QString& sql, const QByteArray& password)
{
    DatabaseConnection db = DatabaseConnection::open(path, password, refdb::OpenMode::ReadWrite);
    db.execute(sql);
}

void writeSettingsFile(const QString& path, const QByteArray& password)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write settings file");
    file.write("[database]\npassword=" + password + "\n");
}

}  // namespace nupera::testing
