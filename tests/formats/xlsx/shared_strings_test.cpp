// The shared string items: which item a written text finds, and how the
// items a session appends are written.

#include "formats/xlsx/item_texts.h"
#include "formats/xlsx/workbook.h"
#include "package_builder.h"

#include <gtest/gtest.h>

namespace nupera::xlsx::test {
namespace {

// Exercises the table that maps a text to its shared string item, first alone and then through a
// saved workbook. Items are numbered from 0 in the order they are appended, and a number once
// given stays with its text. findPlain only looks, giving -1 when no plain item fits, while
// findOrAppendPlain adds a plain item at the end in that case. The last test sets texts in a
// workbook, checks the items in the saved XML and reads the texts back.
struct Item {
    QString text;
    bool plain;
};

TEST(XlsxItemTexts, ATextFindsTheFirstPlainItemWithExactlyItsText)
{
    // Both spellings look the same on screen, but one is a single code unit and the other two.
    // They must count as different texts, so lookup may not normalize.
    const QString composed = QStringLiteral("\u30AC");          // ガ
    const QString decomposed = QStringLiteral("\u30AB\u3099");  // カ + the combining sound mark
    ItemTexts items;
    for (const Item& item : std::vector<Item>{{QStringLiteral("帯広市"), false},   // 0: rich
                                              {QStringLiteral("帯広市"), true},    // 1
                                              {QStringLiteral("帯広市"), true},    // 2: a repeat
                                              {QStringLiteral("abc"), true},       // 3
                                              {composed, true},                    // 4
                                              {QString(), true},                   // 5
                                              {QStringLiteral("釧路市"), false}})  // 6: rich only
        items.append(item.text, item.plain);

    // Case matters, an empty text is a text like others, and a text with only a rich item counts
    // as not found.
    const struct {
        QString text;
        qsizetype expected;
    } cases[] = {
        {QStringLiteral("帯広市"), 1},
        {QStringLiteral("abc"), 3},
        {QStringLiteral("ABC"), -1},
        {composed, 4},
        {decomposed, -1},
        {QString(), 5},
        {QStringLiteral("釧路市"), -1},
        {QStringLiteral("帯広"), -1},  // a prefix is another text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(items.findPlain(c.text), c.expected);
    }

    // Seven items exist, numbers 0 to 6. The first new text gets 7 and the next 8; asking for 釧路市
    // again finds the plain item 7, so the size ends at 9.
    EXPECT_EQ(items.findOrAppendPlain(QStringLiteral("帯広市")), 1);
    EXPECT_EQ(items.findOrAppendPlain(QStringLiteral("釧路市")), 7);  // the rich one is not reused
    EXPECT_EQ(items.findOrAppendPlain(decomposed), 8);
    EXPECT_EQ(items.findOrAppendPlain(QStringLiteral("釧路市")), 7);
    EXPECT_EQ(items.size(), 9);
    EXPECT_EQ(items.at(7), QStringLiteral("釧路市"));
}

TEST(XlsxItemTexts, ItemsStayFoundAsTheTableGrowsWithOrWithoutRoomMadeAhead)
{
    // Every reserved count is below the 20000 texts, so the table has to grow in each round, even
    // after room was made.
    for (const qsizetype reserved : {qsizetype(0), qsizetype(100), qsizetype(5000)}) {
        SCOPED_TRACE(reserved);
        ItemTexts items;
        items.reserve(reserved);
        constexpr int kTexts = 20000;
        for (int i = 0; i < kTexts; ++i)
            ASSERT_EQ(items.findOrAppendPlain(QStringLiteral("札幌市中央区北%1条").arg(i)), i);
        // A second pass over every seventh text must find the old items; the size checked below
        // shows that none was added.
        for (int i = 0; i < kTexts; i += 7)
            ASSERT_EQ(items.findOrAppendPlain(QStringLiteral("札幌市中央区北%1条").arg(i)), i);
        EXPECT_EQ(items.size(), kTexts);
        EXPECT_EQ(items.findPlain(QStringLiteral("札幌市中央区北%1条").arg(kTexts)), -1);
    }
}

TEST(XlsxItemTexts, ATextHandedOverAgainInTheSameBufferFindsItsItemAndAChangedOneDoesNot)
{
    ItemTexts items;
    std::vector<QString> codes;
    // 1234 gives "234-1234". The first three digits repeat every 1000 codes, so groups of three
    // codes start alike, while the last four digits keep all of them distinct.
    for (int i = 0; i < 3000; ++i)
        codes.push_back(QStringLiteral("%1-%2").arg(i % 1000, 3, 10, QChar(u'0')).arg(i, 4, 10, QChar(u'0')));
    // The first round appends the codes; the next two hand over the very same strings and must get
    // the same numbers.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < 3000; ++i)
            ASSERT_EQ(items.findOrAppendPlain(codes[std::size_t(i)]), i);
    }
    // Its own buffer, equal to an item's text.
    EXPECT_EQ(items.findOrAppendPlain(QString(codes[7].constData(), codes[7].size())), 7);

