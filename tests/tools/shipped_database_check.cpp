// The reference database this build put beside the programs, opened with the
// password of the nupera.ini beside it: what every reader relies on.

#include "engine/normalization.h"
#include "engine/variant_map.h"
#include "refdb/address_snapshot_table.h"
#include "refdb/address_table_loader.h"
#include "refdb/database_connection.h"
#include "refdb/database_password.h"
#include "refdb/reference_database.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <memory>

namespace nupera {
namespace {

const QString kBinDir = QStringLiteral(NUPERA_BIN_DIR);
const QString kDatabase = kBinDir + QStringLiteral("/2008 ヌペラ北海道.MDB");

// One record of 大合併. SQLite lets an INTEGER column hold text, and toLongLong() turns text such as
// "abc" into 0, which would pass for a valid flag; flagIsInteger keeps the stored type so that
// such a record is still caught.
struct Row {
    QString key;
    QString postalCode;
    QString postalAddress;
    qint64 mergerFlag;
    bool flagIsInteger;
};

class ShippedDatabase : public ::testing::Test {
protected:
    // Opens one read-only connection for the whole suite. The password is kept beside it because
    // several tests open a ReferenceDatabase of their own with it.
    static void SetUpTestSuite()
    {
        password = new QByteArray(refdb::readDatabasePassword(kBinDir + QStringLiteral("/nupera.ini")));
        db = new refdb::DatabaseConnection(
            refdb::DatabaseConnection::open(kDatabase, *password, refdb::OpenMode::ReadOnly));
    }
    static void TearDownTestSuite()
    {
        delete db;
        delete password;
    }

    // Returns each row with its columns as text, numbers included, so a caller that needs a number
    // converts it. A query without results gives an empty vector.
    static std::vector<QStringList> query(const char* sql)
    {
        refdb::Statement statement(*db, QString::fromUtf8(sql));
        std::vector<QStringList> rows;
        while (statement.step()) {
            QStringList row;
            for (int i = 0; i < statement.columnCount(); ++i)
                row.append(statement.text(i));
            rows.push_back(row);
        }
        return rows;
    }

    // Reads the records in rowid order. The order matters where a key occurs more than once: the
    // test of old and today's addresses takes the first record of each key.
    static std::vector<Row> addresses()
    {
        std::vector<Row> rows;
        for (const QStringList& r :
             query("SELECT 住所, 郵便番号, 郵政住所, 合併F, typeof(合併F) FROM 大合併 ORDER BY rowid"))
            rows.push_back({r[0], r[1], r[2], r[3].toLongLong(), r[4] == QStringLiteral("integer")});
        return rows;
    }

