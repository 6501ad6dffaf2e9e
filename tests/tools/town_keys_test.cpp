// The keys the builder writes for the ways towns are written, on a small
// fixture of the towns that show each rule: what a key leads to, the keys that
// must not be there because they would give another place's code, and the
// written forms left to a shorter key.

#include "refdb/reference_database.h"
#include "refdb_build_runner.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>

namespace nupera::testing {
namespace {

struct Expected {
    const char* key;
    const char* postalCode;
    const char* postalAddress;
};

class TownKeys : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        run = new BuilderRun;
        run->writeSettings();
        run->writeFile("mergers.csv", "合併日,旧市区町村,新市区町村,町域の接頭,郵便番号の接頭\n");
        result = new BuildResult(run->run(fixturePath("ken_all_towns.csv"), QStringLiteral("mergers.csv"),
                                          fixturePath("variants_small.csv"), QStringLiteral("nupera.ini"),
                                          {QStringLiteral("--settled-report"), run->path("settled.txt")}));
        keys = new QHash<QString, StoredAddress>;
        if (result->exitCode != 0)
            return;  // each test fails on the exit code
        for (const StoredAddress& row : run->addresses())
            keys->insert(row.key, row);
    }
    static void TearDownTestSuite()
    {
        delete keys;
        delete result;
        delete run;
    }

    void SetUp() override { ASSERT_EQ(result->exitCode, 0) << result->standardError.toStdString(); }

