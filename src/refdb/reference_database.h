#pragma once

// The reference database: the prefecture it serves, the variant characters
// and the address table, read from a SQLCipher file that the program never
// writes. Every failure is a nupera::Error of the 2000s.

#include "base/error.h"
#include "refdb/address_index.h"
#include "refdb/database_connection.h"
#include "refdb/postal_check_tables.h"
#include "refdb/variant_table.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace nupera::refdb {

inline constexpr int kMaxVariantPairs = 917;

// DatabaseNotFound for a folder named as the database, saying so.
Error databaseIsFolder(const QString& path);

// What a review of a run needs beside the lookup: how far a matched key or a
// written code reaches.
struct ReviewTables {
    // The keys that name a municipality (today's or an old one) and no town.
    QSet<QString> municipalityKeys;
    // Today's municipalities' general codes (060-0000, 049-3100).
    QSet<QString> generalCodes;
    // The codes a town may have, by the keys that name it without saying which.
    QHash<QString, QStringList> candidateCodes;
};

class ReferenceDatabase {
public:
    // Opens and unlocks the file; a wrong password or a file that is no
    // database of ours is DatabaseOpenFailed, a file cut short (no whole
    // number of pages, or pages missing after a first one the key fits)
    // DatabaseDamaged. The password is only passed
    // to the engine, never into a message.
    static ReferenceDatabase open(const QString& path, const QByteArray& password);

    ReferenceDatabase(ReferenceDatabase&&) noexcept = default;
    ReferenceDatabase& operator=(ReferenceDatabase&&) noexcept = default;

    void close();

    // Field 0 of the first record of 対象都道府県 (empty for a null).
    QString readTargetPrefecture();
    // 異体 in table order, at most 917 pairs of one code unit each.
    VariantTable loadVariantTable();
    // 大合併 by 住所; a record with an empty result field is DatabaseRecordInvalid.
    AddressIndex loadAddressIndex();
    // The 住所 of the records whose 備考 marks a municipality without a town
    // (kMunicipalityNote); empty for a table without 備考.
    QSet<QString> loadMunicipalityKeys();
    // The municipality keys with their general codes, and the candidates of
    // 候補; a database made before either was recorded gives them empty.
    ReviewTables loadReviewTables();
    // 町域の番号 and 事業所 by code; a database made before they were recorded
    // is DatabaseTableMissing, as a check on it would call every code unknown.
    PostalCheckTables loadPostalCheckTables();

private:
    explicit ReferenceDatabase(DatabaseConnection connection);
    void requireTable(const QString& table);
    void requireFields(const QString& table, const QStringList& fields);
    bool hasTable(const QString& table);
    bool hasField(const QString& table, const QString& field);

    DatabaseConnection m_connection;
};

}  // namespace nupera::refdb
