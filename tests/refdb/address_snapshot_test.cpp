// The address index's snapshot: what a run reads instead of the records of
// 大合併 must give the index the records give, must never answer for a table
// it was not made from, and is outside input, refused whole when damaged.

#include "base/error.h"
#include "refdb/address_snapshot.h"
#include "refdb/address_snapshot_table.h"
#include "refdb/address_table_loader.h"
#include "refdb/database_connection.h"
#include "refdb/reference_database.h"
#include "sample_address_index.h"
#include "test_database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

namespace nupera::refdb {
namespace {

using nupera::testing::kTestPassword;
using nupera::testing::sampleAddressIndex;
using nupera::testing::TestAddress;
using nupera::testing::TestDatabaseContent;

constexpr SnapshotStamp kStamp{7, 42};

// keyEnds holds running ends, not lengths: keys "甲町甲" with ends {2, 3} give "甲町" from 0 to 2 and
// "甲" from 2 to 3. An empty key has the same end as the key before it and comes out as an empty
// string.
std::vector<QString> keysOf(const AddressIndexParts& parts)
{
    std::vector<QString> keys;
    quint32 start = 0;
    for (const quint32 end : parts.keyEnds) {
        keys.push_back(parts.keys.sliced(start, end - start));
        start = end;
    }
    return keys;
}

// An action that throws nothing gives the value-initialised code, which the callers compare with
// the code they expect. Only Error is caught; another exception escapes and fails the test.
ErrorCode failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& error) {
        return error.code();
    }
    return ErrorCode{};
}

TEST(AddressSnapshot, GivesBackTheIndexItWasMadeFrom)
{
    // The empty index has no keys, so for it the inner loop does nothing and the comparison of the
    // parts is the whole check.
    for (const AddressIndex& index : {sampleAddressIndex(), AddressIndex()}) {
        const std::optional<AddressIndex> decoded = decodeAddressSnapshot(encodeAddressSnapshot(index, kStamp), kStamp);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->parts(), index.parts());
        // The records are compared by value: the two indexes hold records of their own, so the
        // pointers find() returns differ.
        for (const QString& key : keysOf(index.parts())) {
            ASSERT_TRUE(decoded->find(key)) << key.toStdString();
            EXPECT_EQ(*decoded->find(key), *index.find(key)) << key.toStdString();
        }
    }
    const std::optional<AddressIndex> decoded =
        decodeAddressSnapshot(encodeAddressSnapshot(sampleAddressIndex(), kStamp), kStamp);
    // The search must take 虻田郡虻田町, the first 6 units, and leave 字高砂町 unmatched. The flag shows
    // that the whole record came through, not its texts alone.
    const std::optional<PrefixMatch> match = decoded->findLongestPrefix(u"虻田郡虻田町字高砂町", 2);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->length, 6);
    EXPECT_EQ(match->record->postalAddress, QStringLiteral("虻田郡洞爺湖町"));
    EXPECT_EQ(match->record->mergerFlag, 1);
}

// The records' texts share one buffer: each must still end where a QString
// ends, and a text changed by whoever holds it, even after the index is gone,
// must change no other.
TEST(AddressSnapshot, ItsTextsBehaveAsTextsOfTheirOwn)
{
    const AddressIndex original = sampleAddressIndex();
    std::vector<AddressRecord> kept;
    {
        const std::optional<AddressIndex> decoded =
            decodeAddressSnapshot(encodeAddressSnapshot(original, kStamp), kStamp);
        ASSERT_TRUE(decoded);
        // Copies of the records outlive the decoded index, which is destroyed at the end of this
        // block. Their texts must keep the shared buffer alive.
        kept = decoded->parts().records;
        for (const AddressRecord& record : kept) {
            for (const QString& text : {record.postalCode, record.postalAddress})
                EXPECT_EQ(text.utf16()[text.size()], u'\0') << text.toStdString();
        }
        // This is a copy of a text the index still holds, so changing it has to detach it first.
        // The comparison with the original's parts below shows whether the index was touched.
        QString changed = decoded->find(u"虻田郡虻田町")->postalAddress;
        changed.append(QStringLiteral("字")).prepend(QStringLiteral("北海道"));
        EXPECT_EQ(changed, QStringLiteral("北海道虻田郡洞爺湖町字"));
        EXPECT_EQ(decoded->parts(), original.parts());
    }
    // Now the only holders of the buffer: each changed in place, one after another.
    for (AddressRecord& record : kept) {
        // A text that grew in place would write over its neighbours in the buffer: the append over
        // what follows it, the prepend over what precedes it. The comparison waits until all
        // records are changed, so that damage done by a later change to an earlier text is seen
        // too.
        record.postalAddress.append(QStringLiteral("〒"));
        record.postalCode.prepend(QStringLiteral("〒"));
    }
    const std::vector<AddressRecord>& before = original.parts().records;
    ASSERT_EQ(kept.size(), before.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].postalAddress, before[i].postalAddress + QStringLiteral("〒"));
        EXPECT_EQ(kept[i].postalCode, QStringLiteral("〒") + before[i].postalCode);
    }
}

