#pragma once

// Where a worksheet's rows lie, found from its bytes alone, and cut into
// pieces that each begin at a row, so that the pieces can be parsed apart.
// Only a guess: the parse of every piece, and of the part without them,
// confirms it or the part is parsed whole.

#include <QByteArrayView>

#include <optional>
#include <utility>
#include <vector>

namespace nupera::xlsx {

struct SheetDataSpan {
    qsizetype begin = -1;     // the '<' of its start tag
    qsizetype tagEnd = -1;    // just past the start tag
    qsizetype endBegin = -1;  // the '<' of its end tag
};

// The first unprefixed sheetData start tag of a part in UTF-8, and the last
// end tag after it; nothing when the bytes show neither, or an empty element.
std::optional<SheetDataSpan> findSheetData(QByteArrayView part);
// The same without its end: of the bytes of a part inflated so far.
std::optional<SheetDataSpan> findSheetDataStart(QByteArrayView part);

// The root's start tag (its '<' and just past its '>'), past the XML
// declaration and any comments; nothing when the bytes show it otherwise.
std::optional<std::pair<qsizetype, qsizetype>> findRootTag(QByteArrayView part);

// Where each piece begins: the first just past sheetData's start tag, every
// other at a "<row" that lies at least `pieceBytes` past the start of the one
// before. The last piece ends at sheetData's end tag.
std::vector<qsizetype> pieceStarts(QByteArrayView part, const SheetDataSpan& span, qsizetype pieceBytes);
// The first "<row" at or past `from` that seems to carry an r; -1 when none.
qsizetype nextPieceStart(QByteArrayView stretch, qsizetype from);

// Markup inside which a cut could fall unseen: a comment, a CDATA section,
// a processing instruction.
bool holdsUnsplittableMarkup(QByteArrayView piece);

// The name a tag beginning at `begin` carries, as written ("x:worksheet").
QByteArrayView tagNameAt(QByteArrayView part, qsizetype begin);

}  // namespace nupera::xlsx