    static void expectKeys(std::initializer_list<Expected> expected)
    {
        for (const Expected& e : expected) {
            const QString key = QString::fromUtf8(e.key);
            ASSERT_TRUE(keys->contains(key)) << e.key;
            EXPECT_EQ(keys->value(key).postalCode, QString::fromUtf8(e.postalCode)) << e.key;
            EXPECT_EQ(keys->value(key).postalAddress, QString::fromUtf8(e.postalAddress)) << e.key;
        }
    }
    static void expectAbsent(std::initializer_list<const char*> absent)
    {
        for (const char* key : absent)
            EXPECT_FALSE(keys->contains(QString::fromUtf8(key))) << key;
    }
    static QString report()
    {
        QFile file(run->path("settled.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    static BuilderRun* run;
    static BuildResult* result;
    static QHash<QString, StoredAddress>* keys;
};

BuilderRun* TownKeys::run = nullptr;
BuildResult* TownKeys::result = nullptr;
QHash<QString, StoredAddress>* TownKeys::keys = nullptr;

TEST_F(TownKeys, NumbersInTheOtherScriptLeadToJapanPostsTown)
{
    expectKeys({
        {"旭川市九条通二十一丁目", "0788219", "旭川市９条通２１丁目"},
        {"旭川市九条通２１丁目", "0788219", "旭川市９条通２１丁目"},
        {"旭川市九条通三丁目", "0700039", "旭川市９条通３丁目"},
        {"札幌市豊平区月寒東３条", "0620053", "札幌市豊平区月寒東三条"},
    });
}

TEST_F(TownKeys, TheTownAloneGetsTheGeneralCodeWhereItsRowsDoNotDecide)
{
    expectKeys({
        // Two 丁目 ranges of two codes.
        {"旭川市９条通", "0700000", "旭川市９条通"},
        {"旭川市九条通", "0700000", "旭川市９条通"},
        // Two sides of a road.
        {"札幌市白石区南郷通", "0030000", "札幌市白石区南郷通"},
        // Sub-areas and a (その他) of one of them only.
        {"深川市音江町", "0740000", "深川市音江町"},
        // The town's own (その他).
        {"札幌市南区常盤", "0050863", "札幌市南区常盤"},
        // A town whose only row names its parts by name: that row's code for the
        // town before its 番地; before another name, a place the data does not list.
        {"河西郡芽室町北明", "0820000", "河西郡芽室町北明"},
        {"河西郡芽室町北明５", "0820002", "河西郡芽室町北明５"},
        {"河西郡芽室町北明光勇", "0820002", "河西郡芽室町北明光勇"},
        // One whose only row names 丁目 or 番地: the other numbers have no code.
        {"札幌市南区南三十条西", "0050000", "札幌市南区南三十条西"},
        {"札幌市南区南三十条西８丁目", "0050030", "札幌市南区南三十条西８丁目"},
    });
}

TEST_F(TownKeys, TheTownAloneOfSeveralCodesRecordsThemAsCandidates)
{
    auto database = refdb::ReferenceDatabase::open(run->databasePath(), kBuildPassword);
    const refdb::ReviewTables tables = database.loadReviewTables();
    const auto candidates = [&](const char* key) { return tables.candidateCodes.value(QString::fromUtf8(key)); };
    EXPECT_EQ(candidates("札幌市白石区南郷通"), QStringList({"0030022", "0030023"}));
    EXPECT_EQ(candidates("旭川市九条通"), QStringList({"0700039", "0788219"}));
    EXPECT_EQ(candidates("深川市音江町"), QStringList({"0741161", "0741164", "0741272", "0741273", "0741275"}));
    // Decided: by the town's own (その他), by a 丁目, or by a town of one code.
    for (const char* key : {"札幌市南区常盤", "旭川市九条通三丁目", "札幌市南区南三十条西", "札幌市白石区"})
        EXPECT_FALSE(tables.candidateCodes.contains(QString::fromUtf8(key))) << key;
    EXPECT_TRUE(tables.generalCodes.contains(QStringLiteral("0030000")));
}

TEST_F(TownKeys, NotesGiveTheirPartsTheirCodes)
{
    expectKeys({
        {"札幌市白石区南郷通１丁目北", "0030023", "札幌市白石区南郷通１丁目北"},
        {"札幌市白石区南郷通二十一丁目南", "0030022", "札幌市白石区南郷通２１丁目南"},
        {"札幌市白石区南郷通北", "0030023", "札幌市白石区南郷通北"},
        {"深川市音江町１丁目", "0741273", "深川市音江町１丁目"},
        {"深川市音江町音江", "0741273", "深川市音江町音江"},
        {"深川市字音江町更進", "0741161", "深川市音江町更進"},
        {"深川市音江町国見", "0741272", "深川市音江町国見"},
        {"深川市音江町国見２４番", "0741164", "深川市音江町国見２４番"},
        {"深川市音江町国見２５－", "0741164", "深川市音江町国見２５－"},
        {"札幌市南区常盤３番", "0050865", "札幌市南区常盤３番"},
        // 番地 later in the list lie in the 丁目 named before them.
        {"余市郡仁木町大江２丁目６６２番", "0482331", "余市郡仁木町大江２丁目６６２番"},
        {"余市郡仁木町大江二丁目６５１－", "0482331", "余市郡仁木町大江２丁目６５１－"},
        // The items of a note that can be read, beside one that cannot.
        {"余市郡仁木町大江１丁目", "0482402", "余市郡仁木町大江１丁目"},
    });
    expectAbsent({
        "深川市音江町国見２６番",  // outside 23 … 25: the (その他) of 国見 decides
        "札幌市南区常盤３２番",
        "札幌市白石区南郷通１丁目",  // no side, no code
        "余市郡仁木町大江６６２番",  // it lies in 2丁目
        "余市郡仁木町大江２丁目",    // 「…」以外: the 丁目 is split between two codes
    });
}

TEST_F(TownKeys, ShorthandOnlyForAJoTheDataHas)
{
    expectKeys({
        {"札幌市豊平区月寒東３－", "0620053", "札幌市豊平区月寒東三条"},
        // A 条 whose 丁目 have two codes: each listed 丁目 its own, the 条 alone
        // the general code.
        {"札幌市豊平区美園３－１－", "0620061", "札幌市豊平区美園三条１－"},
        {"札幌市豊平区美園３－４－", "0620062", "札幌市豊平区美園三条４－"},
        {"札幌市豊平区美園３－", "0620000", "札幌市豊平区美園三条"},
    });
    expectAbsent({"札幌市豊平区月寒東３", "札幌市豊平区月寒東１－", "札幌市豊平区美園３－５－"});
}

TEST_F(TownKeys, ShortAndKanaFormsOnlyWhereTheyNameOneTown)
{
    expectKeys({
        {"釧路市豊川８", "0850053", "釧路市豊川町８"},
        {"釧路市豊川１", "0850053", "釧路市豊川町１"},
        {"小樽市住の江", "0470014", "小樽市住ノ江"},
    });
    expectAbsent({
        "釧路市豊川",    // alone it could begin a name the data does not have
        "釧路市春日８",  // 春日台 is another town
        // 桜ケ丘 and 桜が丘 are two towns: each keeps its own name only.
    });
    expectKeys({{"小樽市桜ケ丘", "0470015", "小樽市桜ケ丘"}, {"小樽市桜が丘", "0470016", "小樽市桜が丘"}});
}

TEST_F(TownKeys, ABareLastNumberIsReadOnlyWhereNoLongerNumberBeginsWithIt)
{
    expectKeys({
        // A town of 丁目 ranges only: the number alone is its 丁目.
        {"旭川市９条通３", "0700039", "旭川市９条通３"},
        {"旭川市九条通１８", "0788219", "旭川市９条通１８"},
        {"札幌市豊平区美園３条４", "0620062", "札幌市豊平区美園三条４"},
        // A 丁目 outside the ranges, and the two-digit numbers a listed 丁目
        // begins, keep the town's code.
        {"旭川市９条通２６", "0700000", "旭川市９条通２６"},
        {"旭川市９条通３０", "0700000", "旭川市９条通３０"},
        // A listed 番地 of a list within two digits, and the longer numbers
        // its numbers begin, which are the (その他).
        {"旭川市東旭川町豊田５", "0788202", "旭川市東旭川町豊田５"},
        {"旭川市東旭川町豊田５５", "0781272", "旭川市東旭川町豊田５５"},
        {"旭川市東旭川町豊田１０", "0781272", "旭川市東旭川町豊田１０"},
        {"札幌市南区常盤２", "0050865", "札幌市南区常盤２"},
        {"札幌市南区常盤３２", "0050863", "札幌市南区常盤３２"},
        // 常盤１ is left out (below), and the longer numbers it gave its
        // code to have keys of their own.
        {"札幌市南区常盤１５", "0050865", "札幌市南区常盤１５"},
    });
    expectAbsent({
        "旭川市９条通２５５",        // no 丁目 has three digits: the 番地 after it
        "旭川市東旭川町豊田５５５",  // settled by 豊田５５ already
        "札幌市白石区南郷通１",      // a road of sides, not of 丁目 ranges
        "深川市音江町１",            // beside its 丁目, 音江町 has sub-areas: a number there is a 番地
        "深川市音江町国見２４",      // a 番地 of a sub-area: closed by 番 or its dash only
        // 常盤１－ names two places and is left to the town: so is 常盤１
        // inside it, or 常盤１－５ would be read as 番地 1.
        "札幌市南区常盤１",
        "札幌市南区常盤２５",  // 常盤２ gives its code already
    });
}

TEST_F(TownKeys, AListOfLongNumbersIsKeyedOnlyWhereTheCodeChanges)
{
    // 茂喜登牛（１２〜６３４番地） 0893737, 茂喜登牛（７５９〜２７８６番地） 0893875, and
    // no (その他): the other numbers get the municipality's code, 0893700.
    expectKeys({
        {"足寄郡足寄町茂喜登牛１２", "0893737", "足寄郡足寄町茂喜登牛１２"},
        {"足寄郡足寄町茂喜登牛２０", "0893737", "足寄郡足寄町茂喜登牛２０"},
        {"足寄郡足寄町茂喜登牛６３５", "0893700", "足寄郡足寄町茂喜登牛６３５"},
        {"足寄郡足寄町茂喜登牛７５９", "0893875", "足寄郡足寄町茂喜登牛７５９"},
        {"足寄郡足寄町茂喜登牛１０００", "0893875", "足寄郡足寄町茂喜登牛１０００"},
        {"足寄郡足寄町茂喜登牛２７８７", "0893700", "足寄郡足寄町茂喜登牛２７８７"},
        // One digit more than the longest number of the list: none of them.
        {"足寄郡足寄町茂喜登牛１２３４５", "0893700", "足寄郡足寄町茂喜登牛１２３４５"},
        {"足寄町茂喜登牛１２", "0893737", "足寄郡足寄町茂喜登牛１２"},
    });
    expectAbsent({
        "足寄郡足寄町茂喜登牛１",            // not listed, as the town alone
        "足寄郡足寄町茂喜登牛１２３",        // 茂喜登牛１２ gives it already
        "足寄郡足寄町茂喜登牛２０１",        // and 茂喜登牛２０ this one
        "足寄郡足寄町茂喜登牛１２３４５６",  // settled by its first five digits
    });
}

TEST_F(TownKeys, PartsWrittenWithAzaOrInParenthesesLeadToTheirRow)
{
    expectKeys({
        {"河東郡士幌町字士幌東５線", "0801210", "河東郡士幌町士幌東５線"},
        {"士幌町大字士幌東２条", "0801209", "河東郡士幌町士幌東２条"},
        {"河東郡士幌町士幌東（５線）", "0801210", "河東郡士幌町士幌東５線"},
        {"深川市音江町字向陽", "0741275", "深川市音江町向陽"},
        {"深川市音江町（向陽）", "0741275", "深川市音江町向陽"},
        {"深川市音江町（更進）", "0741161", "深川市音江町更進"},
        // The rest of a sub-area, printed as the note prints it.
        {"深川市音江町（国見その他）", "0741272", "深川市音江町国見"},
    });
    // 丁目 are no rural parts: 字 stands before their town alone. 国見 is
    // decided by its 番地, whose keys are not written with 字 or parentheses.
    expectAbsent({"深川市字音江町１丁目", "深川市音江町（１丁目）", "深川市音江町字国見", "深川市音江町（国見）"});
}

TEST_F(TownKeys, LegalOazaFormsLeadToThePlaceTheirAzaNames)
{
    expectKeys({
        // 霧多布, which several towns begin with, and the town named after its
        // village (散布村), are villages; so is the municipality's own name.
        {"厚岸郡浜中町大字霧多布村字仲の浜", "0881531", "厚岸郡浜中町仲の浜"},
        {"浜中町大字霧多布村字霧多布湿原", "0881561", "厚岸郡浜中町霧多布湿原"},
        {"厚岸郡浜中町大字散布村字仲の浜", "0881531", "厚岸郡浜中町仲の浜"},
        {"厚岸郡浜中町大字散布村字北の沢", "0881360", "厚岸郡浜中町散布村北の沢"},
        {"厚岸郡浜中町大字浜中村字仲の浜", "0881531", "厚岸郡浜中町仲の浜"},
        // A 字 Japan Post does not list, in a village that shares its name with
        // a town of its own code (浜中): the municipality's general code.
        {"厚岸郡浜中町大字浜中村字", "0881500", "厚岸郡浜中町浜中村字"},
    });
    // In 霧多布村 no key is needed: nothing shorter than the municipality
    // matches. Municipalities whose towns keep no village names get none.
    expectAbsent({"厚岸郡浜中町大字霧多布村字", "深川市大字音江村字音江町"});
}

TEST_F(TownKeys, AWrittenFormOfTwoPlacesIsLeftToTheShorterKeyAndListed)
{
    // 常盤１－ is 常盤's 番地 1 and the shorthand of 常盤一条.
    expectAbsent({"札幌市南区常盤１－"});
    expectKeys({{"札幌市南区常盤１番", "0050865", "札幌市南区常盤１番"},
                {"札幌市南区常盤１条", "0050851", "札幌市南区常盤一条"}});
    const QString listed = report();
    EXPECT_TRUE(listed.contains(QStringLiteral("札幌市南区常盤１－: "))) << listed.toStdString();
    // The count per kind is printed and written.
    for (const QString& text : {result->standardOutput, listed})
        EXPECT_TRUE(text.contains(QStringLiteral("N－M（N条M丁目）の略記"))) << text.toStdString();
}

}  // namespace
}  // namespace nupera::testing
