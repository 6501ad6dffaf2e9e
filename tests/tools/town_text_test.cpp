// How the builder reads town texts and numbers: the part where a misreading
// would put a wrong name or a wrong code under a key.

#include "refdb_build/numerals.h"
#include "refdb_build/town_name.h"

#include <gtest/gtest.h>

namespace nupera::refdb_build {
namespace {

// A kanji numeral is rewritten only when a unit such as 条, 線, 号, 区 or 丁目 follows it directly, and
// each numeral in a text is judged by itself: 西一線北三号 changes in two places. The value is worked
// out, not copied sign by sign: 百五号 is 100 + 5, so １０５号.
TEST(Numerals, KanjiNumeralsBeforeAUnitBecomeWideDigits)
{
    const struct {
        const char* town;
        const char* expected;
    } cases[] = {
        {"北一条西", "北１条西"},
        {"東十二線", "東１２線"},
        {"南二十条西", "南２０条西"},
        {"北二十九条西", "北２９条西"},
        {"百五号", "１０５号"},
        {"西一線北三号", "西１線北３号"},
        {"端野町一区", "端野町１区"},
        {"一丁目", "１丁目"},
        // No unit after the numeral, or a numeral that is part of a name.
        {"十勝", "十勝"},
        {"千代田", "千代田"},
        {"八千代", "八千代"},
        {"三ツ石", "三ツ石"},
        {"北八条東", "北８条東"},
        // Not a well-formed numeral: left as Japan Post wrote it.
        {"二二条", "二二条"},
        {"十十線", "十十線"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withArabicNumerals(QString::fromUtf8(c.town)), QString::fromUtf8(c.expected)) << c.town;
}

// 条 goes only when a wide-digit number stands between two directions. 北一条西 stays whole because its
// number is still in kanji; it would have to pass through withArabicNumerals first, as 北１条西, to
// become 北１西.
TEST(Numerals, LeavesOutTheGridsJoBetweenDirectionAndNumber)
{
    const struct {
        const char* town;
        const char* expected;
    } cases[] = {
        {"北１条西", "北１西"},
        {"西２０条南", "西２０南"},
        {"大通東１条北", "大通東１北"},
        // No direction before the number, or none after 条: a name, not the grid.
        {"八軒１条西", "八軒１条西"},
        {"１条東", "１条東"},
        {"北１条", "北１条"},
        {"北一条西", "北一条西"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withoutJo(QString::fromUtf8(c.town)), QString::fromUtf8(c.expected)) << c.town;
}

// One table serves both directions, so its kanji must be the exact form kanjiNumeral writes: a
// leading 1 is not spelled out before 十, 百 or 千, which makes 1200 千二百 and not 一千二百.
TEST(Numerals, WritesAndReadsNumbersBothWays)
{
    const struct {
        int number;
        const char* kanji;
    } cases[] = {{1, "一"},      {10, "十"},  {11, "十一"},  {20, "二十"},
                 {28, "二十八"}, {100, "百"}, {105, "百五"}, {1200, "千二百"}};
    for (const auto& c : cases) {
        EXPECT_EQ(kanjiNumeral(c.number), QString::fromUtf8(c.kanji));
        EXPECT_EQ(parseNumber(QString::fromUtf8(c.kanji)), c.number) << c.kanji;
        EXPECT_EQ(parseNumber(wideDigits(c.number)), c.number);
        EXPECT_EQ(parseNumber(QString::number(c.number)), c.number);
    }
    // Refusal is nullopt, not 0. 一二 strings digits together without 十, 十千 puts a smaller unit
    // before a larger one, ２Ａ has a rest after its digit, and seven digits are refused although
    // each is a digit.
    for (const char* text : {"", "〇", "一二", "十千", "２Ａ", "1234567"})
        EXPECT_EQ(parseNumber(QString::fromUtf8(text)), std::nullopt) << text;
}

// Keeps the order of the subdivisions but drops their units, so that one vector comparison covers
// count, order and values; units need a check of their own.
std::vector<int> numbers(const TownName& name)
{
    std::vector<int> result;
    for (const Subdivision& s : name.subdivisions)
        result.push_back(s.number);
    return result;
}

// A note counts as Subdivided when all its items are read with one unit. Mixed units (１条〜３丁目) or a
// falling range (５〜３丁目) make it Other, yet the base before the bracket is still returned, even
// where the bracket is never closed.
TEST(TownNames, ReadsNotesOnlyWhereTheyCanBeReadExactly)
{
    const struct {
        const char* town;
        TownKind kind;
        const char* base;
        NoteKind note;
        // Ranges are expanded with both ends included: ２０〜２８ gives nine numbers.
        std::vector<int> subdivisions;
        const char* unit;
    } cases[] = {
        {"以下に掲載がない場合", TownKind::MunicipalityItself, "", NoteKind::None, {}, ""},
        {"美唄市の次に番地がくる場合", TownKind::MunicipalityItself, "", NoteKind::None, {}, ""},
        {"利島村一円", TownKind::MunicipalityItself, "", NoteKind::None, {}, ""},
        {"北一条西（２０〜２８丁目）",
         TownKind::Town,
         "北一条西",
         NoteKind::Subdivided,
         {20, 21, 22, 23, 24, 25, 26, 27, 28},
         "丁目"},
        // Japan Post's Shift_JIS file decodes its wave dash as U+FF5E.
        {"銭函（４～５丁目）", TownKind::Town, "銭函", NoteKind::Subdivided, {4, 5}, "丁目"},
        {"南三十条西（８丁目）", TownKind::Town, "南三十条西", NoteKind::Subdivided, {8}, "丁目"},
        {"豊平（１条〜３条）", TownKind::Town, "豊平", NoteKind::Subdivided, {1, 2, 3}, "条"},
        {"日高（１区）", TownKind::Town, "日高", NoteKind::Subdivided, {1}, "区"},
        {"大江（１丁目、３丁目）", TownKind::Town, "大江", NoteKind::Subdivided, {1, 3}, "丁目"},
        {"大通西（その他）", TownKind::Town, "大通西", NoteKind::Rest, {}, ""},
        {"北五条西（次のビルを除く）", TownKind::Town, "北五条西", NoteKind::None, {}, ""},
        {"常盤（１〜１３１番地）", TownKind::Town, "常盤", NoteKind::Other, {}, ""},
        {"南郷通（南）", TownKind::Town, "南郷通", NoteKind::Other, {}, ""},
        {"豊平（１条〜３丁目）", TownKind::Town, "豊平", NoteKind::Other, {}, ""},
        {"豊平（５〜３丁目）", TownKind::Town, "豊平", NoteKind::Other, {}, ""},
        // The items that can be read still name their parts.
        {"大江（１丁目、２丁目「６５１、６６２番地」以外）", TownKind::Town, "大江", NoteKind::Other, {1}, "丁目"},
        {"協和（８８−２、２７１", TownKind::Town, "協和", NoteKind::Other, {}, ""},
        {"北五条西ＪＲタワー（地階・階層不明）", TownKind::BuildingFloor, "", NoteKind::None, {}, ""},
        {"北五条西ＪＲタワー（１２階）", TownKind::BuildingFloor, "", NoteKind::None, {}, ""},
        {"緑ケ丘", TownKind::Town, "緑ケ丘", NoteKind::None, {}, ""},
    };
    for (const auto& c : cases) {
        const TownName name = parseTownName(QString::fromUtf8(c.town), QStringLiteral("利島村"));
        EXPECT_EQ(name.kind, c.kind) << c.town;
        // For the other kinds the base, note and list in the table are not compared, so their
        // values there prove nothing.
        if (c.kind != TownKind::Town)
            continue;
        EXPECT_EQ(name.base, QString::fromUtf8(c.base)) << c.town;
        EXPECT_EQ(name.note, c.note) << c.town;
        EXPECT_EQ(numbers(name), c.subdivisions) << c.town;
        // With no subdivisions this loop checks nothing, which is why such rows can leave the unit
        // empty.
        for (const Subdivision& s : name.subdivisions)
            EXPECT_EQ(s.unit, QString::fromUtf8(c.unit)) << c.town;
    }
}

}  // namespace
}  // namespace nupera::refdb_build
