// The shared string items: which item a written text finds, how the items a
// session appends are written, and how many a table read from a file holds
// as it is inflated.

#include "formats/xlsx/item_texts.h"
#include "formats/xlsx/packed_bytes.h"
#include "formats/xlsx/shared_string_count.h"
#include "formats/xlsx/workbook.h"
#include "package_builder.h"

#include <gtest/gtest.h>

namespace nupera::xlsx::test {
namespace {

// Tests shared strings from lookup to saved bytes. Item texts are appended and searched by index,
// and cell texts go through a workbook that is saved and reopened to compare both the XML and the
// displayed text. Items are also counted while a part arrives in growing prefixes, and packed
// bytes are read back at chosen offsets, alone and joined with other sources. The last test puts a
// table of over 10 MiB through opening, one added text and saving.
struct Item {
    QString text;
    bool plain;
};

TEST(XlsxItemTexts, ATextFindsTheFirstPlainItemWithExactlyItsText)
{
    const QString composed = QStringLiteral("\u30AC");          // ガ
    // The two spellings are canonically equivalent in Unicode but differ in code units. Treating
    // them as one would change the text of a cell, so the lookup must keep them apart.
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

    // Seven items are there already, so the first new text gets index 7 and the next 8. The second
    // request for 釧路市 finds the plain item made at 7, which leaves the size at 9.
    EXPECT_EQ(items.findOrAppendPlain(QStringLiteral("帯広市")), 1);
    EXPECT_EQ(items.findOrAppendPlain(QStringLiteral("釧路市")), 7);  // the rich one is not reused
    EXPECT_EQ(items.findOrAppendPlain(decomposed), 8);
    EXPECT_EQ(items.findOrAppendPlain(QStringLiteral("釧路市")), 7);
    EXPECT_EQ(items.size(), 9);
    EXPECT_EQ(items.at(7), QStringLiteral("釧路市"));
}

TEST(XlsxItemTexts, ItemsStayFoundAsTheTableGrowsWithOrWithoutRoomMadeAhead)
{
    // Each reserved size is below the 20000 texts added, so the table has to grow past its reserve
    // in all three rounds.
    for (const qsizetype reserved : {qsizetype(0), qsizetype(100), qsizetype(5000)}) {
        SCOPED_TRACE(reserved);
        ItemTexts items;
        items.reserve(reserved);
        constexpr int kTexts = 20000;
        for (int i = 0; i < kTexts; ++i)
            ASSERT_EQ(items.findOrAppendPlain(QStringLiteral("札幌市中央区北%1条").arg(i)), i);
        // Looks up every seventh text again after the growth. An entry lost on the way would be
        // appended anew and return an index of 20000 or more instead of i.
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
    // The second number makes each code unique although the first repeats after 1000: item 42 is
    // 042-0042 and item 1042 is 042-1042.
    for (int i = 0; i < 3000; ++i)
        codes.push_back(QStringLiteral("%1-%2").arg(i % 1000, 3, 10, QChar(u'0')).arg(i, 4, 10, QChar(u'0')));
    // Round 0 appends the 3000 codes; the later rounds hand over the same QString buffers and must
    // get the same indexes back.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < 3000; ++i)
            ASSERT_EQ(items.findOrAppendPlain(codes[std::size_t(i)]), i);
    }
    // Its own buffer, equal to an item's text.
    EXPECT_EQ(items.findOrAppendPlain(QString(codes[7].constData(), codes[7].size())), 7);

    QString code = codes[42];
    EXPECT_EQ(items.findOrAppendPlain(code), 42);
    // The copy shares its buffer with codes[42] until this write detaches it. The result,
    // 942-0042, equals none of the codes, as 942 is otherwise paired with 0942, so it becomes item
    // 3000.
    code[0] = u'9';  // the item keeps the old text; the code has a buffer of its own now
    EXPECT_EQ(items.findOrAppendPlain(code), 3000);
    EXPECT_EQ(items.findOrAppendPlain(code), 3000);
    EXPECT_EQ(items.at(42), codes[42]);
    // 942-004 is only a prefix of item 3000, so it needs an item of its own.
    code.chop(1);
    EXPECT_EQ(items.findOrAppendPlain(code), 3001);
}

TEST(XlsxSharedStrings, AppendedTextsAreWrittenAsTheyAreOrEscapedAndReadBackTheSame)
{
    // Space at either end, the ideographic U+3000 included, calls for xml:space, while inner
    // spaces, tabs and newlines do not. A literal _x0041_ gets its underscore escaped, or it would
    // read back as A; a_b has no such pattern and stays. A carriage return is escaped because XML
    // parsers turn a raw one into a newline, and U+0002 because XML 1.0 does not allow it.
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
    parts.sheetData = R"(<row r="1"><c r="A1"><v>1</v></c></row>)";
    const auto book = Workbook::openFromBytes(parts.zip());
    int row = 1;
    // Column 2 leaves the existing A1 alone; the texts go to rows 1 to 9 in the order of the
    // cases, and the same order is walked again when reading back.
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
    // New items go at the end in the order they were set, so the last case must stand right before
    // the root's end tag.
    EXPECT_TRUE(strings.endsWith("<si><t>行_x000D_末_x0002_</t></si></sst>")) << strings.toStdString();
}

// The part told of in slices of every size, each a longer start of it: the
// items counted, or -1 when the count refused them.
qsizetype itemsCounted(const QByteArray& part, qsizetype slice, qsizetype mostItems)
{
    SharedStringCount count(mostItems);
    try {
        // The filled length grows by one slice and is clamped to the part: 10 bytes in slices of 4
        // are told as 4, 8 and 10. The slice must be above zero, or a part with any bytes would
        // never be finished.
        for (qsizetype filled = std::min(slice, part.size());; filled = std::min(filled + slice, part.size())) {
            // Passes the whole start of the part again, not just the new bytes, so the count must
            // not add items it has already seen.
            count.arrived(QByteArrayView(part).first(filled));
            if (filled == part.size())
                break;
        }
    } catch (const Error& error) {
        // Only a refusal for size becomes -1; the code and the bound named in the message are
        // checked here so that another failure is not taken for it.
        EXPECT_EQ(error.code(), ErrorCode::WorkbookTooLarge);
        EXPECT_TRUE(
            error.description().contains(QStringLiteral("共有文字列が上限の %L1 個を超えています").arg(mostItems)))
            << error.description().toStdString();
        return -1;
    }
    return count.items();
}

TEST(XlsxSharedStringCount, EveryItemIsCountedOnceHoweverThePartArrivesWhateverItsPrefix)
{
    struct Case {
        const char* why;
        QByteArray items;
        qsizetype counted;
    };
    const std::vector<Case> cases = {
        {"plain and empty items", "<si><t>a</t></si><si/><si><t/></si>", 3},
        {"prefixed items, end tags not counted", "<x:si><x:t>a</x:t></x:si><y:si\n/>", 2},
        {"rich items with phonetic runs", "<si><r><t>帯広</t></r><rPh sb=\"0\"><t>オビ</t></rPh><phoneticPr/></si>", 1},
        {"names that only begin or end like one", "<sis/><s/><xsi/><x:sit/><si><t>si</t></si>", 1},
        {"markup that names no item", "<!--si--><?si x?><si><t>&lt;si&gt;</t></si>", 1},
        {"a prefix of any length", "<" + QByteArray(300, 'p') + ":si/><si/>", 2},
    };
    const QByteArray head = "<?xml version=\"1.0\"?>\n<sst xmlns=\"" + QByteArray(kMain) + "\">";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QByteArray part = head + c.items + "</sst>";
        // Going through every slice size from one byte up puts a cut at each position in the part,
        // including inside tag names, entities and comments.
        for (qsizetype slice = 1; slice <= part.size(); ++slice) {
            SCOPED_TRACE(testing::Message() << slice << " bytes a slice");
            ASSERT_EQ(itemsCounted(part, slice, c.counted), c.counted);
            // One below the true number must be refused, which shows the bound is inclusive. For
            // the cases with a single item the bound is then 0, and the first item already passes
            // it.
            ASSERT_EQ(itemsCounted(part, slice, c.counted - 1), -1);
        }
    }
}

TEST(XlsxPackedBytes, AnyStretchReadsBackAsTheBytesWereAlsoJoinedWithOthers)
{
    QByteArray bytes;
    // Multiplying by 7919 scatters the numbers (0, 919, 838, 757, ...), so neighbouring items
    // differ and a stretch read from the wrong place shows up in the comparison.
    for (int i = 0; bytes.size() < 5000; ++i)
        bytes += "<si><t>札幌市中央区北" + QByteArray::number(i * 7919 % 1000) + "条</t></si>";
    const auto packed = std::make_shared<PackedBytes>(bytes, 256);
    EXPECT_EQ(packed->size(), bytes.size());
    EXPECT_LT(packed->packedSize(), bytes.size());
    // The stretches cover a single byte, a read across offset 256 (255 +2), one over many
    // multiples of 256, the exact tail and the whole. With 50 bytes asked for 10 before the end,
    // only 10 may come back.
    const struct {
        qint64 at, most;
    } stretches[] = {{0, 1}, {0, 256}, {255, 2}, {100, 3000}, {bytes.size() - 10, 10}, {bytes.size() - 10, 50},
                     {0, bytes.size()}};
    for (const auto& stretch : stretches) {
        SCOPED_TRACE(testing::Message() << stretch.at << " +" << stretch.most);
        QByteArray read(stretch.most, '\0');
        const qint64 got = packed->readAt(stretch.at, read.data(), stretch.most);
        EXPECT_EQ(QByteArrayView(read).first(got), QByteArrayView(bytes).sliced(stretch.at).first(got));
        EXPECT_EQ(got, std::min<qint64>(stretch.most, bytes.size() - stretch.at));
    }
    JoinedSource joined;
    joined.add(packed, 10, 600);
    joined.add(QByteArrayLiteral("<new/>"));
    // An empty stretch adds no bytes and must not stop a read that passes over it to the next
    // source.
    joined.add(packed, 0, 0);
    joined.add(packed, 4000, bytes.size() - 4000);
    const QByteArray expected = bytes.mid(10, 600) + "<new/>" + bytes.mid(4000);
    ASSERT_EQ(joined.size(), expected.size());
    // The first source fills offsets 0 to 599 and <new/> 600 to 605. So 598 starts two bytes
    // before a join, 605 on the last byte of <new/>, and 606 on the first byte after the empty
    // stretch.
    for (const qint64 at : {qint64(0), qint64(598), qint64(605), qint64(606)}) {
        // The buffer has room for the full length, so each read from a later offset has to stop
        // short at the end of the joined bytes.
        QByteArray read(expected.size(), '\0');
        const qint64 got = joined.readAt(at, read.data(), read.size());
        EXPECT_EQ(read.first(got), expected.mid(at)) << at;
    }
}

// A table large enough to be kept packed once read: the save writes its
// bytes back as they were, with the new counts and items.
TEST(XlsxSharedStrings, ALargeTableIsSavedAsItsBytesWithTheNewCountsAndItems)
{
    WorkbookParts parts;
    parts.sheetData = R"(<row r="1"><c r="A1" t="s"><v>1</v></c></row>)";
    // Item i reads 顧客 followed by i over two runs, so the cell's index 1 shows 顧客1. Items are
    // added until their bytes reach 10 MiB.
    for (int i = 0; parts.sharedStrings.size() < (qsizetype(10) << 20); ++i)
        parts.sharedStrings += "<si><r><t>顧客</t></r><r><rPr><b/></rPr><t>" + QByteArray::number(i) + "</t></r></si>";
    const QByteArray original = entriesOf(parts.zip()).at("xl/sharedStrings.xml").data;
    const auto book = Workbook::openFromBytes(parts.zip());
    Worksheet& sheet = book->worksheet(QStringLiteral("Sheet1"));
    EXPECT_EQ(sheet.displayText(1, 1), QStringLiteral("顧客1"));
    sheet.setText(2, 1, QStringLiteral("北海道札幌市"));
    const QByteArray saved = entriesOf(book->savedBytes()).at("xl/sharedStrings.xml").data;
    const qsizetype items = original.indexOf("<si>");
    const qsizetype end = original.lastIndexOf("</sst>");
    const qsizetype itemCount = parts.sharedStrings.count("<si>");
    // The count goes from 1 to 2 because a second cell now uses the table. The new uniqueCount is
    // the number of items really present plus one, not the declared 1 plus one.
    EXPECT_EQ(saved.left(saved.indexOf("<si>")),
              original.left(items).replace("count=\"1\" uniqueCount=\"1\"",
                                           "count=\"2\" uniqueCount=\"" + QByteArray::number(itemCount + 1) + '"'));
    // The first item is searched for again in the saved part, since the longer uniqueCount shifts
    // it; from there the old item bytes must match exactly.
    EXPECT_EQ(saved.mid(saved.indexOf("<si>"), end - items), original.mid(items, end - items));
    EXPECT_TRUE(saved.endsWith("<si><t>北海道札幌市</t></si></sst>"));
    EXPECT_EQ(Workbook::openFromBytes(book->savedBytes())->worksheet(QStringLiteral("Sheet1")).displayText(2, 1),
              QStringLiteral("北海道札幌市"));
}

}  // namespace
}  // namespace nupera::xlsx::test
