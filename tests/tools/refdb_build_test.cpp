// The builder on a small KEN_ALL-layout fixture and a small merger list: the
// records it writes, the order that settles a shared key, and its refusals.

#include "base/error.h"
#include "engine/normalization.h"
#include "refdb/address_snapshot_table.h"
#include "refdb/address_table_loader.h"
#include "refdb/database_connection.h"
#include "refdb/reference_database.h"
#include "refdb_build_runner.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>

#include <optional>

namespace nupera::testing {
namespace {

// One row the table must hold. The strings are UTF-8 literals, turned into QString only when
// compared.
struct Expected {
    const char* key;
    const char* postalCode;
    const char* postalAddress;
    int mergerFlag;
};

// A selection of the table, not all of it: further rows in the build do not fail the test, and the
// order here has no meaning. The numbers sit at the edges of the ranges on purpose: １９丁目 still
// gets 0600001, ２０丁目 and ２８丁目 get 0640821, and ２９, beyond the last range, falls back to the
// 0600000 of the town.
const Expected kRecords[] = {
    // The municipality alone, from its 以下に掲載がない場合 row.
    {"札幌市中央区", "0600000", "札幌市中央区", 0},
    // The town alone keeps the code of its first 丁目 range; each 丁目 its own.
    // The town alone, whose 丁目 ranges have two codes, gets the municipality's
    // general code; each 丁目 its own.
    {"札幌市中央区北一条西", "0600000", "札幌市中央区北一条西", 0},
    {"札幌市中央区北一条西１丁目", "0600001", "札幌市中央区北一条西１丁目", 0},
    {"札幌市中央区北一条西１９丁目", "0600001", "札幌市中央区北一条西１９丁目", 0},
    {"札幌市中央区北一条西２０丁目", "0640821", "札幌市中央区北一条西２０丁目", 0},
    {"札幌市中央区北一条西２８丁目", "0640821", "札幌市中央区北一条西２８丁目", 0},
    // Other ways of writing them lead to Japan Post's notation.
    {"札幌市中央区北１条西", "0600000", "札幌市中央区北一条西", 0},
    {"札幌市中央区北１条西２５丁目", "0640821", "札幌市中央区北一条西２５丁目", 0},
    {"札幌市中央区北一条西二十五丁目", "0640821", "札幌市中央区北一条西２５丁目", 0},
    {"札幌市中央区北１条西二十五丁目", "0640821", "札幌市中央区北一条西２５丁目", 0},
    // A 丁目 written without 丁目 is closed by its dash (北1条西25-3).
    {"札幌市中央区北１条西２５－", "0640821", "札幌市中央区北一条西２５－", 0},
    {"札幌市中央区北１西", "0600000", "札幌市中央区北一条西", 0},
    {"札幌市中央区北１西２５－", "0640821", "札幌市中央区北一条西２５－", 0},
    // ... and by nothing at the end of the address: the longer numbers a 丁目
    // begins keep the town's code, so that ２ is never read in ２９ or ２５.
    {"札幌市中央区北１条西２", "0600001", "札幌市中央区北一条西２", 0},
    {"札幌市中央区北１西２５", "0640821", "札幌市中央区北一条西２５", 0},
    {"札幌市中央区北一条西２９", "0600000", "札幌市中央区北一条西２９", 0},
    {"札幌市中央区北１西３０", "0600000", "札幌市中央区北一条西３０", 0},
    {"北斗市字飯生", "0490161", "北斗市飯生", 0},
    {"上川郡東川町東十二線", "0711412", "上川郡東川町東十二線", 0},
    {"上川郡東川町東１２線", "0711412", "上川郡東川町東十二線", 0},
    {"東川町東１２線", "0711412", "上川郡東川町東十二線", 0},
    // A note that restricts nothing is not part of the name.
    {"札幌市中央区北五条西", "0600005", "札幌市中央区北五条西", 0},
    // Rows split over two lines are one row; the rest of the town is (その他).
    {"千歳市協和", "0691182", "千歳市協和", 0},
    // The key is in the variant-replaced form; Japan Post's spelling is kept.
    {"上川郡東川町高砂", "0711414", "上川郡東川町髙砂", 0},
    // The district left out.
    {"洞爺湖町", "0495600", "虻田郡洞爺湖町", 0},
    {"洞爺湖町本町", "0495615", "虻田郡洞爺湖町本町", 0},
    // Old municipalities: alone, and followed by today's towns of their area.
    {"常呂郡常呂町", "0900000", "北見市常呂町", 1},
    {"常呂町", "0900000", "北見市常呂町", 1},
    {"常呂郡常呂町土佐", "0930213", "北見市常呂町土佐", 1},
    {"常呂郡常呂町字土佐", "0930213", "北見市常呂町土佐", 1},
    {"常呂町大字土佐", "0930213", "北見市常呂町土佐", 1},
    {"上磯郡上磯町", "0490100", "北斗市", 1},
    {"上磯郡上磯町飯生", "0490161", "北斗市飯生", 1},
    {"亀田郡大野町本町", "0411201", "北斗市本町", 1},
    {"有珠郡大滝村本町", "0520301", "伊達市大滝区本町", 1},
    {"大滝村", "0520000", "伊達市大滝区", 1},
    // Today's district still written with the old 字: today's place, no merger.
    {"北見市常呂町字土佐", "0930213", "北見市常呂町土佐", 0},
    {"伊達市大滝区大字本町", "0520301", "伊達市大滝区本町", 0},
    // Neither prefix nor codes: every town of the new municipality.
    {"虻田郡虻田町本町", "0495615", "虻田郡洞爺湖町本町", 1},
    // Town names the new municipality changed: 戸井町字小安 became 函館市小安町.
    {"亀田郡戸井町字小安", "0410251", "函館市小安町", 1},
    {"戸井町小安町", "0410251", "函館市小安町", 1},
    // Today's place comes before the old municipality of the same name.
    {"八雲町", "0493100", "二海郡八雲町", 0},
    {"八雲町本町", "0493107", "二海郡八雲町本町", 0},
    {"山越郡八雲町", "0493100", "二海郡八雲町", 1},
    {"山越郡八雲町本町", "0493107", "二海郡八雲町本町", 1},
};

// Keys that must not exist. Since kRecords is only a selection, a row too many would go unnoticed
// without this list. 上川郡東川町髙砂 is the counterpart of the 高砂 row above: the same spelling is right
// as a postal address and wrong as a key.
const char* const kAbsentKeys[] = {
    "札幌市中央区以下に掲載がない場合",
    "札幌市中央区北五条西ＪＲタワー",  // per-floor codes are no places
    "札幌市中央区北一条西２９丁目",
    "札幌市中央区北１条西２５５",  // no 丁目 has three digits: the 番地 after it
    "上磯郡上磯町本町",            // 041… lay in 大野町
    "亀田郡大野町飯生",            // 049… lay in 上磯町
    "千歳市３番地）",
    "上川郡東川町髙砂",  // a stored key never holds a variant
    "青森市",
    "青森市新町",
    "北斗市本町１",
    "亀田郡戸井町石崎町",  // 041026… was 函館市 before
    "亀田郡戸井町字石崎",
};

// The parameter is the file name of the postal data fixture, so each TEST_P below runs once for
// each encoding.
class FixtureBuild : public ::testing::TestWithParam<const char*> {
protected:
    // Builds in a folder of its own and returns the rows by value, because the folder is deleted
    // with the BuilderRun when this function returns.
    static std::vector<StoredAddress> build(const char* kenAll)
    {
        BuilderRun run;
        run.writeSettings();
        const BuildResult result = run.run(fixturePath(QString::fromLatin1(kenAll)), fixturePath("mergers_small.csv"),
                                           fixturePath("variants_small.csv"));
        // An ASSERT cannot be used in a function that returns a value. After a failed build the
        // test goes on to addresses(), which throws if no database was written.
        EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        return run.addresses();
    }
};

// Loads the rows into a hash by key, then checks the wanted keys, the unwanted keys and two rules
// that hold for every row.
TEST_P(FixtureBuild, WritesTheRecordsOfEveryPlaceAndItsOtherNames)
{
    const std::vector<StoredAddress> rows = build(GetParam());
    QHash<QString, StoredAddress> byKey;
    for (const StoredAddress& row : rows) {
        // Has to come before the insert, which would silently replace the earlier row of the same
        // key.
        EXPECT_FALSE(byKey.contains(row.key)) << "key stored twice: " << row.key.toStdString();
        byKey.insert(row.key, row);
    }
    for (const Expected& expected : kRecords) {
        const QString key = QString::fromUtf8(expected.key);
        // Must stop the test here: operator[] on this non-const hash would add an empty row for a
        // missing key and report a confusing difference.
        ASSERT_TRUE(byKey.contains(key)) << expected.key;
        // Compares all four fields at once through the defaulted operator== of StoredAddress.
        EXPECT_EQ(byKey[key], (StoredAddress{key, QString::fromUtf8(expected.postalCode),
                                             QString::fromUtf8(expected.postalAddress), expected.mergerFlag}))
            << expected.key;
    }
    for (const char* key : kAbsentKeys)
        EXPECT_FALSE(byKey.contains(QString::fromUtf8(key))) << key;
    for (const StoredAddress& row : rows) {
        // A key may write a part in parentheses as Japan Post prints it; the
        // notation never carries the note.
        EXPECT_FALSE(row.postalAddress.contains(u'（')) << row.key.toStdString();
        // Catches empty keys and keys of a single character, which would match at the start of far
        // too many addresses.
        EXPECT_GE(row.key.size(), 2);
    }
}

// Finds the first row with the flag 1 and requires the flag on every row from there on. Flags 0,
// 0, 1, 1 pass; 0, 1, 0 fail at the last row.
TEST_P(FixtureBuild, PutsTodaysPlacesBeforeTheMergerRecords)
{
    const std::vector<StoredAddress> rows = build(GetParam());
    const auto firstMerger = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.mergerFlag == 1; });
    // Without this check a table with no merger row would pass, since all_of is true for an empty
    // range.
    ASSERT_NE(firstMerger, rows.end());
    EXPECT_TRUE(std::all_of(firstMerger, rows.end(), [](const auto& r) { return r.mergerFlag == 1; }));
}

