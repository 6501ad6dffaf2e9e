/*
 * Checks the reference database from the opening of its file to the lookups made on its contents,
 * and the reading of its password from the settings. The database tests write an encrypted SQLite
 * file into a temporary folder, alter it with plain SQL where a fault is wanted, and open it again
 * through ReferenceDatabase; what they compare is mainly the error code. The file has to be
 * written first, since opening does not create one. Other tests fill an AddressIndex directly and
 * hold its fast searches against simple ones. The password tests also look at what reading a
 * password does to the whole process.
 */
#include "base/error.h"
#include "refdb/address_snapshot.h"
#include "refdb/database_connection.h"
#include "refdb/database_password.h"
#include "refdb/reference_database.h"
#include "refdb/secret_memory.h"
#include "test_database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/prctl.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <span>

namespace nupera::refdb {
namespace {

using nupera::testing::kTestPassword;
using nupera::testing::TestAddress;
using nupera::testing::TestDatabaseContent;

// Each test gets a folder of its own, so path() names no file until the test writes one. Writing
// again replaces the database at the same path, which lets a test go through several contents in
// turn.
class ReferenceDatabaseTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("ref.MDB")); }

    ReferenceDatabase write(const TestDatabaseContent& content)
    {
        nupera::testing::writeTestDatabase(path(), content);
        return ReferenceDatabase::open(path(), kTestPassword);
    }

    // Expects the action to fail: one that throws nothing is reported here as a test failure,
    // whatever the caller does with the code returned.
    static ErrorCode failureOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const Error& error) {
            // Each failure that passes through here is also checked for the password, which must
            // not appear in a message the user may see or pass on.
            EXPECT_FALSE(error.description().contains(QString::fromLatin1(kTestPassword)));
            return error.code();
        }
        ADD_FAILURE() << "no error";
        return ErrorCode{};
    }

    QTemporaryDir m_dir;
};

TEST_F(ReferenceDatabaseTest, ReadsTheTargetPrefectureFromTheFirstRecord)
{
    ReferenceDatabase db = write({});
    EXPECT_EQ(db.readTargetPrefecture(), QStringLiteral("北海道"));
    // The table now holds two rows, and the first has no name. The answer must be the empty text
    // of the first row, not 青森県 from the second. A NULL name is thus no error, while a table
    // without rows is one, as MissingTablesAndFields shows.
    nupera::testing::executeOnTestDatabase(path(), QStringLiteral("INSERT INTO 対象都道府県 VALUES ('青森県');"
                                                                  "UPDATE 対象都道府県 SET 都道府県名 = NULL "
                                                                  "WHERE rowid = 1;"));
    ReferenceDatabase reopened = ReferenceDatabase::open(path(), kTestPassword);
    EXPECT_EQ(reopened.readTargetPrefecture(), QString());
}

TEST_F(ReferenceDatabaseTest, OpenFailures)
{
    // Nothing has been written yet, so the file is missing. From here on the file exists, and a
    // bad password, an empty one included, gives a different code.
    EXPECT_EQ(failureOf([&] { ReferenceDatabase::open(path(), kTestPassword); }), ErrorCode::DatabaseNotFound);

    nupera::testing::writeTestDatabase(path(), {});
    EXPECT_EQ(failureOf([&] { ReferenceDatabase::open(path(), "Wrong123"); }), ErrorCode::DatabaseOpenFailed);
    EXPECT_EQ(failureOf([&] { ReferenceDatabase::open(path(), ""); }), ErrorCode::DatabaseOpenFailed);

    QFile garbage(path());
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Bytes that no key can decrypt look just like a file opened with the wrong password, so the
    // expected code is the open failure and not damage.
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    EXPECT_EQ(failureOf([&] { ReferenceDatabase::open(path(), kTestPassword); }), ErrorCode::DatabaseOpenFailed);
}