TEST(AddressSnapshot, OneOfAnotherTableOrLayoutIsPassedOver)
{
    const QByteArray bytes = encodeAddressSnapshot(sampleAddressIndex(), kStamp);
    // One number of the stamp is changed at a time, 8 with 42 and then 7 with 43, so each must be
    // compared on its own. The answer is no index, not an error: a snapshot of another table is
    // out of date, not damaged.
    EXPECT_FALSE(decodeAddressSnapshot(bytes, {kStamp.schemaVersion + 1, kStamp.largestRowid}));
    EXPECT_FALSE(decodeAddressSnapshot(bytes, {kStamp.schemaVersion, kStamp.largestRowid + 1}));
    QByteArray otherVersion = bytes;
    // The layout version is the little-endian 32-bit number at byte 8. Another version is also
    // passed over without an error, even though the stamp matches.
    qToLittleEndian<quint32>(kAddressSnapshotVersion + 1, otherVersion.data() + 8);
    EXPECT_FALSE(decodeAddressSnapshot(otherVersion, kStamp));
}

TEST(AddressSnapshot, DamagedBytesAreRefused)
{
    const QByteArray good = encodeAddressSnapshot(sampleAddressIndex(), kStamp);
    // Writes one 32-bit header field into a fresh copy, so each case below differs from the good
    // bytes in that field alone.
    const auto withCount = [&good](int offset, quint32 value) {
        QByteArray bytes = good;
        qToLittleEndian<quint32>(value, bytes.data() + offset);
        return bytes;
    };
    const auto countAt = [&good](int offset) { return qFromLittleEndian<quint32>(good.constData() + offset); };
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The header's counts lie at byte 12 (keys), 32 (records), 36 (texts), 40 (key code units) and
    // 44 (text code units). A record names two texts, its code and its address, so 3 records allow
    // at most 6 and a count of 7 is refused. Four more key units are 8 bytes, a whole alignment
    // step: 10 units fill 24 bytes and 14 fill 32, so the tables behind them move yet stay
    // aligned. 0xFFFFFFFF is there for sizes that would overflow when multiplied.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"cut inside the header", good.first(20)},
        {"cut after the header", good.first(48)},
        {"cut before its last byte", good.first(good.size() - 1)},
        {"a byte too many", good + '\0'},
        {"no magic", QByteArray(good).replace(0, 4, "XXXX")},
        {"a key more than it holds", withCount(12, countAt(12) + 1)},
        {"keys beyond any limit", withCount(12, 0xFFFFFFFF)},
        {"no records for its keys", withCount(32, 0)},
        {"more texts than its records could name", withCount(36, 2 * countAt(32) + 1)},
        {"four key code units more: the tables after them move", withCount(40, countAt(40) + 4)},
        {"a key code unit less", withCount(40, countAt(40) - 1)},
        {"key code units beyond any limit", withCount(40, 0xFFFFFFFF)},
        {"a text code unit less", withCount(44, countAt(44) - 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failureOf([&] { decodeAddressSnapshot(c.bytes, kStamp); }), ErrorCode::DatabaseDamaged) << c.what;
}

// The lookup tables are used where they lie: whatever they say is checked
// before a lookup relies on it.
TEST(AddressSnapshot, DamagedTablesAreRefused)
{
    const QByteArray good = encodeAddressSnapshot(sampleAddressIndex(), kStamp);
    const auto countAt = [&good](int offset) { return qFromLittleEndian<quint32>(good.constData() + offset); };
    // The key units start at byte 64, two bytes each, padded to a multiple of 8. With 11 units
    // that is 22 bytes, padded to 24, so the entries begin at 88.
    const qsizetype entries = 64 + (2 * qsizetype(countAt(40)) + 7) / 8 * 8;
    // An entry takes 16 bytes for each key, so with entries at 88 and 5 keys the slots begin at
    // 168. This arithmetic repeats the encoder's layout and has to change with it.
    const qsizetype slots = entries + 16 * qsizetype(countAt(12));
    const qsizetype slotCount = countAt(48);
    // A slot holds 0 when it is free, otherwise the number of its key counted from 1. The scan has
    // no bound of its own and relies on the sample index having at least one key.
    qsizetype usedSlot = slots;
    while (qFromLittleEndian<quint32>(good.constData() + usedSlot) == 0)
        usedSlot += 4;
    const auto with = [&good](qsizetype offset, quint32 value) {
        QByteArray bytes = good;
        qToLittleEndian<quint32>(value, bytes.data() + offset);
        return bytes;
    };
    // The value 1 names the first key and is valid in any one slot. Only the lack of a free slot,
    // where a probe for an absent key would stop, makes this table bad.
    QByteArray everySlotUsed = good;
    for (qsizetype slot = 0; slot < slotCount; ++slot)
        qToLittleEndian<quint32>(1, everySlotUsed.data() + slots + 4 * slot);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The numbers sit just past what is allowed. Records count from 0, so the record count itself
    // is one too many; slots count keys from 1, so the key count plus 1 is. The beginning
    // 0xFFFFFFF0 would wrap in a 32-bit sum: with 16 added it becomes 0 and seems in range. The
    // word at byte 12 of an entry also carries the units left out, in its top byte, so 0xFF000000
    // claims 255 of them for record 0.
    const Case cases[] = {
        {"a key's own units past the units", with(entries + 4, countAt(40))},
        {"a key's beginning past the units", with(entries, 0xFFFFFFF0)},
        {"a key's record past the records", with(entries + 12, countAt(32))},
        {"a key leaving out more than it holds", with(entries + 12, 0xFF000000)},
        {"a slot naming a key past the keys", with(usedSlot, countAt(12) + 1)},
        {"every slot used: a probe would never end", everySlotUsed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failureOf([&] { decodeAddressSnapshot(c.bytes, kStamp); }), ErrorCode::DatabaseDamaged) << c.what;
}

// Whatever byte is changed or wherever the bytes end, the snapshot is read
// or refused as damaged: no read past the end, no other failure.
TEST(AddressSnapshot, NoChangedByteLeadsOutsideTheBytes)
{
    const QByteArray good = encodeAddressSnapshot(sampleAddressIndex(), kStamp);
    // Any return counts as read, also one without an index, as when the changed byte belongs to
    // the stamp. An Error with another code gives false, and any other exception escapes and fails
    // the test.
    const auto readOrRefused = [](const QByteArray& bytes) {
        try {
            decodeAddressSnapshot(bytes, kStamp);
            return true;
        } catch (const Error& error) {
            return error.code() == ErrorCode::DatabaseDamaged;
        }
    };
    // Each length from 0 to one byte short is tried, then each byte with four masks: the lowest
    // bit, all but the highest, the highest, and all bits. A zero byte thus becomes 0x01, 0x7F,
    // 0x80 and 0xFF, which makes a count slightly or hugely wrong. The work grows with the square
    // of the size, so the sample has to stay small.
    for (qsizetype at = 0; at < good.size(); ++at) {
        EXPECT_TRUE(readOrRefused(good.first(at))) << "cut at " << at;
        for (const char flip : {char(0x01), char(0x7F), char(0x80), char(0xFF)}) {
            QByteArray bytes = good;
            bytes[at] = char(bytes[at] ^ flip);
            EXPECT_TRUE(readOrRefused(bytes)) << "byte " << at << " ^ " << int(quint8(flip));
        }
    }
}

// Parts of these keys, each naming the one record.
AddressIndexParts partsOfKeys(const std::vector<QString>& keys)
{
    // keyEnds, keyRecords and keptUnits run in parallel, one element per key. The keys "甲町", "甲"
    // and "" give the units "甲町甲", the ends {2, 3, 3} and three zeros in each of the other two.
    AddressIndexParts parts;
    for (const QString& key : keys) {
        parts.keys += key;
        parts.keyEnds.push_back(quint32(parts.keys.size()));
        parts.keyRecords.push_back(0);
        parts.keptUnits.push_back(0);
    }
    parts.records = {{QStringLiteral("0600000"), QStringLiteral("札幌市中央区"), 0}};
    return parts;
}

// Found while fuzzing: many copies of one key took minutes to build into the
// slots (every copy falls into the same run of them), so parts that repeat a
// key, wherever its copies stand, give no index. A snapshot's slots are used
// as they lie, never built.
TEST(AddressSnapshot, PartsThatRepeatAKeyGiveNoIndex)
{
    struct Case {
        const char* what;
        std::vector<QString> keys;
    };
    // The copies stand side by side, apart, with no units at all, and with 70 units each.
    // Comparing neighbours alone would miss the second and third case.
    const Case cases[] = {
        {"one key twice", {QStringLiteral("甲町"), QStringLiteral("甲町")}},
        {"a key again after others",
         {QStringLiteral("甲町"), QStringLiteral("乙町"), QStringLiteral("甲"), QStringLiteral("甲町")}},
        {"the empty key twice", {QString(), QStringLiteral("甲町"), QString()}},
        {"a long key twice", {QString(70, QChar(u'長')), QString(70, QChar(u'長'))}},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(AddressIndex::fromParts(partsOfKeys(c.keys))) << c.what;
    // A key that begins another key is no repeat, and neither is a single empty key: these three
    // must give an index, and one that its snapshot gives back.
    const std::optional<AddressIndex> distinct =
        AddressIndex::fromParts(partsOfKeys({QStringLiteral("甲町"), QStringLiteral("甲"), QString()}));
    ASSERT_TRUE(distinct);
    EXPECT_TRUE(decodeAddressSnapshot(encodeAddressSnapshot(*distinct, kStamp), kStamp));
}

TEST(AddressSnapshot, AKeyLeavingOutMoreThanItHoldsIsRefused)
{
    AddressIndexParts parts;
    parts.keys = QStringLiteral("豊田５");
    parts.keyEnds = {3};
    parts.keyRecords = {0};
    parts.records = {{QStringLiteral("0788202"), QStringLiteral("東旭川町豊田"), 0}};
    // The key 豊田５ has 3 units. Leaving out all 3 is still allowed, 4 is the first number refused,
    // and 255 is the largest the field can hold.
    for (const quint8 kept : {quint8(3), quint8(4), quint8(255)}) {
        parts.keptUnits = {kept};
        EXPECT_EQ(AddressIndex::fromParts(parts).has_value(), kept <= 3) << int(kept);
    }
}

// The snapshot fuzzer starts from these: a seed of another layout would be
// passed over, and the fuzzer would never reach the body.
TEST(AddressSnapshot, TheFuzzerSeedsAreSnapshotsOfThisLayout)
{
    const QDir seeds(QStringLiteral(NUPERA_SNAPSHOT_SEEDS_DIR));
    const QStringList names = seeds.entryList({QStringLiteral("*.snapshot")}, QDir::Files);
    // Without this check an empty or mistaken folder would let the loop below pass without testing
    // a single seed.
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        QFile file(seeds.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        // The stamp takes bytes 16 to 31, so a seed needs 32 bytes before it can be read.
        ASSERT_GE(bytes.size(), 32) << name.toStdString();
        // Each seed is decoded against the stamp it carries itself. The stamp therefore always
        // matches, and a seed without an index is one of another layout version.
        const SnapshotStamp own{qFromLittleEndian<qint64>(bytes.constData() + 16),
                                qFromLittleEndian<qint64>(bytes.constData() + 24)};
        EXPECT_TRUE(decodeAddressSnapshot(bytes, own))
            << name.toStdString() << ": write it anew with snapshot_seed_writer (tests/fuzz)";
    }
}

// Reads one database file in three ways: snapshot() takes only the stored snapshot, tableRead()
// only the records, and loaded() goes through ReferenceDatabase, which chooses between them.
// loaded() does not tell which it took, so the tests look at snapshot() as well.
class AddressSnapshotTable : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("ref.MDB")); }

    static TestDatabaseContent content()
    {
        TestDatabaseContent content;
        // 甲町 stands here twice, and the first row, with 乙町, must win. 丁町 and 札幌市中央区 are two keys
        // with the same result.
        content.addresses = {
            {QStringLiteral("札幌市中央区"), "0600000", QStringLiteral("札幌市中央区"), 0},
            {QStringLiteral("甲町"), "0123456", QStringLiteral("乙町"), 1},
            {QStringLiteral("甲町"), "0999999", QStringLiteral("丙町"), 0},
            {QStringLiteral("丁町"), "0600000", QStringLiteral("札幌市中央区"), 0},
        };
        return content;
    }

    // Gives no index when the database holds no snapshot or one that no longer fits the table; a
    // damaged one throws.
    std::optional<AddressIndex> snapshot() const
    {
        const DatabaseConnection connection = DatabaseConnection::open(path(), kTestPassword, OpenMode::ReadOnly);
        return readAddressSnapshot(connection, largestAddressRowid(connection));
    }

    AddressIndexParts tableRead() const
    {
        const DatabaseConnection connection = DatabaseConnection::open(path(), kTestPassword, OpenMode::ReadOnly);
        return readAddressTable(connection, largestAddressRowid(connection)).parts();
    }

    AddressIndexParts loaded() const
    {
        return ReferenceDatabase::open(path(), kTestPassword).loadAddressIndex().parts();
    }

    // How the file was keyed, as the connection that opened it says.
    static qint64 pragmaOf(const QString& path, const char* pragma)
    {
        const DatabaseConnection connection = DatabaseConnection::open(path, kTestPassword, OpenMode::ReadOnly);
        Statement query(connection, QStringLiteral("PRAGMA ") + QString::fromLatin1(pragma));
        return query.step() ? query.integer(0) : 0;
    }

private:
    QTemporaryDir m_dir;
};