// Japan Post's own KEN_ALL.CSV is Shift_JIS, its utf_ken_all.csv UTF-8.
INSTANTIATE_TEST_SUITE_P(Encodings, FixtureBuild, ::testing::Values("ken_all_small.csv", "ken_all_small_sjis.csv"));

// Only the postal data differs between the two runs; mergers and variants are the same files. The
// comparison of the vectors covers the number of rows and their order as well as their content, so
// it also finds differences in rows that kRecords does not list.
TEST(RefdbBuild, BothEncodingsGiveTheSameTable)
{
    // Two objects, because both runs write out.MDB and the second would otherwise replace the
    // table of the first.
    BuilderRun utf8;
    BuilderRun sjis;
    for (BuilderRun* run : {&utf8, &sjis})
        run->writeSettings();
    ASSERT_EQ(
        utf8.run(fixturePath("ken_all_small.csv"), fixturePath("mergers_small.csv"), fixturePath("variants_small.csv"))
            .exitCode,
        0);
    ASSERT_EQ(sjis.run(fixturePath("ken_all_small_sjis.csv"), fixturePath("mergers_small.csv"),
                       fixturePath("variants_small.csv"))
                  .exitCode,
              0);
    EXPECT_EQ(utf8.addresses(), sjis.addresses());
}

