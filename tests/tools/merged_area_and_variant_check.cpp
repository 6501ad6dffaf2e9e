// Old and today's addresses as people write them, converted with the database
// this build shipped: the areas of merged municipalities whose town names
// carry the old name, the 函館市 towns that lay in either 戸井町 or 恵山町, and
// variant kanji.

#include "shipped_conversion.h"

#include <gtest/gtest.h>

namespace nupera::testing {
namespace {

constexpr int kGreen = 10, kBlue = 5, kBlack = 1;

struct Case {
    const char* address;
    const char* corrected;
    const char* postalCode;
    int colorIndex;
};

void expectConversions(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        const ConvertedAddress result = convertWithShippedDatabase(QString::fromUtf8(c.address));
        EXPECT_EQ(result.text.toStdString(), c.corrected) << c.address;
        EXPECT_EQ(result.postalCode.toStdString(), c.postalCode) << c.address;
        EXPECT_EQ(result.colorIndex, c.colorIndex) << c.address;
    }
}

TEST(MergedAreas, KeepTheOldNameTheirTownsCarryToday)
{
    expectConversions({
        // A place Japan Post does not list: the area's (その他) code.
        {"網走郡東藻琴村清浦１番地", "網走郡大空町東藻琴清浦１番地", "0993244", kGreen},
        {"東藻琴村１２３番地", "網走郡大空町東藻琴１２３番地", "0993244", kGreen},
        // Listed towns keep their own code.
        {"網走郡東藻琴村末広１", "網走郡大空町東藻琴末広１", "0993232", kGreen},
        {"網走郡女満別町字湖南", "網走郡大空町女満別湖南", "0992361", kGreen},
        // An area without a (その他) row: the new municipality's general code.
        {"爾志郡熊石町泉岱町１番地", "二海郡八雲町熊石泉岱町１番地", "0493100", kGreen},
        {"女満別町", "網走郡大空町女満別", "0992300", kGreen},
        {"広尾郡忠類村１０", "中川郡幕別町忠類１０", "0890600", kGreen},
        // Only some towns carry the old name; the merger list gives the area by its codes.
        {"紋別郡上湧別町字屯田市街地３１８", "紋別郡湧別町上湧別屯田市街地３１８", "0996501", kGreen},
        {"沙流郡門別町本町１", "沙流郡日高町門別本町１", "0592121", kGreen},
        {"紋別郡上湧別町５", "紋別郡湧別町５", "0996400", kGreen},
        // Today's address of the same place is no merger.
        {"網走郡大空町東藻琴末広１", "網走郡大空町東藻琴末広１", "0993232", kBlack},
    });
}

TEST(MergedAreas, HakodateTownsOfEitherOldMunicipality)
{
    expectConversions({
        {"亀田郡戸井町字日浦１２", "函館市日浦町１２", "0410401", kGreen},
        {"亀田郡恵山町字日浦１２", "函館市日浦町１２", "0410401", kGreen},
        {"恵山町女那川町３", "函館市女那川町３", "0410406", kGreen},
        {"戸井町字吉畑", "函館市吉畑町", "0410408", kGreen},
        // The blocks that only one of them held stay its own.
        {"亀田郡戸井町字小安", "函館市小安町", "0410251", kGreen},
        {"亀田郡恵山町字小安", "函館市字小安", "0400000", kGreen},
    });
}

TEST(VariantKanji, OldAndVariantFormsFindJapanPostsPlace)
{
    expectConversions({
        {"桧山郡江差町中歌町", "檜山郡江差町中歌町", "0430034", kBlue},
        // Japan Post writes 桧 here: the pair keeps it working.
        {"檜山郡江差町桧岱", "檜山郡江差町桧岱", "0430035", kBlack},
        {"檜山郡江差町檜岱", "檜山郡江差町桧岱", "0430035", kBlue},
        {"瀬棚郡北桧山町徳島", "久遠郡せたな町北檜山区徳島", "0494512", kGreen},
        {"久遠郡せたな町北桧山区北檜山１９３", "久遠郡せたな町北檜山区北檜山１９３", "0494501", kBlue},
        {"常呂郡留辺蕊町温根湯温泉", "北見市留辺蘂町温根湯温泉", "0910170", kGreen},
        {"石狩郡當別町末広", "石狩郡当別町末広", "0610224", kBlue},
        {"岩内郡岩内町高臺", "岩内郡岩内町高台", "0450013", kBlue},
        {"千歳市長都驛前", "千歳市長都駅前", "0660031", kBlue},
        {"紋別郡遠軽町舊白滝", "紋別郡遠軽町旧白滝", "0990102", kBlue},
        {"勇払郡安平町遠淺", "勇払郡安平町遠浅", "0591433", kBlue},
        {"函館市淺野町", "函館市浅野町", "0400076", kBlue},
    });
}

}  // namespace
}  // namespace nupera::testing
