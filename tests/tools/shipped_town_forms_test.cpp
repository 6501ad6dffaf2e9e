// The ways Hokkaido towns are really written, converted row by row with the
// database this build shipped: the corrected text, the postal code and the
// colour a user trusts.

#include "../engine/fake_sheet.h"
#include "engine/row_conversion.h"
#include "refdb/database_password.h"
#include "refdb/reference_database.h"

#include <gtest/gtest.h>

#include <memory>

namespace nupera {
namespace {

const QString kBinDir = QStringLiteral(NUPERA_BIN_DIR);

// In the cases below, blue goes with a text that differs from its input and black with one that
// comes back as written. The colour says nothing about the code: 北３条西３１－２ is blue for its 三条
// although it gets only 060-0000.
constexpr int kBlue = 5, kBlack = 1;

struct Case {
    const char* input;
    const char* output;
    const char* postalCode;
    int colour;
};

// Loads the variant map and address index once for the suite, since every test only reads them.
// Both are held by pointer so that they are built in SetUpTestSuite and freed in
// TearDownTestSuite, not during static initialisation.
class ShippedTownForms : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const QByteArray password = refdb::readDatabasePassword(kBinDir + QStringLiteral("/nupera.ini"));
        auto database = refdb::ReferenceDatabase::open(kBinDir + QStringLiteral("/2008 ヌペラ北海道.MDB"), password);
        variants = new VariantMap(database.loadVariantTable());
        addresses = new refdb::AddressIndex(database.loadAddressIndex());
        // The tables are used long after this point, so they must not depend on the open database.
        database.close();
    }
    static void TearDownTestSuite()
    {
        delete addresses;
        delete variants;
    }

    // Takes the array by reference so that its length is deduced, and a case can be added without
    // keeping a count. All cases of one call share a sheet and a converter, each on its own row.
    template <size_t N>
    static void expectConverted(const Case (&cases)[N])
    {
        変換設定 settings;
        settings.addressColumn = "1";
        settings.writeToOtherColumn = true;
        settings.outputColumn = "2";
        settings.writePostalCode = true;
        settings.postalColumn = "3";
        settings.withoutPrefecture = true;
        // Makes the expected codes read 064-0821 and not 0640821.
        settings.withHyphen = true;
        testing::FakeSheet sheet;
        testing::RecordingPreview preview(4);
        RowConverter rows(settings, sheet, *variants, *addresses, preview);
        int row = 0;
        for (const Case& c : cases) {
            // The row is raised before it is used, so the first case lies in row 1, and the same
            // number then serves the conversion and the three checks. Column 1 holds the input, 2
            // the text and 3 the code, as set above.
            sheet.putText(++row, 1, QString::fromUtf8(c.input));
            rows.行変換(row);
            EXPECT_EQ(sheet.cell(row, 2).text, QString::fromUtf8(c.output))
                << c.input << " → " << sheet.cell(row, 2).text.toStdString();
            EXPECT_EQ(sheet.cell(row, 3).text, QString::fromUtf8(c.postalCode)) << c.input;
            EXPECT_EQ(sheet.cell(row, 2).colorIndex, c.colour) << c.input;
        }
    }

    static VariantMap* variants;
    static refdb::AddressIndex* addresses;
};

VariantMap* ShippedTownForms::variants = nullptr;
refdb::AddressIndex* ShippedTownForms::addresses = nullptr;

// Only the part that belongs to the town's name takes the other script. 九条通二十一丁目２－３ becomes
// ９条通２１丁目２－３, but in パルプ町一条一丁目 the 条 changes and 一丁目 stays as written.
TEST_F(ShippedTownForms, NumbersBeforeJoSenGoAndChomeInEitherScript)
{
    const Case cases[] = {
        // Japan Post writes these in Arabic digits.
        {"旭川市九条通二十一丁目２－３", "旭川市９条通２１丁目２－３", "078-8219", kBlue},
        {"旭川市九條通二十一丁目２－３", "旭川市９条通２１丁目２－３", "078-8219", kBlue},
        {"旭川市九条通三丁目", "旭川市９条通３丁目", "070-0039", kBlue},
        {"上川郡東神楽町七号北１番地", "上川郡東神楽町７号北１番地", "071-1537", kBlue},
        {"東神楽町十七号", "上川郡東神楽町１７号", "071-1547", kBlue},
        {"旭川市パルプ町一条一丁目", "旭川市パルプ町１条一丁目", "070-0011", kBlue},
        {"標津郡中標津町西五条北２丁目", "標津郡中標津町西５条北２丁目", "086-1125", kBlue},
        // Japan Post writes these in kanji.
        {"札幌市中央区北1条西2丁目", "札幌市中央区北一条西２丁目", "060-0001", kBlue},
        {"札幌市中央区北一条西２０丁目", "札幌市中央区北一条西２０丁目", "064-0821", kBlack},
        {"上川郡東川町西十二号北", "上川郡東川町西１２号北", "071-1412", kBlue},
    };
    expectConverted(cases);
}