TEST_F(AddressSnapshotTable, TheSnapshotAndTheRecordsGiveTheSameIndex)
{
    nupera::testing::writeTestDatabase(path(), content());
    const std::optional<AddressIndex> stored = snapshot();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->parts(), tableRead());
    EXPECT_EQ(stored->find(u"甲町")->postalAddress, QStringLiteral("乙町"));

    // The same rows are written again without a snapshot. Loading must then fall back to the
    // records and give the same parts, so a missing snapshot is no error.
    TestDatabaseContent withoutSnapshot = content();
    withoutSnapshot.addressSnapshot = false;
    nupera::testing::writeTestDatabase(path(), withoutSnapshot);
    EXPECT_FALSE(snapshot());
    EXPECT_EQ(loaded(), stored->parts());
}

// Any change to 大合併, or to the tables around it, leaves the snapshot
// unread: the run reads the records as they now are.
TEST_F(AddressSnapshotTable, AChangedDatabaseIsReadFromItsRecords)
{
    // The INSERT and the DELETE of the last row move the largest rowid, but the UPDATE leaves it
    // as it was, so that number alone cannot reveal each change. CREATE TABLE does not touch the
    // addresses at all, and dropping 大合併_索引 takes away the snapshot's own table.
    const char* changes[] = {
        "INSERT INTO 大合併 VALUES ('戊町', '0111111', '戊町', 0, NULL)",
        "UPDATE 大合併 SET 郵便番号 = '0222222' WHERE 住所 = '甲町'",
        "DELETE FROM 大合併 WHERE 住所 = '丁町'",
        "CREATE TABLE 他 (x)",
        "DROP TABLE 大合併_索引",
    };
    // The database is written anew for each change, so every statement is tested alone and not on
    // top of the ones before it.
    for (const char* change : changes) {
        nupera::testing::writeTestDatabase(path(), content());
        nupera::testing::executeOnTestDatabase(path(), QString::fromUtf8(change));
        EXPECT_FALSE(snapshot()) << change;
        EXPECT_EQ(loaded(), tableRead()) << change;
    }
}