// What the file itself shows is told apart from a wrong password: a file cut
// short (no whole number of pages, or fewer pages than the first one counts)
// is damaged, and a folder is named as such.
TEST_F(ReferenceDatabaseTest, ACutShortFileIsDamagedAndAFolderIsNamed)
{
    TestDatabaseContent content;
    // Each row holds at least 75 bytes of UTF-8 text: twice 33 bytes of address and one digit, and
    // 7 of postal code. 8,000 rows make 600,000 bytes or more, well beyond the three pages,
    // 196,608 bytes, needed below.
    for (int i = 0; i < 8000; ++i)
        content.addresses.push_back({QStringLiteral("北海道札幌市中央区町域%1").arg(i), QStringLiteral("0600000"),
                                     QStringLiteral("北海道札幌市中央区町域%1").arg(i)});
    nupera::testing::writeTestDatabase(path(), content);
    QFile whole(path());
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    whole.close();
    constexpr qsizetype kPage = 65536;  // a new database's page
    // Keeps the cuts below shorter than the file, so that each really takes something away.
    ASSERT_GE(bytes.size(), 3 * kPage);
    // The first two lengths are no whole number of pages: 100 bytes short of the end, and 69,632
    // bytes, one page and a part of the next. The third is exactly two pages, 131,072 bytes, so
    // its length looks right and only the page count in the first page tells that pages are gone.
    for (const qsizetype kept : {bytes.size() - 100, kPage + 4096, 2 * kPage}) {
        SCOPED_TRACE(kept);
        const QString cut = m_dir.filePath(QStringLiteral("cut.MDB"));
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes.first(kept));
        file.close();
        // The whole load runs inside the action, so the damage may be noticed at opening or at any
        // later read. What counts is that it is reported as damage and not as a wrong password or
        // a missing table.
        EXPECT_EQ(failureOf([&] {
                      ReferenceDatabase db = ReferenceDatabase::open(cut, kTestPassword);
                      db.readTargetPrefecture();
                      db.loadVariantTable();
                      db.loadAddressIndex();
                  }),
                  ErrorCode::DatabaseDamaged);
    }

    const QString folder = m_dir.filePath(QStringLiteral("folder.MDB"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // failureOf() gives back only the code, but a folder shares its code with a missing file. The
    // description has to be read here, as it alone tells the two apart.
    try {
        ReferenceDatabase::open(folder, kTestPassword);
        ADD_FAILURE() << "a folder opened";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), ErrorCode::DatabaseNotFound);
        EXPECT_TRUE(error.description().contains(QStringLiteral("フォルダです"))) << error.what();
    }
}

TEST_F(ReferenceDatabaseTest, ConnectionChecksItsKeyItsBindsAndItsStatements)
{
    // A mistyped path opened for writing must not become a new database.
    EXPECT_EQ(failureOf([&] { DatabaseConnection::open(path(), kTestPassword, OpenMode::ReadWrite); }),
              ErrorCode::DatabaseOpenFailed);
    // The error alone is not enough: SQLite can create a file while opening, so the test also
    // looks for one left behind.
    EXPECT_FALSE(QFile::exists(path()));

    nupera::testing::writeTestDatabase(path(), {});
    EXPECT_EQ(failureOf([&] { DatabaseConnection::open(path(), "Wrong123", OpenMode::ReadWrite); }),
              ErrorCode::DatabaseOpenFailed);
    DatabaseConnection db = DatabaseConnection::open(path(), kTestPassword, OpenMode::ReadWrite);
    {
        // The statement has the parameters 1 and 2. SQLite counts them from 1, so both 3 and 0 are
        // out of range, and the wrapper must turn the refused bind into an error instead of
        // running with a NULL in its place.
        Statement insert(db, QStringLiteral("INSERT INTO 異体 (異体字, 標準字) VALUES (?1, ?2)"));
        EXPECT_EQ(failureOf([&] { insert.bindText(3, QStringLiteral("x")); }), ErrorCode::DatabaseDamaged);
        EXPECT_EQ(failureOf([&] { insert.bindInteger(0, 1); }), ErrorCode::DatabaseDamaged);
        EXPECT_EQ(failureOf([&] { db.execute(QStringLiteral("INSERT INTO 無い表 VALUES (1)")); }),
                  ErrorCode::DatabaseDamaged);
        // The table is looked up when the statement is prepared, so the constructor itself throws
        // and no step() is needed.
        EXPECT_EQ(failureOf([&] { Statement(db, QStringLiteral("SELECT * FROM 無い表")); }),
                  ErrorCode::DatabaseDamaged);
        // A statement still open keeps the file from closing cleanly.
        EXPECT_EQ(failureOf([&] { db.close(); }), ErrorCode::DatabaseDamaged);
    }
    // The insert statement ended with the block above, so the same connection can now be closed:
    // the failed attempt must have left it in a state that allows a second one.
    db.close();
    // A closed connection must refuse a new statement with an error of its own.
    EXPECT_EQ(failureOf([&] { Statement(db, QStringLiteral("SELECT 1")); }), ErrorCode::DatabaseOpenFailed);
}