// Reads the database through ReferenceDatabase, not with a query of the test's own, so that the
// builder's tables, prefecture and password are checked against the reading code.
TEST(RefdbBuild, TheProgramReadsWhatTheBuilderWrote)
{
    BuilderRun run;
    run.writeSettings();
    ASSERT_EQ(
        run.run(fixturePath("ken_all_small.csv"), fixturePath("mergers_small.csv"), fixturePath("variants_small.csv"))
            .exitCode,
        0);
    auto database = refdb::ReferenceDatabase::open(run.databasePath(), kBuildPassword);
    EXPECT_EQ(database.readTargetPrefecture(), QStringLiteral("北海道"));
    const VariantTable variants = database.loadVariantTable();
    // Stops the test before the elements 0 and 2 are read from a table that may be shorter.
    ASSERT_EQ(variants.size(), 3u);
    EXPECT_EQ(variants[0].search, QStringLiteral("條"));
    EXPECT_EQ(variants[0].replacement, QStringLiteral("条"));
    EXPECT_EQ(variants[2].search, QStringLiteral("髙"));

    // A user's variant spelling finds the place through the same normalisation.
    const refdb::AddressIndex index = database.loadAddressIndex();
    // The typed ヶ goes through normalizeAddress() with the variant table just loaded, and the
    // resulting key must be the one the builder stored. If builder and program normalised
    // differently, find() would return null.
    const refdb::AddressRecord* record =
        index.find(normalizeAddress(QStringLiteral("上川郡東川町緑ヶ丘"), variants).key);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->postalCode, QStringLiteral("0711413"));
    database.close();

    // The read belongs inside the try block with the open: the wrong password may be refused at
    // either step, and both must end in the same error code.
    try {
        refdb::ReferenceDatabase::open(run.databasePath(), "Wrong123").readTargetPrefecture();
        FAIL() << "opened with a wrong password";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), ErrorCode::DatabaseOpenFailed);
    }
}