    QString code = codes[42];
    EXPECT_EQ(items.findOrAppendPlain(code), 42);
    // "042-0042" becomes "942-0042", which is none of the codes, so it must be appended as 3000.
    code[0] = u'9';  // the item keeps the old text; the code has a buffer of its own now
    EXPECT_EQ(items.findOrAppendPlain(code), 3000);
    EXPECT_EQ(items.findOrAppendPlain(code), 3000);
    EXPECT_EQ(items.at(42), codes[42]);
    // The beginning of item 3000 is a text of its own and gets the next number.
    code.chop(1);
    EXPECT_EQ(items.findOrAppendPlain(code), 3001);
}

TEST(XlsxSharedStrings, AppendedTextsAreWrittenAsTheyAreOrEscapedAndReadBackTheSame)
{
    // White space at either end, the ideographic space included, calls for xml:space; inside a
    // text it does not. Tab and line feed are written as they are, while CR and U+0002 become
    // _xHHHH_ escapes. A text that already looks like such an escape has its underscore escaped,
    // so it reads back literally; the underscore in a_b stays.
    const struct {
        QString text;
        QByteArray item;  // as the part holds it
    } cases[] = {
        {QStringLiteral("北海道札幌市中央区北一条西"), "<si><t>北海道札幌市中央区北一条西</t></si>"},
        {QStringLiteral("060-0001"), "<si><t>060-0001</t></si>"},
        {QStringLiteral("\u3000旭川市"), "<si><t xml:space=\"preserve\">\u3000旭川市</t></si>"},
        {QStringLiteral("函館市 "), "<si><t xml:space=\"preserve\">函館市 </t></si>"},
        {QStringLiteral("𠮷野家\t1\n2"), "<si><t>𠮷野家\t1\n2</t></si>"},
        {QStringLiteral("Ä é"), "<si><t>Ä é</t></si>"},
        {QStringLiteral("A&B <x> \"q\""), "<si><t>A&amp;B &lt;x&gt; &quot;q&quot;</t></si>"},
        {QStringLiteral("_x0041_ a_b"), "<si><t>_x005F_x0041_ a_b</t></si>"},
        {QStringLiteral("行\r末\x02"), "<si><t>行_x000D_末_x0002_</t></si>"},
    };
    WorkbookParts parts;
    // The workbook starts with no shared strings, so the items looked for below come from the
    // texts set here.
    parts.sheetData = R"(<row r="1"><c r="A1"><v>1</v></c></row>)";
    const auto book = Workbook::openFromBytes(parts.zip());
    int row = 1;
    for (const auto& c : cases)
        book->worksheet(QStringLiteral("Sheet1")).setText(row++, 2, c.text);
    const QByteArray strings = entriesOf(book->savedBytes()).at("xl/sharedStrings.xml").data;
    const auto again = Workbook::openFromBytes(book->savedBytes());
    row = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_TRUE(strings.contains(c.item)) << strings.toStdString();
        EXPECT_EQ(again->worksheet(QStringLiteral("Sheet1")).displayText(row++, 2), c.text);
    }
    // The last text set must be the last item, directly before the closing tag.
    EXPECT_TRUE(strings.endsWith("<si><t>行_x000D_末_x0002_</t></si></sst>")) << strings.toStdString();
}

}  // namespace
}  // namespace nupera::xlsx::test
