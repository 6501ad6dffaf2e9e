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

// What a check of the postal codes a list already has needs, beside 大合併,
// which the lookup alone reads: every code of Japan Post's town data with its
// municipality and town (empty for the municipality itself: its general
// code), and the business codes with their address and the code that address
// gets (町域の郵便番号), one record per business; 住所 is its town in the
// normal form of 大合併's keys, 字 or 大字 left out, for a business whose town
// the postal data does not list (it then gets the general code).
inline const QString kTownCodeTable = QStringLiteral("町域の番号");
inline const QString kMunicipalityField = QStringLiteral("市区町村");
inline const QString kTownField = QStringLiteral("町域");
inline const QString kBusinessTable = QStringLiteral("事業所");
inline const QString kStreetField = QStringLiteral("番地");
inline const QString kBusinessNameField = QStringLiteral("事業所名");
inline const QString kTownPostalCodeField = QStringLiteral("町域の郵便番号");

// The fields of 大合併 that a run reads, in the order it reads them.
inline const QStringList kAddressFieldsRead = {kAddressField, kPostalCodeField, kPostalAddressField, kMergerFlagField};

inline const QStringList kCreateTables = {
    QStringLiteral("CREATE TABLE 対象都道府県 (都道府県名 TEXT)"),
    QStringLiteral("CREATE TABLE 異体 (異体字 TEXT, 標準字 TEXT)"),
    QStringLiteral("CREATE TABLE 大合併 (住所 TEXT NOT NULL, 郵便番号 TEXT NOT NULL, 郵政住所 TEXT NOT NULL, "
                   "合併F INTEGER NOT NULL, 備考 TEXT)"),
    QStringLiteral("CREATE TABLE 候補 (住所 TEXT NOT NULL, 郵便番号 TEXT NOT NULL)"),
    QStringLiteral("CREATE TABLE 町域の番号 (郵便番号 TEXT NOT NULL, 市区町村 TEXT NOT NULL, 町域 TEXT NOT NULL)"),
    QStringLiteral("CREATE TABLE 事業所 (郵便番号 TEXT NOT NULL, 市区町村 TEXT NOT NULL, 町域 TEXT NOT NULL, "
                   "番地 TEXT NOT NULL, 事業所名 TEXT NOT NULL, 町域の郵便番号 TEXT NOT NULL, 住所 TEXT NOT NULL)"),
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
inline const QString kSnapshotSize = QStringLiteral("SELECT sum(length(内容)) FROM 大合併_索引");
inline const QString kSelectSnapshotChunks = QStringLiteral("SELECT 番号, length(内容) FROM 大合併_索引 ORDER BY 番号");
inline const QString kSnapshotValue = QStringLiteral("内容");

inline const QString kInsertPrefecture = QStringLiteral("INSERT INTO 対象都道府県 (都道府県名) VALUES (?1)");
inline const QString kInsertVariant = QStringLiteral("INSERT INTO 異体 (異体字, 標準字) VALUES (?1, ?2)");
inline const QString kInsertAddress =
    QStringLiteral("INSERT INTO 大合併 (住所, 郵便番号, 郵政住所, 合併F, 備考) VALUES (?1, ?2, ?3, ?4, ?5)");
inline const QString kInsertCandidate = QStringLiteral("INSERT INTO 候補 (住所, 郵便番号) VALUES (?1, ?2)");
inline const QString kInsertTownCode =
    QStringLiteral("INSERT INTO 町域の番号 (郵便番号, 市区町村, 町域) VALUES (?1, ?2, ?3)");
inline const QString kInsertBusiness =
    QStringLiteral("INSERT INTO 事業所 (郵便番号, 市区町村, 町域, 番地, 事業所名, 町域の郵便番号, 住所) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");

}  // namespace nupera::refdb::schema