TEST_F(ReferenceDatabaseTest, MissingTablesAndFields)
{
    // Three kinds of gap have separate codes: a table that is absent, a table without a needed
    // column (標準字 or 合併F here), and a 対象都道府県 that exists but has no row.
    const struct {
        const char* sql;
        std::function<void(ReferenceDatabase&)> read;
        ErrorCode expected;
    } cases[] = {
        {"DROP TABLE 対象都道府県", [](ReferenceDatabase& db) { db.readTargetPrefecture(); },
         ErrorCode::DatabaseTableMissing},
        {"DELETE FROM 対象都道府県", [](ReferenceDatabase& db) { db.readTargetPrefecture(); },
         ErrorCode::TargetPrefectureMissing},
        {"DROP TABLE 異体", [](ReferenceDatabase& db) { db.loadVariantTable(); }, ErrorCode::DatabaseTableMissing},
        {"DROP TABLE 異体; CREATE TABLE 異体 (異体字 TEXT)", [](ReferenceDatabase& db) { db.loadVariantTable(); },
         ErrorCode::DatabaseFieldMissing},
        {"DROP TABLE 大合併", [](ReferenceDatabase& db) { db.loadAddressIndex(); }, ErrorCode::DatabaseTableMissing},
        {"DROP TABLE 大合併; CREATE TABLE 大合併 (住所 TEXT, 郵便番号 TEXT, 郵政住所 TEXT)",
         [](ReferenceDatabase& db) { db.loadAddressIndex(); }, ErrorCode::DatabaseFieldMissing},
    };
    for (const auto& c : cases) {
        nupera::testing::writeTestDatabase(path(), {});
        nupera::testing::executeOnTestDatabase(path(), QString::fromUtf8(c.sql));
        // Opening stands outside failureOf(), so it has to succeed: a missing table is reported by
        // the read that needs it, not by open().
        ReferenceDatabase db = ReferenceDatabase::open(path(), kTestPassword);
        EXPECT_EQ(failureOf([&] { c.read(db); }), c.expected) << c.sql;
    }
}

TEST_F(ReferenceDatabaseTest, VariantTableKeepsTableOrder)
{
    TestDatabaseContent content;
    // The pairs are out of alphabetical order on purpose. Applied one after another as they stand,
    // Y→Z and then X→Y turn X into Y; sorted by the searched letter they would turn X into Z.
    content.variants = {{"Y", "Z"}, {"X", "Y"}, {QStringLiteral("髙"), QStringLiteral("高")}};
    ReferenceDatabase db = write(content);
    const VariantTable pairs = db.loadVariantTable();
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].search, "Y");
    EXPECT_EQ(pairs[1].search, "X");
    EXPECT_EQ(pairs[2].replacement, QStringLiteral("高"));
}

TEST_F(ReferenceDatabaseTest, VariantTableLimitsAndBadPairs)
{
    // Pair k goes from U+4E00 + k to U+6000 + k. The two ranges lie 0x1200 (4,608) apart, so up to
    // that count no search character is also a replacement and only the number of pairs is under
    // test.
    auto pairsOf = [](int count) {
        VariantTable pairs;
        for (int k = 0; k < count; ++k)
            pairs.push_back({QString(QChar(char16_t(0x4E00 + k))), QString(QChar(char16_t(0x6000 + k)))});
        return pairs;
    };
    TestDatabaseContent content;
    // The limit itself is still allowed; one pair more is refused as a whole, not cut down to the
    // limit.
    content.variants = pairsOf(kMaxVariantPairs);
    EXPECT_EQ(write(content).loadVariantTable().size(), std::size_t(kMaxVariantPairs));

    content.variants = pairsOf(kMaxVariantPairs + 1);
    EXPECT_EQ(failureOf([&] { write(content).loadVariantTable(); }), ErrorCode::VariantTableTooLarge);

    // The bad pairs are a search text of two characters, a character replaced by itself, and an
    // empty replacement. Each comes second, after a good pair, so the check must go beyond the
    // first row.
    for (const VariantPair& bad : {VariantPair{"AB", "C"}, VariantPair{"A", "A"}, VariantPair{"A", ""}}) {
        content.variants = {{"X", "Y"}, bad};
        EXPECT_EQ(failureOf([&] { write(content).loadVariantTable(); }), ErrorCode::VariantPairInvalid)
            << bad.search.toStdString();
    }
    nupera::testing::writeTestDatabase(path(), {});
    // The NULL is written with SQL, straight into the table. A missing search character counts as
    // a bad pair and is not skipped.
    nupera::testing::executeOnTestDatabase(path(), QStringLiteral("INSERT INTO 異体 VALUES (NULL, 'A')"));
    EXPECT_EQ(failureOf([&] { ReferenceDatabase::open(path(), kTestPassword).loadVariantTable(); }),
              ErrorCode::VariantPairInvalid);
}