    static QByteArray* password;
    static refdb::DatabaseConnection* db;
};

QByteArray* ShippedDatabase::password = nullptr;
refdb::DatabaseConnection* ShippedDatabase::db = nullptr;

TEST_F(ShippedDatabase, HasTheTablesInTheirAgreedShape)
{
    // SQLite keeps the text of a CREATE TABLE statement, so the comparisons below also fix column
    // order, types and spacing. A missing table gives an empty string from value() and fails its
    // comparison; further tables are not looked at.
    const auto schema = query("SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name");
    QHash<QString, QString> sqlOf;
    for (const QStringList& row : schema)
        sqlOf.insert(row[0], row[1]);
    EXPECT_EQ(sqlOf.value(QStringLiteral("対象都道府県")),
              QStringLiteral("CREATE TABLE 対象都道府県 (都道府県名 TEXT)"));
    EXPECT_EQ(sqlOf.value(QStringLiteral("異体")), QStringLiteral("CREATE TABLE 異体 (異体字 TEXT, 標準字 TEXT)"));
    EXPECT_EQ(sqlOf.value(QStringLiteral("大合併")),
              QStringLiteral("CREATE TABLE 大合併 (住所 TEXT NOT NULL, 郵便番号 TEXT NOT NULL, 郵政住所 TEXT NOT NULL, "
                             "合併F INTEGER NOT NULL, 備考 TEXT)"));
}

TEST_F(ShippedDatabase, ServesHokkaidoAndAVariantTableOfOneToOnePairs)
{
    auto database = refdb::ReferenceDatabase::open(kDatabase, *password);
    EXPECT_EQ(database.readTargetPrefecture(), QStringLiteral("北海道"));
    const VariantTable variants = database.loadVariantTable();
    EXPECT_LE(variants.size(), 917u);
    EXPECT_GT(variants.size(), 0u);
    for (const VariantPair& pair : variants) {
        // QString counts UTF-16 units, so a character outside the Basic Multilingual Plane counts
        // as 2 and fails here, as a pair of two letters would.
        EXPECT_EQ(pair.search.size(), 1);
        EXPECT_EQ(pair.replacement.size(), 1);
        EXPECT_NE(pair.search, pair.replacement);
    }
    // The program reads every record without refusing one.
    EXPECT_GT(database.loadAddressIndex().size(), 0);
}

// A run reads the snapshot, not the records: it must hold exactly what the
// records give, key for key and record for record.
TEST_F(ShippedDatabase, ItsIndexSnapshotHoldsWhatTheRecordsHold)
{
    // Both readers get the same largest rowid, so the snapshot and the records are compared over
    // the same extent of the table.
    const qint64 largestRowid = refdb::largestAddressRowid(*db);
    const std::optional<refdb::AddressIndex> snapshot = refdb::readAddressSnapshot(*db, largestRowid);
    // Ends the test when there is no snapshot, because the next line dereferences it.
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->parts(), refdb::readAddressTable(*db, largestRowid).parts());
}

// Tells the characters a key must not contain: printable ASCII, the ideographic space, tab and
// line breaks, and half-width katakana with its punctuation. U+FF02, the full-width quotation
// mark, is named on its own because it lies outside those ranges. The full-width １ (U+FF11) is
// therefore accepted and the ASCII 1 (U+0031) is not.
bool isNarrowOrBlank(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x20 && u <= 0x7E) || u == 0x3000 || u == 0x09 || u == 0x0A || u == 0x0D ||
           (u >= 0xFF61 && u <= 0xFF9F) || u == 0xFF02;
}

TEST_F(ShippedDatabase, EveryRecordIsInTheFormTheLookupNeeds)
{
    auto database = refdb::ReferenceDatabase::open(kDatabase, *password);
    const VariantMap variants(database.loadVariantTable());
    static const QRegularExpression kSevenDigits(QStringLiteral("^[0-9]{7}$"));
    const std::vector<Row> rows = addresses();
    // Without this an empty or nearly empty table would pass, since the loop would find no faults
    // in it.
    ASSERT_GT(rows.size(), 1000u);
    int faults = 0;
    for (const Row& row : rows) {
        // A key must come out of normalizeAddress unchanged under the shipped variant table. The
        // character check is separate, so a narrow character that normalising happened to leave
        // alone would still be found.
        const bool normalised = normalizeAddress(row.key, variants).key == row.key &&
                                std::none_of(row.key.begin(), row.key.end(), isNarrowOrBlank);
        const bool fine = normalised && row.key.size() >= 2 && kSevenDigits.match(row.postalCode).hasMatch() &&
                          !row.postalAddress.isEmpty() && row.flagIsInteger &&
                          (row.mergerFlag == 0 || row.mergerFlag == 1) &&
                          !row.postalAddress.startsWith(QStringLiteral("北海道"));
        // The counter moves only for a faulty record, and only the first 20 are printed. With 500
        // faults the log shows 20 records and the final check reports 500.
        if (!fine && ++faults <= 20)
            ADD_FAILURE() << row.key.toStdString() << " | " << row.postalCode.toStdString() << " | "
                          << row.postalAddress.toStdString() << " | " << row.mergerFlag;
    }
    EXPECT_EQ(faults, 0);
}

