// What the builder reads out of a note in parentheses and out of a town's
// numbers: a part read wrongly would put one place's code under another's key.

#include "refdb_build/note_parts.h"
#include "refdb_build/numerals.h"
#include "refdb_build/town_forms.h"

#include <gtest/gtest.h>

namespace nupera::refdb_build {
namespace {

QString described(const NoteParts& parts)
{
    QStringList items;
    for (const Subdivision& s : parts.subdivisions)
        items.append(QString::number(s.number) + s.unit);
    for (const QString& area : parts.areas)
        items.append(u'@' + area);
    for (const Lot& lot : parts.lots)
        items.append((lot.chome ? QString::number(lot.chome) + QStringLiteral("丁目") : QString()) + lot.area +
                     lot.number + u'#');
    for (const QString& item : parts.unread)
        items.append(u'!' + item);
    return items.join(u' ');
}

TEST(NoteParts, ReadsEachItemOfAListThatCanBeReadExactly)
{
    const struct {
        const char* note;
        const char* parts;  // nullptr: no item can be read exactly; "!item": an item that cannot
    } cases[] = {
        {"１〜２丁目、音江", "1丁目 2丁目 @音江"},
        {"南", "@南"},
        {"国見その他", "@国見"},
        {"北１区", "@北１区"},
        {"１７番地", "１７#"},
        {"１〜３番地", "１# ２# ３#"},
        {"３−１番地", "３－１#"},
        {"４０の１番地、４１の２番地", "４０－１# ４１－２#"},
        // 番地 written after the last item only, or not at all where each has its 枝番.
        {"１８番地、１２７、４５３番地", "１８# １２７# ４５３#"},
        {"１６２９−１、１８９３", "１６２９－１# １８９３#"},
        {"５３６３−７〜８番地", "５３６３－７# ５３６３－８#"},
        {"国見２３〜２５番地", "国見２３# 国見２４# 国見２５#"},
        {"５丁目１番地", "5丁目１#"},
        {"２丁目６５１番地、６６２番地、３丁目１０３番地", "2丁目６５１# 2丁目６６２# 3丁目１０３#"},
        {"油駒、南東洋、３６６番地", "@油駒 @南東洋 ３６６#"},
        // Parts the note cannot tell exactly; the 、 inside 「」 splits nothing, and
        // after such an item a 番地 without its 丁目 is not placed.
        {"１丁目、２丁目「６５１、６６２番地」以外、３丁目５、２０番地",
         "1丁目 3丁目５# 3丁目２０# !２丁目「６５１、６６２番地」以外"},
        {"２丁目「６５１番地」以外、２０番地", nullptr},
        {"７８２−１３番地、５４４５〜５４４６−４番地", "７８２－１３# !５４４５〜５４４６−４番地"},
        {"西４〜８線４９〜７８番地", nullptr},
        {"３", nullptr},
        {"丁目", nullptr},
        {"区", nullptr},
        {"１〜２丁目、区", "1丁目 2丁目 !区"},
    };
    for (const auto& c : cases) {
        const auto parts = readNoteParts(QString::fromUtf8(c.note));
        if (c.parts == nullptr) {
            EXPECT_FALSE(parts.has_value()) << c.note << ": " << described(*parts).toStdString();
            continue;
        }
        ASSERT_TRUE(parts.has_value()) << c.note;
        EXPECT_EQ(described(*parts), QString::fromUtf8(c.parts)) << c.note;
    }
}

TEST(Numerals, ArabicNumbersBeforeAUnitBecomeKanji)
{
    const struct {
        const char* town;
        const char* expected;
    } cases[] = {
        {"９条通", "九条通"},
        {"西５条北", "西五条北"},
        {"７号", "七号"},
        {"西１２号北", "西十二号北"},
        {"パルプ町１条", "パルプ町一条"},
        {"東１０５線", "東百五線"},
        // No unit after the number: a 番地 or part of a name.
        {"第１", "第１"},
        {"浦臼第３", "浦臼第３"},
        {"０条", "０条"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withKanjiNumerals(QString::fromUtf8(c.town)), QString::fromUtf8(c.expected)) << c.town;
}

TEST(TownForms, SwapsKanaPairsAndShortensOnlyAnUnambiguousMachi)
{
    EXPECT_EQ(kanaSpellings(QStringLiteral("鳩が丘")), QStringList{QStringLiteral("鳩ケ丘")});
    EXPECT_EQ(kanaSpellings(QStringLiteral("住ノ江")), QStringList{QStringLiteral("住の江")});
    EXPECT_EQ(kanaSpellings(QStringLiteral("あいの里一条")), QStringList{QStringLiteral("あいノ里一条")});
    // Each pair throughout, one pair at a time.
    EXPECT_EQ(kanaSpellings(QStringLiteral("緑ケ丘の森")),
              QStringList({QStringLiteral("緑が丘の森"), QStringLiteral("緑ケ丘ノ森")}));
    EXPECT_TRUE(kanaSpellings(QStringLiteral("豊川町")).isEmpty());

    auto shortForm = [](const char* base, const QStringList& towns) {
        for (const BaseForm& form : baseForms(QString::fromUtf8(base), towns)) {
            if (form.beforeNumbersOnly)
                return form.text;
        }
        return QString();
    };
    EXPECT_EQ(shortForm("豊川町", {QStringLiteral("豊川町"), QStringLiteral("春日台")}), QStringLiteral("豊川"));
    EXPECT_EQ(shortForm("春日町", {QStringLiteral("春日町"), QStringLiteral("春日台")}), QString());
    EXPECT_EQ(shortForm("本町", {QStringLiteral("本町")}), QString());  // 本 alone names nothing
}

}  // namespace
}  // namespace nupera::refdb_build