// Japan Post's JIGYOSYO layout: the name, prefecture, municipality, town,
// street address and code of each business.
QByteArray businessRow(const char* code, const char* prefecture, const char* town, const char* street, const char* name)
{
    // Thirteen columns, the code in the eighth. The municipality is fixed, even for a row of
    // another prefecture. The values are inserted without escaping, so they must not contain a
    // quotation mark.
    return QByteArray("\"\",\"\",\"") + name + "\",\"" + prefecture + "\",\"札幌市中央区\",\"" + town + "\",\"" +
           street + "\",\"" + code + "\",\"\",\"\",0,0,0\r\n";
}

// Five businesses go in: two share a code, one writes the town with an Arabic numeral, one names a
// town missing from the postal data, and one lies in another prefecture. That leaves three codes
// and four businesses.
TEST(RefdbBuild, WritesTheBusinessCodesWithTheCodeTheirAddressGets)
{
    BuilderRun run;
    run.writeSettings();
    run.writeFile("jigyosyo.csv", businessRow("0608601", "北海道", "北一条西", "２丁目１番", "甲社") +
                                      businessRow("0608601", "北海道", "北一条西", "２丁目１番", "乙社") +
                                      businessRow("0608602", "北海道", "北１条西", "２５丁目", "丙社") +
                                      businessRow("0608603", "北海道", "字大通", "２０丁目", "丁社") +
                                      businessRow("0308601", "青森県", "新町", "１", "戊社"));
    // run() resolves only its four named files against the folder and passes the extra options on
    // as they are, hence the full path for the business file.
    const BuildResult result =
        run.run(fixturePath("ken_all_small.csv"), fixturePath("mergers_small.csv"), fixturePath("variants_small.csv"),
                QStringLiteral("nupera.ini"), {QStringLiteral("--business-codes"), run.path("jigyosyo.csv")});
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_TRUE(result.standardOutput.contains(QStringLiteral("事業所の個別番号: 3 件（4 事業所）")))
        << result.standardOutput.toStdString();

    auto database = refdb::ReferenceDatabase::open(run.databasePath(), kBuildPassword);
    const refdb::PostalCheckTables tables = database.loadPostalCheckTables();
    struct Business {
        const char* code;
        int count;
        const char* name;
        const char* townCode;  // by the address, through the other written forms too
        const char* townKey;
    };
    // How the town codes come about: ２丁目 lies in the first range of 北一条西 and gives 0600001; ２５丁目
    // lies in ２０〜２８ and gives 0640821, although the row writes 北１条西. 大通 is not listed, so the
    // general code of the municipality applies, and its key has lost the 字.
    const Business expected[] = {
        {"0608601", 2, "甲社", "0600001", "北一条西"},
        {"0608602", 1, "丙社", "0640821", "北１条西"},
        {"0608603", 1, "丁社", "0600000", "大通"},  // a town the data does not list
    };
    EXPECT_EQ(tables.businessesByCode.size(), 3);  // the other prefecture's is left out
    for (const Business& business : expected) {
        SCOPED_TRACE(business.code);
        const QList<refdb::BusinessOfCode> found = tables.businessesByCode.value(business.code);
        // Guards the front() calls below, which are undefined on an empty list.
        ASSERT_EQ(found.size(), business.count);
        // For the shared code 0608601 this also fixes the order: 甲社, the first in the file, must
        // stay in front of 乙社.
        EXPECT_EQ(found.front().name, QString::fromUtf8(business.name));
        EXPECT_EQ(found.front().townCode, QString::fromUtf8(business.townCode));
        EXPECT_EQ(found.front().townKey, QString::fromUtf8(business.townKey));
    }
    // Every code of the postal data, the municipality itself without a town.
    ASSERT_EQ(tables.townsByCode.value("0600000").size(), 1);
    // An empty town stands for the municipality as a whole.
    EXPECT_EQ(tables.townsByCode.value("0600000").front().town, QString());
    ASSERT_EQ(tables.townsByCode.value("0640821").size(), 1);
    // This table keeps the note in parentheses, unlike the postal addresses of the address table,
    // which must never contain one.
    EXPECT_EQ(tables.townsByCode.value("0640821").front().town, QStringLiteral("北一条西（２０〜２８丁目）"));

    // A record out of the layout is refused, naming it.
    run.writeFile("broken.csv", businessRow("060860", "北海道", "北一条西", "２丁目", "甲社"));
    // The code in this row has six digits. The message must give the file and the position of the
    // record, here the first.
    const BuildResult broken =
        run.run(fixturePath("ken_all_small.csv"), fixturePath("mergers_small.csv"), fixturePath("variants_small.csv"),
                QStringLiteral("nupera.ini"), {QStringLiteral("--business-codes"), run.path("broken.csv")});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_TRUE(broken.standardError.contains(QStringLiteral("broken.csv の 1 件目")))
        << broken.standardError.toStdString();
}