TEST_F(ReferenceDatabaseTest, AddressIndexFindsExactKeysOnlyAndTheFirstRecordWins)
{
    TestDatabaseContent content;
    content.addresses = {
        {QStringLiteral("札幌市中央区"), "0600000", QStringLiteral("札幌市中央区"), 0},
        {QStringLiteral("甲町"), "0123456", QStringLiteral("乙町"), 1},
        {QStringLiteral("甲町"), "0999999", QStringLiteral("丙町"), 0},
    };
    ReferenceDatabase db = write(content);
    const AddressIndex index = db.loadAddressIndex();
    const AddressRecord* hit = index.find(QStringLiteral("甲町"));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->postalCode, QStringLiteral("0123456"));
    EXPECT_EQ(hit->postalAddress, QStringLiteral("乙町"));
    EXPECT_EQ(hit->mergerFlag, 1);
    // Neither a text one character shorter than a key, nor one longer, nor the mere beginning of a
    // key may be found; prefixes are the business of findLongestPrefix().
    EXPECT_FALSE(index.find(QStringLiteral("札幌市中央")));
    EXPECT_FALSE(index.find(QStringLiteral("札幌市中央区北")));
    EXPECT_FALSE(index.find(QStringLiteral("甲")));
}

// The numbers of one town written last (豊田５, 豊田５５) each have a key and an
// address of their own; the index keeps the number the key and its address
// both end with out of the record, so that the town's numbers share one.
TEST(AddressIndexRecords, ANumberBothKeyAndAddressEndWithIsKeptOutOfTheRecord)
{
    AddressIndex index;
    // ５ ends both the key and the address, so the record keeps only 東旭川町豊田. 豊田６ leaves the same
    // address with the same postal code and shares that record.
    index.addInTableOrder(u"豊田５", QStringLiteral("0788202"), QStringLiteral("東旭川町豊田５"), 0);
    index.addInTableOrder(u"豊田６", QStringLiteral("0788202"), QStringLiteral("東旭川町豊田６"), 0);
    // Without its ５５ the address is again 東旭川町豊田, but the postal code differs, so it needs a
    // record of its own. That makes 5 records for the 6 keys.
    index.addInTableOrder(u"豊田５５", QStringLiteral("0781272"), QStringLiteral("東旭川町豊田５５"), 0);
    index.addInTableOrder(u"北１西２", QStringLiteral("0600001"), QStringLiteral("北一条西２"), 0);
    index.addInTableOrder(u"甲１", QStringLiteral("0123456"), QStringLiteral("乙"), 0);
    index.addInTableOrder(u"１２", QStringLiteral("0999999"), QStringLiteral("１２"), 0);
    EXPECT_EQ(index.recordCount(), 5u);
    struct Case {
        const char16_t* text;
        qint32 length;
        qint32 keptUnits;
        const char16_t* recordAddress;
    };
    // The full address is the record's address followed by the last keptUnits units of the matched
    // text: 豊田５５ gives 東旭川町豊田 and ５５. For 北１西２ only the ２ at the very end counts, since the １
    // stands inside. For １２ the whole address is the number, so only ２ is left out and the record
    // keeps １.
    const Case cases[] = {
        {u"豊田６ビル", 3, 1, u"東旭川町豊田"},
        {u"豊田５５", 4, 2, u"東旭川町豊田"},
        {u"北１西２", 4, 1, u"北一条西"},
        {u"甲１－３", 2, 0, u"乙"},  // the address does not end with the number
        {u"１２３", 2, 1, u"１"},    // an address keeps a unit of its own
    };
    for (const Case& c : cases) {
        // The text may go on after the key: 豊田６ビル matches 豊田６, so the length is 3 and not 5.
        const std::optional<PrefixMatch> match = index.findLongestPrefix(c.text, 2);
        ASSERT_TRUE(match) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(match->length, c.length);
        EXPECT_EQ(match->keptUnits, c.keptUnits) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(match->record->postalAddress, QString::fromUtf16(c.recordAddress));
        // The snapshot carries what the record leaves out.
        const std::optional<AddressIndex> decoded = decodeAddressSnapshot(encodeAddressSnapshot(index, {1, 2}), {1, 2});
        ASSERT_TRUE(decoded);
        const std::optional<PrefixMatch> again = decoded->findLongestPrefix(c.text, 2);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->keptUnits, c.keptUnits);
        EXPECT_EQ(again->record->postalAddress, QString::fromUtf16(c.recordAddress));
    }
}

