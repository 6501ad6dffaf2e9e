#include "base/error.h"
#include "formats/xlsx/byte_splice.h"

#include <gtest/gtest.h>

#include <functional>

namespace nupera::xlsx {
namespace {

struct SpliceCase {
    const char* name;
    std::function<void(ByteSplice&)> edit;
    QByteArray expected;
};

const QByteArray kOriginal = "<row><c>1</c><c>2</c></row>";

std::vector<SpliceCase> spliceCases()
{
    return {
        {"no edit", [](ByteSplice&) {}, kOriginal},
        {"insert at the start", [](ByteSplice& s) { s.insert(0, "<x/>"); }, "<x/>" + kOriginal},
        {"insert at the end", [](ByteSplice& s) { s.insert(kOriginal.size(), "<x/>"); }, kOriginal + "<x/>"},
        {"replace, remove and insert, given out of order",
         [](ByteSplice& s) {
             s.insert(21, "<c>3</c>");
             s.replace(5, 13, "<c>one</c>");
             s.replace(13, 21, {});
         },
         "<row><c>one</c><c>3</c></row>"},
        {"inserts at one offset keep their order",
         [](ByteSplice& s) {
             s.insert(5, "a");
             s.insert(5, "b");
             s.insert(5, "c");
         },
         "<row>abc<c>1</c><c>2</c></row>"},
        {"an insertion made before a replacement at its offset goes before it",
         [](ByteSplice& s) {
             s.insert(5, "a");
             s.replace(5, 13, "<c>x</c>");
             s.insert(13, "b");
         },
         "<row>a<c>x</c>b<c>2</c></row>"},
        {"the whole part replaced", [](ByteSplice& s) { s.replace(0, kOriginal.size(), "<row/>"); }, "<row/>"},
    };
}

// From `from` to the end, in pieces of this size.
QByteArray readInPieces(const SplicedBytes& bytes, qint64 from, qint64 piece)
{
    QByteArray read;
    QByteArray buffer(piece, '\0');
    for (qint64 got; (got = bytes.readAt(from, buffer.data(), piece)) > 0; from += got)
        read.append(buffer.constData(), got);
    return read;
}

// The chunks of a large part are read side by side, each from where it
// begins, in pieces of the reader's size: from every offset and in every
// piece size, the bytes are those the splice applied at once gives.
TEST(SplicedBytes, ReadFromAnyOffsetInAnyPiecesGivesTheAppliedBytesAndTheirSize)
{
    for (const SpliceCase& spliceCase : spliceCases()) {
        SCOPED_TRACE(spliceCase.name);
        ByteSplice splice;
        spliceCase.edit(splice);
        EXPECT_EQ(splice.apply(kOriginal), spliceCase.expected);
        const SplicedBytes bytes(kOriginal, splice);
        ASSERT_EQ(bytes.size(), spliceCase.expected.size());
        for (qint64 from = 0; from <= bytes.size(); ++from)
            for (qint64 piece : {1, 3, 7, 1 << 16}) {
                SCOPED_TRACE(testing::Message() << "from " << from << ", pieces of " << piece);
                EXPECT_EQ(readInPieces(bytes, from, piece), spliceCase.expected.mid(from));
            }
    }
}

}  // namespace
}  // namespace nupera::xlsx

namespace nupera::xlsx {
namespace {

// A sheet's part is a span of the original with the edits that lie in it;
// an edit outside it would put bytes in the wrong part, and is refused.
TEST(SplicedBytes, ASpanGivesItsBytesWithItsEditsAndRefusesAnEditOutsideIt)
{
    ByteSplice inside;
    inside.replace(5, 13, "<c>x</c>");
    inside.insert(21, "<c>3</c>");
    EXPECT_EQ(SplicedBytes(kOriginal, inside, 5, 21).all(), "<c>x</c><c>2</c><c>3</c>");
    for (const auto& [begin, end] : {std::pair{4, 6}, std::pair{20, 22}}) {
        ByteSplice outside;
        outside.replace(begin, end, "y");
        try {
            SplicedBytes(kOriginal, outside, 5, 21);
            ADD_FAILURE() << begin << "…" << end << " accepted";
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), ErrorCode::WorkbookSaveFailed);
        }
    }
}

}  // namespace
}  // namespace nupera::xlsx