// The pair 嶋,島 turns 中嶋 into 中島, which is a town of its own with another code. One key would then
// stand for both 0710001 and 0710002, so the build has to stop and name both places.
TEST(RefdbBuild, RefusesAVariantTableThatMergesTwoPlaces)
{
    BuilderRun run;
    run.writeSettings();
    run.writeFile("ken_all.csv",
                  "01,\"\",\"0710001\",\"\",\"\",\"\",\"北海道\",\"上川郡東川町\",\"中島\",0,0,0,0,0,0\r\n"
                  "01,\"\",\"0710002\",\"\",\"\",\"\",\"北海道\",\"上川郡東川町\",\"中嶋\",0,0,0,0,0,0\r\n");
    run.writeFile("variants.csv", "異体字,標準字\n嶋,島\n");
    run.writeFile("mergers.csv", "合併日,旧市区町村,新市区町村,町域の接頭,郵便番号の接頭\n");
    const BuildResult result = run.run("ken_all.csv", "mergers.csv", "variants.csv");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.standardError.contains(QStringLiteral("上川郡東川町中島")));
    EXPECT_TRUE(result.standardError.contains(QStringLiteral("上川郡東川町中嶋")));
    // A refused build must not leave a database behind, not even where there was none before.
    EXPECT_FALSE(run.files().contains(QStringLiteral("out.MDB")));
}

// One set of sources and the refusal it must cause. The sources are byte arrays, not strings,
// because one case holds bytes that are valid in no supported encoding.
struct Refusal {
    const char* what;
    QByteArray kenAll;
    QByteArray mergers;
    QByteArray variants;
    const char* message;  // a part of the error text
};

// Pair i replaces U+4E00 + 2i by U+4E01 + 2i. The step of two keeps all characters distinct, so no
// pair repeats or feeds another and only their number can be the reason for a refusal. With 918
// pairs the last one is U+552A to U+552B.
QByteArray manyVariantPairs(int count)
{
    QByteArray text = "異体字,標準字\n";
    for (int i = 0; i < count; ++i)
        text += QString(QChar(0x4E00 + 2 * i)).toUtf8() + ',' + QString(QChar(0x4E01 + 2 * i)).toUtf8() + '\n';
    return text;
}

