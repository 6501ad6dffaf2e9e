#include "refdb/reference_database.h"

#include "base/error.h"
#include "refdb/address_table_loader.h"

#include <QFileInfo>
#include <QSet>

namespace nupera::refdb {
namespace {

const QString kTargetPrefectureTable = QStringLiteral("対象都道府県");
const QString kVariantTable = QStringLiteral("異体");
const QString kAddressTable = QStringLiteral("大合併");

Error openFailed()
{
    return Error(
        ErrorCode::DatabaseOpenFailed,
        QStringLiteral("参照データベースを開けません。パスワードが違うか、参照データベースのファイルではありません。"));
}

// The engine only notices a wrong key when it first reads a page.
void verifyKey(sqlite3* db)
{
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &raw, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(raw);
    sqlite3_finalize(raw);
    if (rc != SQLITE_ROW)
        throw openFailed();
}

}  // namespace

ReferenceDatabase ReferenceDatabase::open(const QString& path, const QByteArray& password)
{
    const QFileInfo file(path);
    if (!file.exists() || !file.isFile())
        throw Error(ErrorCode::DatabaseNotFound, QStringLiteral("参照データベース %1 が見つかりません。").arg(path));
    sqlite3* raw = nullptr;
    // One thread at a time uses a connection (it may be opened on one and
    // closed on another), so the engine's own locking on every call is not needed.
    const int rc =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    ConnectionHandle connection(raw);
    if (rc != SQLITE_OK)
        throw Error(ErrorCode::DatabaseOpenFailed,
                    QStringLiteral("参照データベース %1 を開けません（%2）。").arg(path, engineMessage(raw)));
    if (sqlite3_key(raw, password.constData(), int(password.size())) != SQLITE_OK)
        throw openFailed();
    verifyKey(raw);
    // Each table is read once, front to back: a few hundred pages of cache
    // serve that as well as the engine's default of two thousand.
    sqlite3_exec(raw, "PRAGMA cache_size = -256", nullptr, nullptr, nullptr);
    return ReferenceDatabase(std::move(connection));
}

ReferenceDatabase::ReferenceDatabase(ConnectionHandle connection) : m_connection(std::move(connection)) {}

void ReferenceDatabase::close() { m_connection.reset(); }

sqlite3* ReferenceDatabase::db()
{
    if (!m_connection)
        throw Error(ErrorCode::DatabaseOpenFailed, QStringLiteral("参照データベースは閉じられています。"));
    return m_connection.get();
}

void ReferenceDatabase::requireTable(const QString& table)
{
    Statement query(db(), QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1"));
    query.bindText(1, table);
    if (!query.step())
        throw Error(ErrorCode::DatabaseTableMissing,
                    QStringLiteral("参照データベースにテーブル %1 がありません。").arg(table));
}

void ReferenceDatabase::requireFields(const QString& table, const QStringList& fields)
{
    // The table name is one of our own constants, never outside text.
    Statement query(db(), QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    QSet<QString> present;
    while (query.step())
        present.insert(query.text(1));
    for (const QString& field : fields) {
        if (!present.contains(field))
            throw Error(
                ErrorCode::DatabaseFieldMissing,
                QStringLiteral("参照データベースのテーブル %1 にフィールド %2 がありません。").arg(table, field));
    }
}

QString ReferenceDatabase::readTargetPrefecture()
{
    requireTable(kTargetPrefectureTable);
    Statement query(db(), QStringLiteral("SELECT * FROM 対象都道府県 ORDER BY rowid LIMIT 1"));
    if (!query.step())
        throw Error(ErrorCode::TargetPrefectureMissing,
                    QStringLiteral("参照データベースのテーブル 対象都道府県 にレコードがありません。"));
    return query.isNull(0) ? QString() : query.text(0);
}

VariantTable ReferenceDatabase::loadVariantTable()
{
    requireTable(kVariantTable);
    Statement query(db(), QStringLiteral("SELECT * FROM 異体 ORDER BY rowid"));
    if (query.columnCount() < 2)
        throw Error(ErrorCode::DatabaseFieldMissing,
                    QStringLiteral("参照データベースのテーブル 異体 のフィールドが足りません。"));
    VariantTable pairs;
    while (query.step()) {
        if (pairs.size() == kMaxVariantPairs)
            throw Error(ErrorCode::VariantTableTooLarge,
                        QStringLiteral("参照データベースの異体字が %1 組を超えています。").arg(kMaxVariantPairs));
        VariantPair pair{query.text(0), query.text(1)};
        if (pair.search.size() != 1 || pair.replacement.size() != 1 || pair.search == pair.replacement)
            throw Error(
                ErrorCode::VariantPairInvalid,
                QStringLiteral("参照データベースの異体字 %1 組目が一文字から別の一文字への置換になっていません。")
                    .arg(pairs.size() + 1));
        pairs.push_back(std::move(pair));
    }
    return pairs;
}

AddressIndex ReferenceDatabase::loadAddressIndex()
{
    requireTable(kAddressTable);
    requireFields(kAddressTable, {QStringLiteral("住所"), QStringLiteral("郵便番号"), QStringLiteral("郵政住所"),
                                  QStringLiteral("合併F")});
    // The largest rowid comes straight from the table's last page, where a
    // count would read the whole table once more.
    Statement largestRowid(db(), QStringLiteral("SELECT max(rowid) FROM 大合併"));
    const qsizetype expectedRecords = largestRowid.step() ? largestRowid.integer(0) : 0;
    Statement query(db(), QStringLiteral("SELECT 住所, 郵便番号, 郵政住所, 合併F FROM 大合併 ORDER BY rowid"));
    return loadAddressTable(query, expectedRecords);
}

}  // namespace nupera::refdb