// The index must answer as the query on the table itself would, rowid order
// included, even when records were not inserted in rowid order.
TEST_F(ReferenceDatabaseTest, AddressIndexAgreesWithTheQueryOnTheTable)
{
    nupera::testing::writeTestDatabase(path(), {});
    QString inserts;
    for (int i = 0; i < 300; ++i) {
        // Rowids fall from 1000 to 103 and the keys repeat every 97 rows. 町0 is inserted at i = 0,
        // 97, 194 and 291 with rowids 1000, 709, 418 and 127, so the first in table order is the
        // last inserted, with code 1000291. An index that kept insertion order would answer
        // 1000000.
        const int rowid = 1000 - i * 3;  // falling rowids: insertion order is not table order
        const QString key = QStringLiteral("町%1").arg(i % 97);
        inserts += QStringLiteral("INSERT INTO 大合併 (rowid, 住所, 郵便番号, 郵政住所, 合併F) "
                                  "VALUES (%1, '%2', '%3', '住所%1', %4);")
                       .arg(rowid)
                       .arg(key)
                       .arg(1000000 + i)
                       .arg(i % 2);
    }
    nupera::testing::executeOnTestDatabase(path(), inserts);
    ReferenceDatabase db = ReferenceDatabase::open(path(), kTestPassword);
    const AddressIndex index = db.loadAddressIndex();

    const DatabaseConnection raw = DatabaseConnection::open(path(), kTestPassword, OpenMode::ReadOnly);
    // The keys 町0 to 町96 were inserted; 町97 to 町109 were not, so the branch for absent keys runs
    // as well.
    for (int k = 0; k < 110; ++k) {
        const QString key = QStringLiteral("町%1").arg(k);
        // Only the first row is stepped to, and it stands for the right answer among the repeats.
        // The statement lives for one turn of the loop and is finished before the connection
        // closes.
        Statement statement(raw, QStringLiteral("SELECT 郵便番号, 郵政住所, 合併F FROM 大合併 WHERE 住所 = ?1"));
        statement.bindText(1, key);
        const AddressRecord* found = index.find(key);
        if (statement.step()) {
            ASSERT_TRUE(found) << key.toStdString();
            EXPECT_EQ(found->postalCode, statement.text(0));
            EXPECT_EQ(found->postalAddress, statement.text(1));
            EXPECT_EQ(found->mergerFlag, statement.integer(2));
        } else {
            EXPECT_FALSE(found) << key.toStdString();
        }
    }
}