// One town can have several codes, and what follows its name picks one. 南郷通１丁目 gives 003-0023 with
// 北, 003-0022 with 南 and the general 003-0000 with neither. The pair １７番地 and １７１番地 makes sure
// that 17 is not matched as the beginning of 171.
TEST_F(ShippedTownForms, NotesDecideTheCodeOfTheirPart)
{
    const Case cases[] = {
        {"札幌市白石区南郷通１丁目北１－１", "札幌市白石区南郷通１丁目北１－１", "003-0023", kBlack},
        {"札幌市白石区南郷通１丁目南１－１", "札幌市白石区南郷通１丁目南１－１", "003-0022", kBlack},
        {"札幌市白石区本通十六丁目北", "札幌市白石区本通１６丁目北", "003-0027", kBlue},
        {"札幌市白石区本郷通２丁目南", "札幌市白石区本郷通２丁目南", "003-0024", kBlack},
        {"札幌市白石区平和通３丁目北", "札幌市白石区平和通３丁目北", "003-0029", kBlack},
        // Without its side the road's code is not known.
        {"札幌市白石区南郷通１丁目", "札幌市白石区南郷通１丁目", "003-0000", kBlack},
        // A list with a range and a sub-area.
        {"深川市音江町１丁目", "深川市音江町１丁目", "074-1273", kBlack},
        {"深川市音江町音江１２３", "深川市音江町音江１２３", "074-1273", kBlack},
        {"深川市音江町更進５", "深川市音江町更進５", "074-1161", kBlack},
        {"深川市音江町国見５０番地", "深川市音江町国見５０番地", "074-1164", kBlack},
        {"深川市音江町国見１２", "深川市音江町国見１２", "074-1272", kBlack},
        // 番地 lists: the listed 番地 has its own code, the others the (その他) one.
        {"札幌市南区真駒内１７番地", "札幌市南区真駒内１７番地", "005-0008", kBlack},
        {"札幌市南区真駒内１７－３", "札幌市南区真駒内１７－３", "005-0008", kBlack},
        {"札幌市南区真駒内１７１番地", "札幌市南区真駒内１７１番地", "005-0861", kBlack},
        {"野付郡別海町矢臼別４０－１番地", "野付郡別海町矢臼別４０－１番地", "088-2577", kBlack},
    };
    expectConverted(cases);
}

// The first number is read as a 条 and its dash dropped: 月寒東３－１８－１－７２ becomes 月寒東三条１８－１－７２. The
// script follows the town, so パルプ町２－３ gets ２条 and not 二条.
TEST_F(ShippedTownForms, SapporosShorthandOnlyWhereThatJoExists)
{
    const Case cases[] = {
        {"札幌市豊平区月寒東３－１８－１－７２", "札幌市豊平区月寒東三条１８－１－７２", "062-0053", kBlue},
        {"札幌市豊平区月寒東5-1-2", "札幌市豊平区月寒東五条１－２", "062-0055", kBlue},
        {"旭川市パルプ町２－３", "旭川市パルプ町２条３", "070-0012", kBlue},
        // 月寒東 has no 三十条: only the municipality is known.
        {"札幌市豊平区月寒東３０－１８－１", "札幌市豊平区月寒東３０－１８－１", "062-0000", kBlack},
    };
    expectConverted(cases);
}

// The spelling of the town decides, not a fixed replacement: が is kept or put in for 鳩が丘 in 岩見沢市,
// while 江別市緑が丘 turns into 緑ケ丘. 旭川市 has 緑が丘, so the same name goes the other way there.
TEST_F(ShippedTownForms, TownsWithoutTheirMachiAndKanaSpellings)
{
    const Case cases[] = {
        {"釧路市豊川８－１９", "釧路市豊川町８－１９", "085-0053", kBlue},
        {"小樽市住の江", "小樽市住ノ江", "047-0014", kBlue},
        {"小樽市住の江２丁目", "小樽市住ノ江２丁目", "047-0014", kBlue},
        {"岩見沢市鳩ヶ丘", "岩見沢市鳩が丘", "068-0828", kBlue},
        {"岩見沢市鳩ケ丘１丁目", "岩見沢市鳩が丘１丁目", "068-0828", kBlue},
        {"江別市緑が丘", "江別市緑ケ丘", "069-0823", kBlue},
        {"旭川市緑ヶ丘1条2丁目", "旭川市緑が丘１条２丁目", "078-8301", kBlue},
    };
    expectConverted(cases);
}

// A number that no range covers must not borrow a neighbour's code. 北３条西３－２ gets 060-0003, but
// with ３１ in place of ３ only 060-0000 is left. The last case is the contrast: ２５ has a code in
// 北一条西, so it gets 064-0821.
TEST_F(ShippedTownForms, NumbersOutsideTheRangesGetOnlyTheGeneralCode)
{
    const Case cases[] = {
        {"札幌市中央区南一条西２９丁目", "札幌市中央区南一条西２９丁目", "060-0000", kBlack},
        {"札幌市中央区北三条西３１丁目", "札幌市中央区北三条西３１丁目", "060-0000", kBlack},
        {"札幌市中央区北三条西", "札幌市中央区北三条西", "060-0000", kBlack},
        {"札幌市中央区北３条西３１－２", "札幌市中央区北三条西３１－２", "060-0000", kBlue},
        // 3 is not read in 31, nor 三 in 三十一.
        {"札幌市中央区北３条西３－２", "札幌市中央区北三条西３－２", "060-0003", kBlue},
        {"札幌市中央区北三条西三十一丁目", "札幌市中央区北三条西三十一丁目", "060-0000", kBlack},
        {"札幌市中央区北一条西２５－３", "札幌市中央区北一条西２５－３", "064-0821", kBlack},
    };
    expectConverted(cases);
}

}  // namespace
}  // namespace nupera
