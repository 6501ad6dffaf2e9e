// The ways Hokkaido towns are really written, converted as the run converts a
// row with the database this build shipped: the corrected text, the postal
// code and the colour a user trusts.

#include "shipped_conversion.h"

#include <gtest/gtest.h>

namespace nupera::testing {
namespace {

constexpr int kBlue = 5, kBlack = 1;

struct Case {
    const char* input;
    const char* output;
    const char* postalCode;
    int color;
};

template <size_t N>
void expectConversions(const Case (&cases)[N])
{
    for (const Case& c : cases) {
        const ConvertedAddress result = convertWithShippedDatabase(QString::fromUtf8(c.input));
        EXPECT_EQ(result.text.toStdString(), c.output) << c.input;
        EXPECT_EQ(result.postalCode.toStdString(), c.postalCode) << c.input;
        EXPECT_EQ(result.colorIndex, c.color) << c.input;
    }
}

TEST(WrittenTowns, NumbersBeforeJoSenGoAndChomeInEitherScript)
{
    const Case cases[] = {
        // Japan Post writes these in Arabic digits.
        {"旭川市九条通二十一丁目２－３", "旭川市９条通２１丁目２－３", "0788219", kBlue},
        {"旭川市九條通二十一丁目２－３", "旭川市９条通２１丁目２－３", "0788219", kBlue},
        {"旭川市九条通三丁目", "旭川市９条通３丁目", "0700039", kBlue},
        {"上川郡東神楽町七号北１番地", "上川郡東神楽町７号北１番地", "0711537", kBlue},
        {"東神楽町十七号", "上川郡東神楽町１７号", "0711547", kBlue},
        {"旭川市パルプ町一条一丁目", "旭川市パルプ町１条一丁目", "0700011", kBlue},
        {"標津郡中標津町西五条北２丁目", "標津郡中標津町西５条北２丁目", "0861125", kBlue},
        // Japan Post writes these in kanji.
        {"札幌市中央区北1条西2丁目", "札幌市中央区北一条西２丁目", "0600001", kBlue},
        {"札幌市中央区北一条西２０丁目", "札幌市中央区北一条西２０丁目", "0640821", kBlack},
        {"上川郡東川町西十二号北", "上川郡東川町西１２号北", "0711412", kBlue},
    };
    expectConversions(cases);
}

TEST(WrittenTowns, NotesDecideTheCodeOfTheirPart)
{
    const Case cases[] = {
        {"札幌市白石区南郷通１丁目北１－１", "札幌市白石区南郷通１丁目北１－１", "0030023", kBlack},
        {"札幌市白石区南郷通１丁目南１－１", "札幌市白石区南郷通１丁目南１－１", "0030022", kBlack},
        {"札幌市白石区本通十六丁目北", "札幌市白石区本通１６丁目北", "0030027", kBlue},
        {"札幌市白石区本郷通２丁目南", "札幌市白石区本郷通２丁目南", "0030024", kBlack},
        {"札幌市白石区平和通３丁目北", "札幌市白石区平和通３丁目北", "0030029", kBlack},
        // Without its side the road's code is not known.
        {"札幌市白石区南郷通１丁目", "札幌市白石区南郷通１丁目", "0030000", kBlack},
        // A list with a range and a sub-area.
        {"深川市音江町１丁目", "深川市音江町１丁目", "0741273", kBlack},
        {"深川市音江町音江１２３", "深川市音江町音江１２３", "0741273", kBlack},
        {"深川市音江町更進５", "深川市音江町更進５", "0741161", kBlack},
        {"深川市音江町国見５０番地", "深川市音江町国見５０番地", "0741164", kBlack},
        {"深川市音江町国見１２", "深川市音江町国見１２", "0741272", kBlack},
        // 番地 lists: the listed 番地 has its own code, the others the (その他) one.
        {"札幌市南区真駒内１７番地", "札幌市南区真駒内１７番地", "0050008", kBlack},
        {"札幌市南区真駒内１７－３", "札幌市南区真駒内１７－３", "0050008", kBlack},
        {"札幌市南区真駒内１７１番地", "札幌市南区真駒内１７１番地", "0050861", kBlack},
        {"野付郡別海町矢臼別４０－１番地", "野付郡別海町矢臼別４０－１番地", "0882577", kBlack},
    };
    expectConversions(cases);
}

TEST(WrittenTowns, SapporosShorthandOnlyWhereThatJoExists)
{
    const Case cases[] = {
        {"札幌市豊平区月寒東３－１８－１－７２", "札幌市豊平区月寒東三条１８－１－７２", "0620053", kBlue},
        {"札幌市豊平区月寒東5-1-2", "札幌市豊平区月寒東五条１－２", "0620055", kBlue},
        {"旭川市パルプ町２－３", "旭川市パルプ町２条３", "0700012", kBlue},
        // 月寒東 has no 三十条: only the municipality is known.
        {"札幌市豊平区月寒東３０－１８－１", "札幌市豊平区月寒東３０－１８－１", "0620000", kBlack},
    };
    expectConversions(cases);
}

TEST(WrittenTowns, TownsWithoutTheirMachiAndKanaSpellings)
{
    const Case cases[] = {
        {"釧路市豊川８－１９", "釧路市豊川町８－１９", "0850053", kBlue},
        {"小樽市住の江", "小樽市住ノ江", "0470014", kBlue},
        {"小樽市住の江２丁目", "小樽市住ノ江２丁目", "0470014", kBlue},
        {"岩見沢市鳩ヶ丘", "岩見沢市鳩が丘", "0680828", kBlue},
        {"岩見沢市鳩ケ丘１丁目", "岩見沢市鳩が丘１丁目", "0680828", kBlue},
        {"江別市緑が丘", "江別市緑ケ丘", "0690823", kBlue},
        {"旭川市緑ヶ丘1条2丁目", "旭川市緑が丘１条２丁目", "0788301", kBlue},
    };
    expectConversions(cases);
}

TEST(WrittenTowns, NumbersOutsideTheRangesGetOnlyTheGeneralCode)
{
    const Case cases[] = {
        {"札幌市中央区南一条西２９丁目", "札幌市中央区南一条西２９丁目", "0600000", kBlack},
        {"札幌市中央区北三条西３１丁目", "札幌市中央区北三条西３１丁目", "0600000", kBlack},
        {"札幌市中央区北三条西", "札幌市中央区北三条西", "0600000", kBlack},
        {"札幌市中央区北３条西３１－２", "札幌市中央区北三条西３１－２", "0600000", kBlue},
        // 3 is not read in 31, nor 三 in 三十一.
        {"札幌市中央区北３条西３－２", "札幌市中央区北三条西３－２", "0600003", kBlue},
        {"札幌市中央区北三条西三十一丁目", "札幌市中央区北三条西三十一丁目", "0600000", kBlack},
        {"札幌市中央区北一条西２５－３", "札幌市中央区北一条西２５－３", "0640821", kBlack},
    };
    expectConversions(cases);
}

}  // namespace
}  // namespace nupera::testing
