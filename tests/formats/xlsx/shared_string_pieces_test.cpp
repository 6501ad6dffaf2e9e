// A large shared string table read in pieces: the same items as the whole
// part's parse, or nothing where the pieces cannot be trusted to read it so.

#include "formats/xlsx/shared_string_pieces.h"

#include <gtest/gtest.h>

namespace nupera::xlsx::test {
namespace {

// Checks that reading a shared string table in pieces gives the same items, plain flags and root
// positions as one parse of the whole part. The table and item builders make a part of 40 or 80
// items, which goes through the piecewise read and, where that should succeed, through the
// reference parse as well. Parts it must decline have to come back as an empty optional, not as an
// exception or a partial list. The 64 byte piece size makes even these short parts many pieces
// long.
constexpr qsizetype kSmallPieces = 64;

// For a prefixed part, root and xmlns must agree: "x:sst" goes with ":x", and the items need the
// same "x:". The declared uniqueCount of 9 differs from the 40 items on purpose of no check here:
// the tests expect the items actually present.
QByteArray table(const QByteArray& items, const QByteArray& root = "sst", const QByteArray& xmlns = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root +
           " xmlns" + xmlns + "=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" uniqueCount=\"9\">" +
           items + "</" + root + ">";
}

QByteArray manyItems(const QByteArray& prefix = "")
{
    QByteArray items;
    // Of the 40 items, 14 are rich (0, 3, ... 39) and 26 plain. Only the plain ones are followed
    // by a newline, so items occur both back to back and with whitespace between them.
    for (int i = 0; i < 40; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i % 3 == 0)  // rich, with a phonetic run left out
            items += "<" + prefix + "si><" + prefix + "r><" + prefix + "t>札幌" + n + "</" + prefix + "t></" + prefix +
                     "r><" + prefix + "rPh><" + prefix + "t>さっぽろ</" + prefix + "t></" + prefix + "rPh></" +
                     prefix + "si>";
        else
            items += "<" + prefix + "si><" + prefix + "t xml:space=\"preserve\">函館 &amp; _x000D_" + n + "</" +
                     prefix + "t></" + prefix + "si>\n";
    }
    return items;
}

SharedStringsRead wholeRead(const QByteArray& part, qsizetype mostItems)
{
    std::atomic<qsizetype> counted{0};
    SharedStringReader reader(mostItems, counted);
    parseXml(part, reader, QStringLiteral("/xl/sharedStrings.xml"));
    return SharedStringsRead{std::move(reader.items), reader.root, reader.rootEndBegin};
}

TEST(XlsxSharedStringPieces, PiecesReadTheItemsTheWholePartsParseReads)
{
    const struct {
        const char* name;
        QByteArray part;
    } cases[] = {
        {"plain and rich items", table(manyItems())},
        {"prefixed names", table(manyItems("x:"), "x:sst", ":x")},
        {"whitespace after the root", table(manyItems()) + "\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<SharedStringsRead> pieces =
            readSharedStringsInPieces(c.part, QStringLiteral("/xl/sharedStrings.xml"), 1000, kSmallPieces);
        ASSERT_TRUE(pieces.has_value());
        const SharedStringsRead whole = wholeRead(c.part, 1000);
        // Comparing only with the whole parse would let both reads lose the same items, so the
        // number is also pinned.
        ASSERT_EQ(pieces->items.size(), 40);
        ASSERT_EQ(pieces->items.size(), whole.items.size());
        for (qsizetype i = 0; i < whole.items.size(); ++i) {
            EXPECT_EQ(pieces->items.text(i), whole.items.text(i)) << i;
            EXPECT_EQ(pieces->items.isPlain(i), whole.items.isPlain(i)) << i;
        }
        // Literal texts catch a mistake shared by both reads: the phonetic run stays out of item
        // 0, and in item 1 &amp; becomes & and _x000D_ a carriage return.
        EXPECT_EQ(pieces->items.text(0), QStringLiteral("札幌0"));
        EXPECT_EQ(pieces->items.text(1), QStringLiteral("函館 & \r1"));
        EXPECT_EQ(pieces->rootEndBegin, whole.rootEndBegin);
        EXPECT_EQ(pieces->root.begin, whole.root.begin);
        EXPECT_EQ(pieces->root.tagEnd, whole.root.tagEnd);
    }
}

TEST(XlsxSharedStringPieces, MarkupACutMayFallInsideOrADamagedPieceLeavesThePartToTheWholeParse)
{
    QByteArray damaged = manyItems();
    // Only the last item is broken, so the items before it are well formed and the result must
    // still be empty as a whole.
    damaged.replace(damaged.lastIndexOf("</si>"), 5, "</x>");
    const struct {
        const char* name;
        QByteArray part;
    } cases[] = {
        {"a comment", table(manyItems() + "<!-- <si><t>no</t></si> -->" + manyItems())},
        {"a CDATA section", table(manyItems() + "<si><t><![CDATA[<si>]]></t></si>" + manyItems())},
        {"a processing instruction", table(manyItems() + "<?x <si>?>" + manyItems())},
        {"a document type", "<!DOCTYPE sst []>" + table(manyItems())},
        {"a mismatched end tag", table(damaged)},
        {"an empty root", "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>" +
                              QByteArray(200, ' ')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(
            readSharedStringsInPieces(c.part, QStringLiteral("/xl/sharedStrings.xml"), 1000, kSmallPieces).has_value());
    }
}

TEST(XlsxSharedStringPieces, TheBoundOnItemsHoldsOverAllPiecesTogether)
{
    const QByteArray part = table(manyItems());
    // Each piece holds far fewer than 39 items: only their sum passes the bound.
    EXPECT_FALSE(readSharedStringsInPieces(part, QStringLiteral("/xl/sharedStrings.xml"), 39, kSmallPieces));
    // The bound is inclusive: 40 items pass a limit of 40 and fail one of 39.
    EXPECT_TRUE(readSharedStringsInPieces(part, QStringLiteral("/xl/sharedStrings.xml"), 40, kSmallPieces));
}

}  // namespace
}  // namespace nupera::xlsx::test
