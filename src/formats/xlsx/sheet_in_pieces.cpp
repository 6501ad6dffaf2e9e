#include "formats/xlsx/sheet_in_pieces.h"

#include "formats/xlsx/parallel_tasks.h"
#include "formats/xlsx/sheet_pieces.h"
#include "formats/xlsx/sheet_reader.h"
#include "formats/xlsx/xlsx_errors.h"

#include <algorithm>
#include <atomic>
#include <iterator>

namespace nupera::xlsx {
namespace {

// What every piece is parsed inside: the start tags of the worksheet and of
// its sheetData as the part writes them, so that each piece sees the
// namespaces the part declares there, and their end tags.
struct PieceFrame {
    QByteArray head;
    qsizetype headAt = 0;  // so that sheetData's start tag lies where it lies in the part
    qsizetype sheetDataBegin = 0;
    QByteArray tail;
};

PieceFrame frameOf(QByteArrayView part, const SheetReader& outside, const SheetDataSpan& span)
{
    PieceFrame frame;
    frame.head = part.sliced(outside.rootBegin, outside.rootTagEnd - outside.rootBegin).toByteArray() +
                 part.sliced(span.begin, span.tagEnd - span.begin).toByteArray();
    frame.headAt = span.begin - (outside.rootTagEnd - outside.rootBegin);
    frame.sheetDataBegin = span.begin;
    frame.tail = "</" + tagNameAt(part, span.begin).toByteArray() + "></" +
                 tagNameAt(part, outside.rootBegin).toByteArray() + '>';
    return frame;
}

// The part with its rows left out, read as the whole part would be; nothing
// unless the parser finds sheetData where the bytes showed it.
std::optional<SheetReader> readOutsideRows(QByteArrayView part, const SheetDataSpan& span, const QString& partName)
{
    SheetReader outside(partName);
    try {
        parseXmlPieces({XmlPiece{part.first(span.tagEnd), 0}, XmlPiece{part.sliced(span.endBegin), span.endBegin}},
                       outside, partName);
    } catch (const Error&) {
        return std::nullopt;  // the whole part's parse tells what is wrong
    }
    const SheetCells& sheet = outside.sheet;
    const bool found = sheet.sheetDataBegin == span.begin && sheet.sheetDataTagEnd == span.tagEnd &&
                       sheet.sheetDataEndBegin == span.endBegin && sheet.rows.empty() && outside.rootBegin >= 0 &&
                       outside.rootTagEnd <= span.begin;
    if (!found)
        return std::nullopt;
    return outside;
}

// One piece's rows; nothing when the piece is not whole rows as the part's
// own parse would read them.
std::optional<SheetCells> readPiece(QByteArrayView piece, qsizetype at, const PieceFrame& frame, bool first,
                                    const QString& partName, int roomPerRow)
{
    if (holdsUnsplittableMarkup(piece))
        return std::nullopt;
    SheetReader reader(partName, roomPerRow);
    try {
        parseXmlPieces({XmlPiece{QByteArrayView(frame.head), frame.headAt}, XmlPiece{piece, at},
                        XmlPiece{QByteArrayView(frame.tail), at + piece.size()}},
                       reader, partName);
    } catch (const Error&) {
        return std::nullopt;
    }
    SheetCells& cells = reader.sheet;
    // The piece's own content of sheetData: it neither closed the frame's
    // sheetData early nor opened another, and holds no column of the sheet.
    if (cells.sheetDataBegin != frame.sheetDataBegin || cells.sheetDataEndBegin != at + piece.size() ||
        !cells.columnStyles.empty())
        return std::nullopt;
    // A row that follows on from the one before needs the piece before it.
    if (!first && (cells.rows.empty() || !cells.rows.front().hasReference || cells.rows.front().begin != at))
        return std::nullopt;
    return std::move(cells);
}

// The pieces' rows after one another, with what the sheet counts over all
// of them; nothing when a piece's rows do not come after the ones before.
std::optional<SheetCells> joinPieces(SheetCells sheet, std::vector<std::optional<SheetCells>>& pieces)
{
    size_t rows = 0;
    int last = 0;
    for (const std::optional<SheetCells>& piece : pieces) {
        if (!piece)
            return std::nullopt;
        if (piece->rows.empty())
            continue;
        if (piece->rows.front().number <= last)
            return std::nullopt;
        last = piece->rows.back().number;
        rows += piece->rows.size();
    }
    sheet.rows.reserve(rows);
    for (std::optional<SheetCells>& piece : pieces) {
        std::move(piece->rows.begin(), piece->rows.end(), std::back_inserter(sheet.rows));
        for (const auto& [index, size] : piece->shareGroupSizes)
            sheet.shareGroupSizes[index] += size;
        sheet.arrayFormulas.add(piece->arrayFormulas);
        sheet.highestStyle = std::max(sheet.highestStyle, piece->highestStyle);
        piece.reset();
    }
    return sheet;
}

}  // namespace

std::optional<SheetCells> parseSheetInPieces(const QByteArray& bytes, const QString& partName,
                                             const SheetParsing& parsing)
{
    if (parsing.pieceBytes <= 0 || bytes.size() <= parsing.pieceBytes)
        return std::nullopt;
    const QByteArrayView part(bytes);
    const std::optional<SheetDataSpan> span = findSheetData(part);
    if (!span)
        return std::nullopt;
    const std::vector<qsizetype> starts = pieceStarts(part, *span, parsing.pieceBytes);
    if (starts.size() < 2)
        return std::nullopt;
    std::optional<SheetReader> outside = readOutsideRows(part, *span, partName);
    if (!outside)
        return std::nullopt;
    const PieceFrame frame = frameOf(part, *outside, *span);
    std::vector<std::optional<SheetCells>> pieces(starts.size());
    std::atomic<bool> givenUp{false};
    const unsigned threads = parsing.threads > 0 ? static_cast<unsigned>(parsing.threads) : workerThreads();
    runTasks(starts.size(), threads, [&](size_t i) {
        if (givenUp)
            return;
        const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : span->endBegin;
        pieces[i] =
            readPiece(part.sliced(starts[i], end - starts[i]), starts[i], frame, i == 0, partName, parsing.roomPerRow);
        if (!pieces[i])
            givenUp = true;
    });
    return joinPieces(std::move(outside->sheet), pieces);
}

}  // namespace nupera::xlsx