// The one-pass prefix search must find what trying every prefix, longest
// first, finds: also for texts and keys longer than the prefixes it hashes
// in one pass, and for a repeated key; and so must the search of several
// texts at once, whatever the batch they fall into.
TEST(AddressIndex, LongestPrefixAgreesWithTryingEveryPrefix)
{
    // The fixed seed gives the same texts on every run, so a failure can be repeated. The numbers
    // are cut down with % because the standard fixes the output of mt19937 but not that of its
    // distributions.
    std::mt19937 random(2008);
    auto randomText = [&](int length) {
        QString text;
        // Three neighbouring characters from あ on are all the alphabet there is, so short keys
        // often begin the texts and many prefixes of one text are keys.
        for (int i = 0; i < length; ++i)
            text.append(QChar(char16_t(u'あ' + random() % 3)));
        return text;
    };
    AddressIndex index;
    std::vector<QString> keys;
    for (int k = 0; k < 3000; ++k) {
        // Every tenth key has 60 to 79 units and the others 1 to 12, which puts keys on both sides
        // of the length hashed in one pass.
        const int length = k % 10 == 0 ? 60 + int(random() % 20) : 1 + int(random() % 12);
        keys.push_back(randomText(length));
        index.addInTableOrder(keys.back(), QString::number(k), QStringLiteral("住所%1").arg(k), k % 2);
    }
    index.addInTableOrder(keys[5], QStringLiteral("later"), QStringLiteral("later"), 0);
    // The first record must win over the one added later. The check would also fail if keys[5]
    // repeated one of the five keys before it, since the code would then be theirs.
    EXPECT_EQ(index.find(keys[5])->postalCode, QString::number(5));

    std::map<qsizetype, std::vector<std::pair<QString, std::optional<PrefixMatch>>>> byMinLength;
    for (int t = 0; t < 3000; ++t) {
        // Every seventh text is a key with 0 to 19 more characters. Purely random texts would
        // hardly ever begin with one of the long keys, and their path would go untested.
        const QString text = t % 7 == 0 ? keys[std::size_t(t) % keys.size()] + randomText(int(random() % 20))
                                        : randomText(1 + int(random() % 90));
        const qsizetype minLength = qsizetype(random() % 4);
        std::optional<PrefixMatch> expected;
        // This is the plain search to compare with: it starts at the whole text, shortens it by
        // one unit and stops at the first hit. With a minimum of 0 it also asks for the empty
        // prefix, which is no key here.
        for (qsizetype length = text.size(); length >= minLength && !expected; --length) {
            if (const AddressRecord* record = index.find(QStringView(text).first(length)))
                expected = PrefixMatch{record, qint32(length)};
        }
        const std::optional<PrefixMatch> found = index.findLongestPrefix(text, minLength);
        ASSERT_EQ(found.has_value(), expected.has_value()) << text.toStdString();
        if (found) {
            EXPECT_EQ(found->length, expected->length) << text.toStdString();
            // The pointers are compared, not the contents: both searches must lead to the very
            // same record in the index.
            EXPECT_EQ(found->record, expected->record);
        }
        // Texts are grouped by minimum length because the search of several texts takes one
        // minimum for all of them.
        byMinLength[minLength].emplace_back(text, found);
    }

    for (const auto& [minLength, searched] : byMinLength) {
        // The views point into the texts held by the map, so they are taken only after it is
        // complete and must not outlive it.
        std::vector<QStringView> texts;
        for (const auto& [text, found] : searched)
            texts.emplace_back(text);
        // The sizes are the whole group, a single text, and 17, an odd number that can leave a
        // batch partly filled. Each result is compared with the one found for the same text alone,
        // so it must also land in the right place.
        for (const std::size_t count : {texts.size(), std::size_t(1), std::size_t(17)}) {
            std::vector<std::optional<PrefixMatch>> matches(count);
            index.findLongestPrefixes(std::span(texts).first(count), minLength, matches);
            for (std::size_t i = 0; i < count; ++i) {
                const std::optional<PrefixMatch>& found = searched[i].second;
                ASSERT_EQ(matches[i].has_value(), found.has_value()) << texts[i].toString().toStdString();
                if (found) {
                    EXPECT_EQ(matches[i]->length, found->length) << texts[i].toString().toStdString();
                    EXPECT_EQ(matches[i]->record, found->record);
                }
            }
        }
    }
    // An empty index finds nothing, and says so for every text.
    const std::vector<QStringView> one{keys.front()};
    // The result starts out filled, so the search has to clear it; a search that returned early on
    // an empty index would leave the old match standing.
    std::optional<PrefixMatch> none = PrefixMatch{};
    AddressIndex().findLongestPrefixes(one, 0, std::span(&none, 1));
    EXPECT_FALSE(none.has_value());
}

