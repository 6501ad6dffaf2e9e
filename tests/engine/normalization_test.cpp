/*
 * Checks how a cell's text becomes the two strings an address is looked up with: the rest source,
 * cleaned and widened, and the key, which has variant characters replaced as well. The first tests
 * feed whole cells to normalizeAddress(), with and without a variant table, and check when a
 * corrected address would lose text. The later ones take the steps singly: replacement by table,
 * where the order of pairs decides the result, the refusal of invalid pairs, and the removal of
 * blanks.
 */
#include "base/error.h"
#include "engine/normalization.h"
#include "engine/variant_map.h"

#include <gtest/gtest.h>

namespace nupera {
namespace {

QString u(const char16_t* text) { return QString::fromUtf16(text); }

struct NormalizationCase {
    const char* name;
    QString cellText;
    QString expectedRestSource;
};

class NormalizationWithoutVariants : public ::testing::TestWithParam<NormalizationCase> {};

// With an empty variant table nothing separates the key from the rest source, so one expected text
// serves for both.
TEST_P(NormalizationWithoutVariants, GivesRestSourceAndEqualKey)
{
    const NormalizationCase& c = GetParam();
    const NormalizedAddress result = normalizeAddress(c.cellText, VariantTable{});
    EXPECT_EQ(result.restSource, c.expectedRestSource) << c.name;
    EXPECT_EQ(result.key, c.expectedRestSource) << c.name;
}

// 3 + 1197 = 1200 characters. The prefecture goes first and the remaining 1197 are then cut to
// 1000; cutting first would leave only 997.
const QString k1200 = QStringLiteral("北海道") + QString(1197, QChar(u'町'));

INSTANTIATE_TEST_SUITE_P(
    Cases, NormalizationWithoutVariants,
    ::testing::Values(
        NormalizationCase{"blanks inside the prefecture name", u(u" 北海\u3000道札幌市中央区\n北１条西２丁目"),
                          u(u"札幌市中央区北１条西２丁目")},
        NormalizationCase{"tab and carriage return", u(u"\t札幌市\r\n中央区"), u(u"札幌市中央区")},
        NormalizationCase{"half-width katakana with sound marks and ASCII", u(u"ｻｯﾎﾟﾛｼ1-2"), u(u"サッポロシ１－２")},
        NormalizationCase{"voiced marks join only where a combined letter exists", u(u"ｶﾞｳﾞﾜﾞｱﾞﾊﾟｶﾟ"),
                          u(u"ガヴヷア゛パカ゜")},
        NormalizationCase{"lone marks and half-width punctuation", u(u"ﾞ｡｢｣､･ｰ"), u(u"゛。「」、・ー")},
        NormalizationCase{"printable ASCII edges", u(u"!~A\\'"), u(u"！～Ａ＼＇")},
        NormalizationCase{"prefecture alone", u(u"北海道"), QString()},
        NormalizationCase{"two characters of the prefecture stay", u(u"北海"), u(u"北海")},
        NormalizationCase{"only the first prefecture name goes", u(u"北海道北海道札幌市"), u(u"北海道札幌市")},
        NormalizationCase{"ASCII and wide quotes go", u(u"札幌市\"中央区\"＂"), u(u"札幌市中央区")},
        NormalizationCase{"quotes around the prefecture go before it is cut", u(u"\"北海道\"札幌市"), u(u"札幌市")},
        NormalizationCase{"prefecture not at the start stays", u(u"札幌市北海道"), u(u"札幌市北海道")},
        NormalizationCase{"other characters unchanged", u(u"①ｘ£"), u(u"①ｘ£")},
        NormalizationCase{"the 1000-character cut", k1200, QString(1000, QChar(u'町'))}),
    [](const ::testing::TestParamInfo<NormalizationCase>& info) { return std::to_string(info.index); });

// Where the limit of 1000 starts depends on the prefecture. Without one it counts from the end of
// the match: 2 + 1000 characters fit, 2 + 1001 do not. With one it counts from the end of the
// prefecture and includes the match: 2 + 998 = 1000 fit, 2 + 999 = 1001 do not.
TEST(Normalization, TellsWhenTheCorrectedAddressLeavesTextOut)
{
    const struct {
        const char* name;
        QString cellText;
        qsizetype matchedLength;
        bool cut;
    } cases[] = {
        {"1000 characters after the match", u(u"甲町") + QString(1000, u'１'), 2, false},
        {"1001 characters after the match", u(u"甲町") + QString(1001, u'１'), 2, true},
        {"1000 after the prefecture", u(u"北海道甲町") + QString(998, u'１'), 2, false},
        {"1001 after the prefecture, blanks not counted", u(u"北海道 甲町") + QString(999, u'１'), 2, true},
        {"blanks make a long cell short", u(u"甲町") + QString(1200, u' ') + u(u"１"), 2, false},
    };
    for (const auto& c : cases) {
        const QString restSource = addressRestSource(c.cellText);
        EXPECT_EQ(correctedAddressCutShort(c.cellText, restSource, c.matchedLength), c.cut) << c.name;
    }
}

TEST(Normalization, ApostropheBecomesWideInTheKey)
{
    const NormalizedAddress result = normalizeAddress(u(u"O'Hara町"), VariantTable{});
    EXPECT_EQ(result.key, u(u"Ｏ＇Ｈａｒａ町"));
    EXPECT_FALSE(result.key.contains(QChar(u'\'')));
}

TEST(Normalization, VariantsChangeTheKeyButNotTheRestSource)
{
    const VariantTable table{{u(u"髙"), u(u"高")}, {u(u"﨑"), u(u"崎")}};
    const NormalizedAddress result = normalizeAddress(u(u"北海道 髙﨑町髙"), table);
    EXPECT_EQ(result.restSource, u(u"髙﨑町髙"));
    EXPECT_EQ(result.key, u(u"高崎町高"));
    // Each pair swaps one unit for one unit, so a position in the key is the same position in the
    // rest source. Pairs of unequal length would break this.
    EXPECT_EQ(result.key.size(), result.restSource.size());
}

struct ReplaceCase {
    const char* name;
    VariantTable pairs;
    QString text;
    QString expected;
};

class ReplaceByTable : public ::testing::TestWithParam<ReplaceCase> {};

// Sends each case through gfnReplaceByTable(), apply() and applyTo(), which must agree.
TEST_P(ReplaceByTable, AppliesPairsInTableOrder)
{
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(gfnReplaceByTable(c.text, c.pairs), c.expected) << c.name;
    EXPECT_EQ(VariantMap(c.pairs).apply(c.text), c.expected) << c.name;
    // Into a buffer that held a longer text, and into one another text shares.
    QString longer = QStringLiteral("0123456789");
    // The ten old characters are more than any result here, so a tail left in the buffer would
    // show.
    VariantMap(c.pairs).applyTo(c.text, longer);
    EXPECT_EQ(longer, c.expected) << c.name;
    const QString other = QString::fromLatin1("AXBY");
    QString shared = other;
    // Until it is written to, shared uses the same data as other. Writing in place without
    // detaching would change other too, which the last check would notice.
    VariantMap(c.pairs).applyTo(c.text, shared);
    EXPECT_EQ(shared, c.expected) << c.name;
    EXPECT_EQ(other, QStringLiteral("AXBY")) << c.name;
}

// The expected texts follow from running the pairs one after another over the whole text. For the
// swap, AB becomes BB by the first pair and AA by the second; for the chain, ABCD goes through
// BBCD and CCCD to DDDD. With A to B before A to C, no A is left for the second pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceByTable,
    ::testing::Values(ReplaceCase{"a later pair sees an earlier result", {{"X", "Y"}, {"Y", "Z"}}, "aXYb", "aZZb"},
                      ReplaceCase{
                          "an earlier pair never sees a later result", {{"Y", "Z"}, {"X", "Y"}}, "aXYb", "aYZb"},
                      ReplaceCase{"a swap back and forth", {{"A", "B"}, {"B", "A"}}, "AB", "AA"},
                      ReplaceCase{"a chain of three", {{"A", "B"}, {"B", "C"}, {"C", "D"}}, "ABCD", "DDDD"},
                      ReplaceCase{"a repeated search text only acts once", {{"A", "B"}, {"A", "C"}}, "AA", "BB"},
                      ReplaceCase{"every occurrence", {{"A", "B"}}, "AAxAA", "BBxBB"},
                      ReplaceCase{"empty table", {}, "AB", "AB"}, ReplaceCase{"empty text", {{"A", "B"}}, "", ""}),
    [](const ::testing::TestParamInfo<ReplaceCase>& info) { return std::to_string(info.index); });

TEST(ReplaceByTable, MatchesPairByPairReplacementOnAShuffledTable)
{
    // Reference: the table applied pair after pair, each until it is gone.
    VariantTable pairs;
    // 37 has no common factor with 60, so the search characters run through all 60 before
    // repeating. 200 pairs use each three or four times, which gives long chains and repeated
    // search texts.
    for (int k = 0; k < 200; ++k) {
        const char16_t from = char16_t(0x4E00 + (k * 37) % 60);
        const char16_t to = char16_t(0x4E00 + (k * 11 + 5) % 60);
        // A pair that maps a character to itself would be refused with VariantPairInvalid.
        if (from != to)
            pairs.push_back({QString(QChar(from)), QString(QChar(to))});
    }
    // Holds each of the 60 characters once, so the path of every possible start is compared.
    QString text;
    for (int i = 0; i < 60; ++i)
        text.append(QChar(char16_t(0x4E00 + i)));
    QString expected = text;
    for (const VariantPair& pair : pairs)
        expected.replace(pair.search, pair.replacement);
    EXPECT_EQ(gfnReplaceByTable(text, pairs), expected);
}

TEST(ReplaceByTable, RejectsPairsThatAreNotOneUnitToAnother)
{
    // In order: a search text of two units, an empty replacement, a pair without effect and an
    // empty search text. AB does not even occur in the text A, so the table itself has to be
    // checked, not just the pairs that match.
    for (const VariantTable& pairs :
         {VariantTable{{"AB", "C"}}, VariantTable{{"A", ""}}, VariantTable{{"A", "A"}}, VariantTable{{"", "A"}}}) {
        try {
            gfnReplaceByTable("A", pairs);
            ADD_FAILURE() << "accepted " << pairs[0].search.toStdString() << " -> "
                          << pairs[0].replacement.toStdString();
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), ErrorCode::VariantPairInvalid);
        }
    }
}

TEST(RemoveBlanks, DropsExactlyTheBlankSet)
{
    // One of each blank: space, ideographic space, tab, line feed and carriage return. A general
    // test such as QChar::isSpace() would remove more and fail the second check.
    EXPECT_EQ(gfnRemoveBlanks(u(u" a\u3000b\tc\nd\re")), u(u"abcde"));
    // No-break space and the vertical tab are not blanks here.
    EXPECT_EQ(gfnRemoveBlanks(u(u"a\u00A0b\u000Bc")), u(u"a\u00A0b\u000Bc"));
}

}  // namespace
}  // namespace nupera
