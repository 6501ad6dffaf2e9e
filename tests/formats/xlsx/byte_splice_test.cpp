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
        {"the whole part replaced", [](ByteSplice& s) { s.replace(0, kOriginal.size(), "<row/>"); }, "<row/>"},
    };
}

QByteArray readInPieces(SplicedBytes& bytes, qint64 piece)
{
    QByteArray read;
    QByteArray buffer(piece, '\0');
    for (qint64 got; (got = bytes.read(buffer.data(), piece)) > 0;)
        read.append(buffer.constData(), got);
    return read;
}

// libzip reads a streamed part in pieces of its own size, and rereads it
// from the start when it opens it again: every piece size gives the bytes
// that the splice applied at once gives.
TEST(SplicedBytes, ReadInAnyPiecesGivesTheAppliedBytesAndTheirSize)
{
    for (const SpliceCase& spliceCase : spliceCases()) {
        SCOPED_TRACE(spliceCase.name);
        ByteSplice splice;
        spliceCase.edit(splice);
        EXPECT_EQ(splice.apply(kOriginal), spliceCase.expected);
        SplicedBytes bytes(kOriginal, splice);
        EXPECT_EQ(bytes.size(), spliceCase.expected.size());
        for (qint64 piece : {1, 3, 7, 1 << 16}) {
            SCOPED_TRACE(piece);
            bytes.rewind();
            EXPECT_EQ(readInPieces(bytes, piece), spliceCase.expected);
        }
    }
}

}  // namespace
}  // namespace nupera::xlsx