// A well-formed row of fifteen columns. The cases below break it by replacing a single value, so
// that the refusal can be traced to that value.
const QByteArray kOneTown =
    "01,\"\",\"0711412\",\"\",\"\",\"\",\"北海道\",\"上川郡東川町\",\"東十二線\",0,0,0,0,0,0\r\n";
// The heading alone, a valid list without entries. A case that appends an entry puts it on the
// second line, which is why the merger without a date is reported as 2 行目.
const QByteArray kNoMergers = "合併日,旧市区町村,新市区町村,町域の接頭,郵便番号の接頭\n";
const QByteArray kNoVariants = "異体字,標準字\n";

// Every case breaks one source and leaves the other two valid, then checks the exit code, a part
// of the message, the old database and the files in the folder.
TEST(RefdbBuild, RefusesBrokenSourcesAndKeepsTheOldDatabase)
{
    const Refusal refusals[] = {
        {"row of five columns", "01,\"\",\"0711412\",\"\",\"\"\r\n", kNoMergers, kNoVariants, "形式ではありません"},
        {"postal code of six digits", QByteArray(kOneTown).replace("0711412", "071141"), kNoMergers, kNoVariants,
         "形式ではありません"},
        {"no Hokkaido row", QByteArray(kOneTown).replace("北海道", "青森県"), kNoMergers, kNoVariants,
         "北海道の行がありません"},
        {"bytes of no encoding", "01,\"\",\"0711412\",\"\",\"\",\"\",\"\x82\",\"\xff\xfe\",\"x\",0,0,0,0,0,0\r\n",
         kNoMergers, kNoVariants, "読めない文字"},
        {"pair of two characters", kOneTown, kNoMergers, "異体字,標準字\n條條,条\n", "1 文字を別の 1 文字"},
        {"pair that changes nothing", kOneTown, kNoMergers, "異体字,標準字\n条,条\n", "1 文字を別の 1 文字"},
        {"918 pairs", kOneTown, kNoMergers, manyVariantPairs(918), "917"},
        {"merger into an unknown municipality", kOneTown, kNoMergers + "2006-03-05,常呂郡常呂町,北見市,常呂町,\n",
         kNoVariants, "合併先"},
        {"merger without a date", kOneTown, kNoMergers + ",常呂郡常呂町,上川郡東川町,,\n", kNoVariants, "2 行目"},
    };
    for (const Refusal& refusal : refusals) {
        // A new folder for each case, so that files left by one case cannot disturb the file count
        // of the next.
        BuilderRun run;
        run.writeSettings();
        // Plain text is enough as the old database, since the test only compares bytes. The
        // builder must not touch it before all sources are accepted.
        run.writeFile("out.MDB", "the previous database");
        run.writeFile("ken_all.csv", refusal.kenAll);
        run.writeFile("mergers.csv", refusal.mergers);
        run.writeFile("variants.csv", refusal.variants);
        const BuildResult result = run.run("ken_all.csv", "mergers.csv", "variants.csv");
        EXPECT_EQ(result.exitCode, 1) << refusal.what;
        EXPECT_TRUE(result.standardError.contains(QString::fromUtf8(refusal.message)))
            << refusal.what << ": " << result.standardError.toStdString();
        QFile previous(run.databasePath());
        ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
        EXPECT_EQ(previous.readAll(), QByteArray("the previous database")) << refusal.what;
        // The five are nupera.ini, out.MDB and the three sources. A sixth would be a leftover of
        // the build; files() also lists hidden ones.
        EXPECT_EQ(run.files().size(), 5) << refusal.what << ": " << run.files().join(' ').toStdString();
    }
}

// The successful counterpart of the refusals above: the old content must go, and nothing but the
// result may remain beside it.
TEST(RefdbBuild, ReplacesAnOldDatabaseAndLeavesNoTemporaryFile)
{
    BuilderRun run;
    run.writeSettings();
    run.writeFile("out.MDB", "the previous database");
    ASSERT_EQ(
        run.run(fixturePath("ken_all_small.csv"), fixturePath("mergers_small.csv"), fixturePath("variants_small.csv"))
            .exitCode,
        0);
    // addresses() opens the file as a database with the build password, which the text written
    // above could not satisfy.
    EXPECT_FALSE(run.addresses().empty());
    // The fixtures are named by absolute paths and lie outside this folder, so only the settings
    // and the result belong here. QDir sorts by name, which gives this order.
    EXPECT_EQ(run.files(), QStringList({QStringLiteral("nupera.ini"), QStringLiteral("out.MDB")}));
}