TEST_F(AddressSnapshotTable, ADamagedSnapshotIsADamagedDatabase)
{
    // These are a blob one byte short, a blob of 64 zero bytes and so without the magic, an empty
    // blob, and a second row beside a good one. Unlike a missing or outdated snapshot, none of
    // them may fall back to the records.
    const char* damages[] = {
        "UPDATE 大合併_索引 SET 内容 = substr(内容, 1, length(内容) - 1)",
        "UPDATE 大合併_索引 SET 内容 = zeroblob(64)",
        "UPDATE 大合併_索引 SET 内容 = X''",
        "INSERT INTO 大合併_索引 VALUES (99, X'00')",
    };
    for (const char* damage : damages) {
        nupera::testing::writeTestDatabase(path(), content());
        nupera::testing::executeOnTestDatabase(path(), QString::fromUtf8(damage));
        EXPECT_EQ(failureOf([&] { ReferenceDatabase::open(path(), kTestPassword).loadAddressIndex(); }),
                  ErrorCode::DatabaseDamaged)
            << damage;
    }
}

// Databases are written with pages of 64 KiB and keys derived in 1,000
// rounds; ones written before, with pages of 1 KiB or 16 KiB and 4,000 rounds
// or the engine's own, still open and read the same.
TEST_F(AddressSnapshotTable, DatabasesKeyedTheOlderWaysStillOpen)
{
    nupera::testing::writeTestDatabase(path(), content());
    EXPECT_EQ(pragmaOf(path(), "cipher_page_size"), 65536);
    EXPECT_EQ(pragmaOf(path(), "kdf_iter"), 1000);
    const struct {
        int pageSize, kdfRounds;
    } older[] = {{1024, 64000}, {16384, 64000}, {16384, 4000}};
    for (const auto& keying : older) {
        SCOPED_TRACE(keying.pageSize);
        SCOPED_TRACE(keying.kdfRounds);
        const QString file = path() + QStringLiteral(".older") + QString::number(keying.pageSize) +
                             QStringLiteral("-") + QString::number(keying.kdfRounds);
        QFile(file).open(QIODevice::WriteOnly);  // an empty file is a new database
        // The rounds and the page size are set after ATTACH gives the key and before the export
        // first writes to the file, because SQLCipher derives the key and lays out the pages at
        // first use. The first arg() fills %1 and %2 together; the next two fill %3 with the
        // rounds and %4 with the page size.
        nupera::testing::executeOnTestDatabase(
            path(), QStringLiteral("ATTACH DATABASE '%1' AS older KEY '%2'; PRAGMA older.kdf_iter = %3; "
                                   "PRAGMA older.cipher_page_size = %4; SELECT sqlcipher_export('older'); "
                                   "DETACH DATABASE older;")
                        .arg(file, QString::fromLatin1(kTestPassword))
                        .arg(keying.kdfRounds)
                        .arg(keying.pageSize));
        // The path is opened without any word on how the file was keyed, so these two values show
        // that opening found the settings by itself.
        EXPECT_EQ(pragmaOf(file, "cipher_page_size"), keying.pageSize);
        EXPECT_EQ(pragmaOf(file, "kdf_iter"), keying.kdfRounds);
        EXPECT_EQ(ReferenceDatabase::open(file, kTestPassword).loadAddressIndex().parts(), loaded());
        // A wrong password must remain an open failure for the older keyings too, and not pass for
        // damage.
        EXPECT_EQ(failureOf([&] { ReferenceDatabase::open(file, "Wrong123"); }), ErrorCode::DatabaseOpenFailed);
    }
}

}  // namespace
}  // namespace nupera::refdb
