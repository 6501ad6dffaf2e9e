#include "formats/xlsx/sheet_piece_parse.h"

#include "formats/xlsx/xlsx_errors.h"

#include <algorithm>
#include <iterator>

namespace nupera::xlsx {

PieceFrame frameOf(QByteArrayView part, qsizetype rootBegin, qsizetype rootTagEnd, const SheetDataSpan& span)
{
    PieceFrame frame;
    frame.head = part.sliced(rootBegin, rootTagEnd - rootBegin).toByteArray() +
                 part.sliced(span.begin, span.tagEnd - span.begin).toByteArray();
    frame.headAt = span.begin - (rootTagEnd - rootBegin);
    frame.sheetDataBegin = span.begin;
    frame.tail =
        "</" + tagNameAt(part, span.begin).toByteArray() + "></" + tagNameAt(part, rootBegin).toByteArray() + '>';
    return frame;
}

std::optional<SheetReader> readOutsideRows(QByteArrayView part, const SheetDataSpan& span, const QString& partName,
                                           SheetCellCount& count)
{
    SheetReader outside(partName, count);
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

std::optional<SheetCells> readPiece(QByteArrayView piece, qsizetype at, const PieceFrame& frame, bool first,
                                    const QString& partName, int roomPerRow, SheetCellCount& count)
{
    if (holdsUnsplittableMarkup(piece) || count.passed())
        return std::nullopt;
    SheetReader reader(partName, count, roomPerRow);
    // The piece lies in the part's bytes, at `at`.
    reader.readTextsFrom(piece.data() - at);
    try {
        parseXmlPieces({XmlPiece{QByteArrayView(frame.head), frame.headAt}, XmlPiece{piece, at},
                        XmlPiece{QByteArrayView(frame.tail), at + piece.size()}},
                       reader, partName);
    } catch (const Error& error) {
        // Too many cells is the same in any piece; anything else the whole part's parse tells.
        if (error.code() == ErrorCode::WorkbookTooLarge)
            throw;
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
        // The piece's held texts after the sheet's, its cells numbering them so.
        const auto heldBefore = static_cast<int64_t>(sheet.heldTexts.size());
        if (!piece->heldTexts.empty())
            for (Row& row : piece->rows)
                for (Cell& cell : row.cells)
                    if (cell.textPlace == TextPlace::Held)
                        cell.heldText += heldBefore;
        std::move(piece->heldTexts.begin(), piece->heldTexts.end(), std::back_inserter(sheet.heldTexts));
        std::move(piece->rows.begin(), piece->rows.end(), std::back_inserter(sheet.rows));
        for (const auto& [index, size] : piece->shareGroupSizes)
            sheet.shareGroupSizes[index] += size;
        sheet.arrayFormulas.add(piece->arrayFormulas);
        sheet.highestStyle = std::max(sheet.highestStyle, piece->highestStyle);
        piece.reset();
    }
    return sheet;
}

}  // namespace nupera::xlsx