// Each case spoils the settings in one way: no file, a password too short, a character that is not
// allowed, or a valid password in the wrong section. All must end with status 1, name the settings
// file and write no database.
TEST(RefdbBuild, TakesThePasswordFromTheSettingsFileAndNeverShowsIt)
{
    const struct {
        const char* what;
        // std::nullopt means that no file is written at all.
        std::optional<QByteArray> settings;
    } cases[] = {
        {"no settings file", std::nullopt},
        {"password of seven characters", QByteArray("[database]\npassword=Sh0rt7x\n")},
        {"password with a sign", QByteArray("[database]\npassword=Ab3d-5g7\n")},
        {"no [database] section", QByteArray("[other]\npassword=Ab3dE5g7\n")},
    };
    for (const auto& c : cases) {
        BuilderRun run;
        if (c.settings)
            run.writeFile("nupera.ini", *c.settings);
        const BuildResult result = run.run(fixturePath("ken_all_small.csv"), fixturePath("mergers_small.csv"),
                                           fixturePath("variants_small.csv"));
        EXPECT_EQ(result.exitCode, 1) << c.what;
        EXPECT_TRUE(result.standardError.contains(QStringLiteral("nupera.ini"))) << c.what;
        // All three passwords are looked for in each case, which keeps the check independent of
        // the order of the cases.
        for (const char* secret : {"Sh0rt7x", "Ab3d-5g7", "Ab3dE5g7"})
            EXPECT_FALSE(result.standardError.contains(QString::fromLatin1(secret))) << c.what;
        EXPECT_FALSE(run.files().contains(QStringLiteral("out.MDB"))) << c.what;
    }
}

// Runs the program without any folder or fixture, as only the command line is under test. Status 2
// stands for a wrong command line, in contrast to the 1 of a build or re-keying that was refused.
TEST(RefdbBuild, CommandLineInTheToolsOneLayout)
{
    // With no arguments the first missing option named is --ken-all, but with --rekey it is
    // --new-settings: the two modes have their own required options.
    const struct {
        QStringList arguments;
        int exitCode;
        // Compared with startsWith(), so nothing may be printed before it, while the rest of the
        // help text can change freely.
        const char* begins;  // stdout for status 0, else stderr
    } cases[] = {
        {{}, 2, "--ken-all を指定して下さい。\n\n使い方: nupera-refdb-build "},
        {{"--bogus"}, 2, "不明なオプションです: --bogus\n\n使い方: nupera-refdb-build "},
        {{"--rekey", "a.MDB", "--settings", "a.ini"}, 2, "--new-settings を指定して下さい。\n\n"},
        {{"--output", "a.MDB", "--output", "b.MDB"}, 2, "--output が2回指定されています。\n\n"},
        {{"stray"}, 2, "余分な引数があります: stray\n\n"},
        {{"--help"}, 0, "使い方: nupera-refdb-build "},
        {{"--version"}, 0, "nupera-refdb-build 0."},
    };
    for (const auto& c : cases) {
        const BuildResult result = runBuilder(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.join(u' ').toStdString();
        const QString& shown = c.exitCode == 0 ? result.standardOutput : result.standardError;
        EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.begins))) << shown.toStdString();
        // Words from the English texts of Qt's own command line parser, which must not show
        // through.
        for (const char* english : {"Usage", "Unknown option", "Options:"})
            EXPECT_FALSE(shown.contains(QLatin1String(english))) << shown.toStdString();
    }
    EXPECT_TRUE(runBuilder({"--version"}).standardOutput.contains(QStringLiteral("\n参照データ: 20")));
}

