#pragma once

// Writes small reference databases for the tests, in the schema the program
// reads, keyed with SQLCipher like the shipped one.

#include "engine/normalization.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace nupera::testing {

inline const QByteArray kTestPassword = "Tst4pw0d";

struct TestAddress {
    QString key;
    QString postalCode;
    QString postalAddress;
    int mergerFlag = 0;
};

struct TestDatabaseContent {
    std::optional<QString> prefecture = QStringLiteral("北海道");  // nullopt: no record
    VariantTable variants;
    std::vector<TestAddress> addresses;
    // The index's snapshot, as the builder writes it; without it a run reads the records.
    bool addressSnapshot = true;
};

// Creates the three tables and fills them in the given order.
void writeTestDatabase(const QString& path, const TestDatabaseContent& content,
                       const QByteArray& password = kTestPassword);

// Runs statements on an existing test database, to break it in chosen ways.
void executeOnTestDatabase(const QString& path, const QString& sql, const QByteArray& password = kTestPassword);

// [database] password=… in an INI file.
void writeSettingsFile(const QString& path, const QByteArray& password = kTestPassword);

}  // namespace nupera::testing
