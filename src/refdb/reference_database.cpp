/*
 * Opens the reference database and turns its tables into structures in memory. Opening first tests
 * the path, the permission and the file size, because the engine's own failure would not tell
 * these cases apart. The loaders then share the one connection; none depends on another having
 * run, but each needs it still open, so close comes last. Before reading, a loader asks the schema
 * for what it needs: it throws where a gap makes the result useless, and leaves a set empty where
 * an older file may lack the data.
 */
#include "refdb/reference_database.h"

#include "base/error.h"
#include "refdb/address_snapshot_table.h"
#include "refdb/address_table_loader.h"
#include "refdb/schema.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace nupera::refdb {

using namespace schema;

namespace {

// The engine opens lazily and would call a file it may not read "unable to
// open": the user should hear that it is a matter of permissions.
void requireReadable(const QString& path)
{
    // A real open settles the permission, whatever mode bits or access lists say; the descriptor
    // is closed at once, and O_CLOEXEC keeps it out of a program started meanwhile.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    // Saved first, since the Qt calls below may change errno.
    const int error = errno;
    const QString systemText = QString::fromLocal8Bit(std::strerror(error));
    if (error == EACCES || error == EPERM)
        throw Error(ErrorCode::DatabaseUnreadable,
                    QStringLiteral("参照データベース %1 を読む権限がありません（%2）。").arg(path, systemText));
    throw Error(ErrorCode::DatabaseOpenFailed,
                QStringLiteral("参照データベース %1 を開けません（%2）。").arg(path, systemText));
}

// An encrypted file is a whole number of pages, and a wrong key and a
// damaged first page look alike: a file of another size was cut short or
// overwritten, whatever the password.
void requireWholePages(const QString& path, qint64 size)
{
    constexpr qint64 kSmallestPage = 1024;  // the smallest page the connection opens
    // A file of 10240 bytes passes as ten pages; one of 10000 leaves 784 over and is refused.
    // Larger page sizes are powers of two, so whole files of those pass as well. Zero is tested
    // apart because 0 % 1024 is 0.
    if (size == 0 || size % kSmallestPage != 0)
        throw Error(ErrorCode::DatabaseDamaged,
                    QStringLiteral("参照データベース %1 は壊れています（ファイルが途中で切れています）。"
                                   "もう一度ダウンロードして下さい。")
                        .arg(path));
}

}  // namespace

Error databaseIsFolder(const QString& path)
{
    return Error(ErrorCode::DatabaseNotFound,
                 QStringLiteral("参照データベースに指定された %1 はフォルダです。"
                                "参照データベースのファイル（拡張子 .MDB）を指定して下さい。")
                     .arg(path));
}

ReferenceDatabase ReferenceDatabase::open(const QString& path, const QByteArray& password)
{
    const QFileInfo file(path);
    // Comes before the existence test, whose isFile would report a folder as not found.
    if (file.isDir())
        throw databaseIsFolder(path);
    if (!file.exists() || !file.isFile())
        throw Error(ErrorCode::DatabaseNotFound, QStringLiteral("参照データベース %1 が見つかりません。").arg(path));
    requireReadable(path);
    requireWholePages(path, file.size());
    DatabaseConnection connection = DatabaseConnection::open(path, password, OpenMode::ReadOnly);
    // Each table is read once, front to back: a few hundred pages of cache
    // serve that as well as the engine's default of two thousand.
    connection.execute(QStringLiteral("PRAGMA cache_size = -256"));
    return ReferenceDatabase(std::move(connection));
}

ReferenceDatabase::ReferenceDatabase(DatabaseConnection connection) : m_connection(std::move(connection)) {}

void ReferenceDatabase::close() { m_connection.closeUnchecked(); }

void ReferenceDatabase::requireTable(const QString& table)
{
    if (!hasTable(table))
        throw Error(ErrorCode::DatabaseTableMissing,
                    QStringLiteral("参照データベースにテーブル %1 がありません。").arg(table));
}