TEST_F(ReferenceDatabaseTest, RecordWithAnEmptyResultFieldIsDamaged)
{
    // The first row has no postal code, the second no address. One such row makes the whole load
    // fail instead of being left out, and its code differs from that of a damaged file.
    for (const char* sql : {"INSERT INTO 大合併 VALUES ('甲町', '', '乙町', 1, NULL)",
                            "INSERT INTO 大合併 VALUES ('甲町', '0123456', '', 1, NULL)"}) {
        nupera::testing::writeTestDatabase(path(), {});
        nupera::testing::executeOnTestDatabase(path(), QString::fromUtf8(sql));
        EXPECT_EQ(failureOf([&] { ReferenceDatabase::open(path(), kTestPassword).loadAddressIndex(); }),
                  ErrorCode::DatabaseRecordInvalid)
            << sql;
    }
}

TEST(DatabasePassword, ReadsOnlyAWellFormedSetting)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("nupera.ini"));
    // Writes the settings file anew and gives the code of the failure, or the value-initialised
    // code when the password is read. The check on the description looks for the first three
    // characters, so even a shortened password in a message is caught.
    auto codeOf = [&](const QByteArray& contents) {
        QFile file(ini);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        file.close();
        try {
            readDatabasePassword(ini);
        } catch (const Error& error) {
            EXPECT_FALSE(error.description().contains("Ab3"));
            return error.code();
        }
        return ErrorCode{};
    };
    EXPECT_EQ(codeOf("[database]\npassword=Ab3defgh\n"), ErrorCode{});
    EXPECT_EQ(readDatabasePassword(ini), QByteArray("Ab3defgh"));
    // The four faults share one code: the key in another section, 7 characters instead of 8, a
    // character that is neither letter nor digit, and an empty file.
    EXPECT_EQ(codeOf("[other]\npassword=Ab3defgh\n"), ErrorCode::SettingsMissing);
    EXPECT_EQ(codeOf("[database]\npassword=Ab3defg\n"), ErrorCode::SettingsMissing);
    EXPECT_EQ(codeOf("[database]\npassword=Ab3defg!\n"), ErrorCode::SettingsMissing);
    EXPECT_EQ(codeOf(QByteArray()), ErrorCode::SettingsMissing);
    // The forms an INI file allows around the value, as the settings were read before.
    for (const QByteArray& contents :
         {QByteArray("; comment\r\n[database]\r\n password = Ab3defgh \r\n"),
          // As Notepad saves UTF-8: with a byte-order mark.
          QByteArray("\xEF\xBB\xBF[database]\r\npassword=Ab3defgh\r\n"),
          QByteArray("[other]\npassword=Zz9zzzzz\n[database]\nname=x\npassword=\"Ab3defgh\"")}) {
        // The forms differ in line ends, blanks around name and value, a comment, a byte-order
        // mark, and quotes with no line end after them. In the last one [other] has a password
        // too, which must not be taken in place of the one in [database].
        EXPECT_EQ(codeOf(contents), ErrorCode{}) << contents.toStdString();
        EXPECT_EQ(readDatabasePassword(ini), QByteArray("Ab3defgh"));
    }
    // A missing file gets the same code as a file without the setting.
    QFile::remove(ini);
    try {
        readDatabasePassword(ini);
        ADD_FAILURE();
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), ErrorCode::SettingsMissing);
    }
}

// A crash dump, or another process of the user, would read the password.
TEST(DatabasePassword, AProgramThatReadsItLeavesNoCoreDump)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("nupera.ini"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[database]\npassword=Ab3defgh\n");
    file.close();
    // Reading the password is what must change the process, so the two checks come after it. Both
    // settings belong to the process and not to the test.
    QByteArray password = readDatabasePassword(ini);
    rlimit core{};
    ASSERT_EQ(getrlimit(RLIMIT_CORE, &core), 0);
    // A soft limit of 0 keeps the kernel from writing a core file. The dumpable flag is separate:
    // on Linux, clearing it also keeps other processes of the same user from attaching to this one
    // or reading its memory.
    EXPECT_EQ(core.rlim_cur, 0u);
    EXPECT_EQ(prctl(PR_GET_DUMPABLE), 0);
    // The caller owns the password it was given and has to wipe it; afterwards the array must be
    // empty.
    wipeSecret(password);
    EXPECT_TRUE(password.isEmpty());
}

}  // namespace
}  // namespace nupera::refdb