TEST_F(ShippedDatabase, LeadsOldAndTodaysAddressesToTheirPlaces)
{
    // Old names carry flag 1 and today's 0, even where both lead to one place: 常呂郡常呂町字土佐 and
    // 北見市常呂町字土佐 share 0930213. 八雲町 without its district is 0, but 山越郡八雲町 is 1.
    const struct {
        const char* key;
        const char* postalCode;
        const char* postalAddress;
        int mergerFlag;
    } cases[] = {
        {"札幌市中央区北一条西２０丁目", "0640821", "札幌市中央区北一条西２０丁目", 0},
        {"札幌市中央区北１条西", "0600000", "札幌市中央区北一条西", 0},
        {"洞爺湖町", "0495600", "虻田郡洞爺湖町", 0},
        {"常呂郡常呂町字土佐", "0930213", "北見市常呂町土佐", 1},
        {"北見市常呂町字土佐", "0930213", "北見市常呂町土佐", 0},
        {"上磯郡上磯町飯生", "0490161", "北斗市飯生", 1},
        {"亀田郡大野町本町", "0411201", "北斗市本町", 1},
        {"有珠郡大滝村本町", "0520301", "伊達市大滝区本町", 1},
        {"八雲町", "0493100", "二海郡八雲町", 0},
        {"山越郡八雲町", "0493100", "二海郡八雲町", 1},
    };
    QHash<QString, Row> first;
    for (const Row& row : addresses()) {
        // QHash::insert replaces an existing value, so without this test the last record of a key
        // would win instead of the first.
        if (!first.contains(row.key))
            first.insert(row.key, row);
    }
    for (const auto& c : cases) {
        const QString key = QString::fromUtf8(c.key);
        // Has to stop the test, because operator[] below would otherwise insert an empty Row for
        // the missing key and compare against that.
        ASSERT_TRUE(first.contains(key)) << c.key;
        EXPECT_EQ(first[key].postalCode, QString::fromUtf8(c.postalCode)) << c.key;
        EXPECT_EQ(first[key].postalAddress, QString::fromUtf8(c.postalAddress)) << c.key;
        EXPECT_EQ(first[key].mergerFlag, c.mergerFlag) << c.key;
    }
}

TEST_F(ShippedDatabase, MarksTheKeysThatNameAMunicipalityAlone)
{
    auto database = refdb::ReferenceDatabase::open(kDatabase, *password);
    const QSet<QString> keys = database.loadMunicipalityKeys();
    // A village counts with its district and without it, as 東藻琴村 shows. The second list adds a
    // town to such names, and one more part is enough for a key not to count.
    for (const char* key : {"札幌市中央区", "洞爺湖町", "網走郡東藻琴村", "東藻琴村", "常呂郡常呂町"})
        EXPECT_TRUE(keys.contains(QString::fromUtf8(key))) << key;
    for (const char* key : {"札幌市中央区北一条西", "網走郡東藻琴村末広", "北見市常呂町土佐", "洞爺湖町本町"})
        EXPECT_FALSE(keys.contains(QString::fromUtf8(key))) << key;
}

TEST_F(ShippedDatabase, RecordsTheCandidatesOfTownsNamedWithoutTheirPart)
{
    auto database = refdb::ReferenceDatabase::open(kDatabase, *password);
    const refdb::ReviewTables tables = database.loadReviewTables();
    // value() gives an empty list for a key that is not recorded, so isEmpty() below holds for a
    // key without an entry too.
    const auto candidates = [&](const char* key) { return tables.candidateCodes.value(QString::fromUtf8(key)); };
    EXPECT_EQ(candidates("札幌市白石区南郷通"), QStringList({"0030022", "0030023"}));
    // The 条 alone spans two codes, so both are recorded, in this order. Adding ２丁目 settles the
    // choice, and that key has no candidates.
    EXPECT_EQ(candidates("札幌市中央区北一条西"), QStringList({"0600001", "0640821"}));
    EXPECT_TRUE(candidates("札幌市中央区北一条西２丁目").isEmpty());
    // These are codes of a municipality as a whole; 0600001 belongs to one town and must not be
    // among them.
    for (const char* code : {"0600000", "0030000", "0493100", "0440000"})
        EXPECT_TRUE(tables.generalCodes.contains(QString::fromUtf8(code))) << code;
    EXPECT_FALSE(tables.generalCodes.contains(QStringLiteral("0600001")));
}

}  // namespace
}  // namespace nupera