// A package build re-keys the build's database with the package's password.
class Rekey : public ::testing::Test {
protected:
    // Each test gets a freshly built database under the build password and a new.ini with the new
    // one. If an ASSERT fails here, GoogleTest skips the body of the test.
    void SetUp() override
    {
        run.writeSettings();
        ASSERT_EQ(run.run(fixturePath("ken_all_small.csv"), fixturePath("mergers_small.csv"),
                          fixturePath("variants_small.csv"))
                      .exitCode,
                  0);
        run.writeFile("new.ini", "[database]\npassword=" + kNewPassword + "\n");
    }

    // True only if the database opens and its prefecture can be read and is the expected one. Any
    // Error counts as false, whatever its cause, so a false result is meaningful only for a
    // database known to be intact.
    static bool opensWith(const QString& path, const QByteArray& password)
    {
        try {
            return refdb::ReferenceDatabase::open(path, password).readTargetPrefecture() == QStringLiteral("北海道");
        } catch (const Error&) {
            return false;
        }
    }

    static inline const QByteArray kNewPassword = "N3wInst8";
    BuilderRun run;
};

TEST_F(Rekey, TheDatabaseOpensWithTheNewPasswordOnlyAndKeepsItsRecords)
{
    // Has to be read before rekey(), since the build password no longer opens the database
    // afterwards.
    const std::vector<StoredAddress> before = run.addresses();
    const BuildResult result = run.rekey("nupera.ini", "new.ini");
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    // Together with the next line this shows that the password was really exchanged; a re-keying
    // that did nothing would still open here.
    EXPECT_FALSE(opensWith(run.databasePath(), kBuildPassword));
    EXPECT_TRUE(opensWith(run.databasePath(), kNewPassword));
    EXPECT_EQ(run.addresses(kNewPassword), before);
    // Re-keying changes no table: the index's snapshot still serves the run.
    const refdb::DatabaseConnection rekeyed =
        refdb::DatabaseConnection::open(run.databasePath(), kNewPassword, refdb::OpenMode::ReadOnly);
    EXPECT_TRUE(refdb::readAddressSnapshot(rekeyed, refdb::largestAddressRowid(rekeyed)));
    for (const QByteArray& secret : {kBuildPassword, kNewPassword})
        EXPECT_FALSE((result.standardOutput + result.standardError).contains(QString::fromLatin1(secret)));
}

// In the first case the current password is wrong and the new one valid, in the second it is the
// other way round, so each refusal has one possible cause. The message of the second must name
// new.ini, not current.ini.
TEST_F(Rekey, RefusalsLeaveTheDatabaseWithItsPassword)
{
    const struct {
        const char* what;
        QByteArray currentSettings;
        QByteArray newSettings;
        const char* message;
    } cases[] = {
        {"current password wrong", "[database]\npassword=Wrong123\n", "[database]\npassword=N3wInst8\n",
         "今のパスワードで開けません"},
        {"new password of seven characters", "[database]\npassword=" + kBuildPassword + "\n",
         "[database]\npassword=Sh0rt7x\n", "new.ini"},
    };
    // The cases share one database. This works only because no case may change it: the second
    // needs the build password still in force after the first.
    for (const auto& c : cases) {
        run.writeFile("current.ini", c.currentSettings);
        // Replaces the new.ini that SetUp() wrote.
        run.writeFile("new.ini", c.newSettings);
        const BuildResult result = run.rekey("current.ini", "new.ini");
        EXPECT_EQ(result.exitCode, 1) << c.what;
        EXPECT_TRUE(result.standardError.contains(QString::fromUtf8(c.message)))
            << c.what << ": " << result.standardError.toStdString();
        EXPECT_TRUE(opensWith(run.databasePath(), kBuildPassword)) << c.what;
        // The list covers the passwords of both cases and the real one of the database, which a
        // message must not show either.
        for (const char* secret : {"Wrong123", "N3wInst8", "Sh0rt7x", "Bld7pw0X"})
            EXPECT_FALSE(result.standardError.contains(QString::fromLatin1(secret))) << c.what;
    }
}

// Guards against an open that creates what it does not find: a mistyped path would then leave an
// empty database behind instead of an error.
TEST_F(Rekey, AMissingDatabaseIsNotCreated)
{
    QFile::remove(run.databasePath());
    const BuildResult result = run.rekey("nupera.ini", "new.ini");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(QFile::exists(run.databasePath()));
}

}  // namespace
}  // namespace nupera::testing