void ReferenceDatabase::requireFields(const QString& table, const QStringList& fields)
{
    // The table name is one of our own constants, never outside text.
    Statement query(m_connection, QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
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
    // The field is taken by position, so its name does not matter here. No record at all is an
    // error, while a null in the first one is an empty name.
    Statement query(m_connection,
                    QStringLiteral("SELECT * FROM %1 ORDER BY rowid LIMIT 1").arg(kTargetPrefectureTable));
    if (!query.step())
        throw Error(ErrorCode::TargetPrefectureMissing,
                    QStringLiteral("参照データベースのテーブル 対象都道府県 にレコードがありません。"));
    return query.isNull(0) ? QString() : query.text(0);
}

VariantTable ReferenceDatabase::loadVariantTable()
{
    requireTable(kVariantTable);
    Statement query(m_connection, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(kVariantTable));
    if (query.columnCount() < 2)
        throw Error(ErrorCode::DatabaseFieldMissing,
                    QStringLiteral("参照データベースのテーブル 異体 のフィールドが足りません。"));
    VariantTable pairs;
    while (query.step()) {
        // Tested before the pair is added: record 917 is still accepted, record 918 throws.
        if (pairs.size() == kMaxVariantPairs)
            throw Error(ErrorCode::VariantTableTooLarge,
                        QStringLiteral("参照データベースの異体字が %1 組を超えています。").arg(kMaxVariantPairs));
        VariantPair pair{query.text(0), query.text(1)};
        // size() counts UTF-16 code units, so a character outside the Basic Multilingual Plane,
        // stored as two surrogates, is refused. The message numbers records from 1: with two pairs
        // stored, the bad one is reported as 3.
        if (pair.search.size() != 1 || pair.replacement.size() != 1 || pair.search == pair.replacement)
            throw Error(
                ErrorCode::VariantPairInvalid,
                QStringLiteral("参照データベースの異体字 %1 組目が一文字から別の一文字への置換になっていません。")
                    .arg(pairs.size() + 1));
        pairs.push_back(std::move(pair));
    }
    return pairs;
}

bool ReferenceDatabase::hasTable(const QString& table)
{
    Statement query(m_connection, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1"));
    query.bindText(1, table);
    return query.step();
}

bool ReferenceDatabase::hasField(const QString& table, const QString& field)
{
    // The table name is one of our own constants, never outside text.
    Statement fields(m_connection, QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (fields.step()) {
        if (fields.text(1) == field)
            return true;
    }
    return false;
}

QSet<QString> ReferenceDatabase::loadMunicipalityKeys()
{
    requireTable(kAddressTable);
    QSet<QString> keys;
    if (!hasField(kAddressTable, kNoteField))
        return keys;
    Statement query(m_connection,
                    QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1").arg(kAddressField, kAddressTable, kNoteField));
    query.bindText(1, kMunicipalityNote);
    while (query.step())
        keys.insert(query.text(0));
    return keys;
}

ReviewTables ReferenceDatabase::loadReviewTables()
{
    ReviewTables tables;
    // Runs first because it throws when 大合併 is missing; the hasField below would take that for a
    // table without the note field.
    tables.municipalityKeys = loadMunicipalityKeys();
    if (hasField(kAddressTable, kNoteField)) {
        // An old municipality's key carries the code of its area today, which
        // may be a town's: only today's municipalities give general codes.
        Statement general(m_connection, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1 AND %4 <> 1")
                                            .arg(kPostalCodeField, kAddressTable, kNoteField, kMergerFlagField));
        general.bindText(1, kMunicipalityNote);
        while (general.step())
            tables.generalCodes.insert(general.text(0));
    }
    if (hasTable(kCandidateTable)) {
        Statement candidates(m_connection, QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY rowid")
                                               .arg(kAddressField, kPostalCodeField, kCandidateTable));
        while (candidates.step()) {
            // operator[] makes an empty list at a key's first record. Codes A, B, A under one key
            // leave A, B, in table order.
            QStringList& codes = tables.candidateCodes[candidates.text(0)];
            const QString code = candidates.text(1);
            if (!codes.contains(code))
                codes.append(code);
        }
    }
    return tables;
}

PostalCheckTables ReferenceDatabase::loadPostalCheckTables()
{
    PostalCheckTables tables;
    // Both tables are checked before either is read, and not through requireTable, so that the
    // message can say a newer database is needed.
    for (const QString& table : {kTownCodeTable, kBusinessTable}) {
        if (!hasTable(table))
            throw Error(ErrorCode::DatabaseTableMissing,
                        QStringLiteral("参照データベースにテーブル %1 がありません。郵便番号の照合には、"
                                       "事業所の番号を持つ新しい参照データベースが必要です。")
                            .arg(table));
    }
    Statement towns(m_connection, QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY rowid")
                                      .arg(kPostalCodeField, kMunicipalityField, kTownField, kTownCodeTable));
    // One code may stand for several towns, so records with the same code add up in a list, in
    // table order.
    while (towns.step())
        tables.townsByCode[towns.text(0)].append(TownOfCode{towns.text(1), towns.text(2)});
    Statement businesses(m_connection,
                         QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7 FROM %8 ORDER BY rowid")
                             .arg(kPostalCodeField, kMunicipalityField, kTownField, kStreetField, kBusinessNameField,
                                  kTownPostalCodeField, kAddressField, kBusinessTable));
    // The values fill BusinessOfCode by position: the order of the SELECT, of these calls and of
    // the struct's members must change together.
    while (businesses.step())
        tables.businessesByCode[businesses.text(0)].append(BusinessOfCode{businesses.text(1), businesses.text(2),
                                                                          businesses.text(3), businesses.text(4),
                                                                          businesses.text(5), businesses.text(6)});
    return tables;
}

AddressIndex ReferenceDatabase::loadAddressIndex()
{
    requireTable(kAddressTable);
    // Checked even when the snapshot will serve, so that a table short of a field fails alike
    // either way.
    requireFields(kAddressTable, kAddressFieldsRead);
    const qint64 largestRowid = largestAddressRowid(m_connection);
    // An empty optional means there is no snapshot to use, and the records of 大合併 are read
    // instead; both ways get the same largest rowid.
    if (std::optional<AddressIndex> snapshot = readAddressSnapshot(m_connection, largestRowid))
        return std::move(*snapshot);
    return readAddressTable(m_connection, largestRowid);
}

}  // namespace nupera::refdb
