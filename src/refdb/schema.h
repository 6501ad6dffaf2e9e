#pragma once

// The reference database's tables as the program reads them, the builder
// writes them and the tests make them: their names, their fields and the
// statements that create and fill them. Names are our own constants, so
// they may stand in SQL text; outside text is always bound.

#include <QString>
#include <QStringList>

namespace nupera::refdb::schema {

inline const QString kTargetPrefectureTable = QStringLiteral("対象都道府県");
inline const QString kPrefectureField = QStringLiteral("都道府県名");

inline const QString kVariantTable = QStringLiteral("異体");
inline const QString kVariantField = QStringLiteral("異体字");
inline const QString kStandardField = QStringLiteral("標準字");

inline const QString kAddressTable = QStringLiteral("大合併");
inline const QString kAddressField = QStringLiteral("住所");
inline const QString kPostalCodeField = QStringLiteral("郵便番号");
inline const QString kPostalAddressField = QStringLiteral("郵政住所");
inline const QString kMergerFlagField = QStringLiteral("合併F");
// The lookup never reads it. The builder writes kMunicipalityNote into it for
// the keys that name a municipality (today's or an old one) and no town in
// it, so that a review of a run can tell the rows matched only so far.
inline const QString kNoteField = QStringLiteral("備考");
inline const QString kMunicipalityNote = QStringLiteral("市区町村");

// The codes of a town that the data cannot decide from its name alone (it has
// several, and the address says nothing that chooses one: 南郷通 without 北 or
// 南), one record per code, under each key that names the town so. The lookup
// never reads it; a review lists them for the rows matched by such a key.
inline const QString kCandidateTable = QStringLiteral("候補");

// The fields of 大合併 that a run reads, in the order it reads them.
inline const QStringList kAddressFieldsRead = {kAddressField, kPostalCodeField, kPostalAddressField, kMergerFlagField};

inline const QStringList kCreateTables = {
    QStringLiteral("CREATE TABLE 対象都道府県 (都道府県名 TEXT)"),
    QStringLiteral("CREATE TABLE 異体 (異体字 TEXT, 標準字 TEXT)"),
    QStringLiteral("CREATE TABLE 大合併 (住所 TEXT NOT NULL, 郵便番号 TEXT NOT NULL, 郵政住所 TEXT NOT NULL, "
                   "合併F INTEGER NOT NULL, 備考 TEXT)"),
    QStringLiteral("CREATE TABLE 候補 (住所 TEXT NOT NULL, 郵便番号 TEXT NOT NULL)"),
};
// The program reads the whole table; the index serves anyone who looks a key up.
inline const QString kCreateAddressIndex = QStringLiteral("CREATE INDEX 大合併_住所 ON 大合併 (住所)");

// The address index's snapshot (address_snapshot.h), a few large values in
// the order of 番号. The triggers empty it whenever a record of 大合併 is
// added, changed or removed, so that it never answers for records it was not
// made from; a table created, changed or dropped moves the schema's counter,
// which the snapshot carries, and has the same effect.
inline const QString kSnapshotTable = QStringLiteral("大合併_索引");
inline const QStringList kCreateSnapshot = {
    QStringLiteral("DROP TABLE IF EXISTS 大合併_索引"),
    QStringLiteral("CREATE TABLE 大合併_索引 (番号 INTEGER PRIMARY KEY, 内容 BLOB NOT NULL)"),
    QStringLiteral("CREATE TRIGGER IF NOT EXISTS 大合併_索引_追加 AFTER INSERT ON 大合併 "
                   "BEGIN DELETE FROM 大合併_索引; END"),
    QStringLiteral("CREATE TRIGGER IF NOT EXISTS 大合併_索引_変更 AFTER UPDATE ON 大合併 "
                   "BEGIN DELETE FROM 大合併_索引; END"),
    QStringLiteral("CREATE TRIGGER IF NOT EXISTS 大合併_索引_削除 AFTER DELETE ON 大合併 "
                   "BEGIN DELETE FROM 大合併_索引; END"),
};
inline const QString kInsertSnapshotChunk = QStringLiteral("INSERT INTO 大合併_索引 (番号, 内容) VALUES (?1, ?2)");
inline const QString kSelectSnapshot = QStringLiteral("SELECT 内容 FROM 大合併_索引 ORDER BY 番号");

inline const QString kInsertPrefecture = QStringLiteral("INSERT INTO 対象都道府県 (都道府県名) VALUES (?1)");
inline const QString kInsertVariant = QStringLiteral("INSERT INTO 異体 (異体字, 標準字) VALUES (?1, ?2)");
inline const QString kInsertAddress =
    QStringLiteral("INSERT INTO 大合併 (住所, 郵便番号, 郵政住所, 合併F, 備考) VALUES (?1, ?2, ?3, ?4, ?5)");
inline const QString kInsertCandidate = QStringLiteral("INSERT INTO 候補 (住所, 郵便番号) VALUES (?1, ?2)");

}  // namespace nupera::refdb::schema
