/*
 * Cuts a large worksheet's rows into pieces, parses them side by side and joins them with what was
 * read outside the rows. The steps run from cheap to costly, and each early one that finds the
 * part unsuitable returns nothing before a thread is used.
 */
#include "formats/xlsx/parallel_sheet_parse.h"

#include "base/parallel_tasks.h"
#include "formats/xlsx/sheet_piece_parse.h"

#include <atomic>

namespace nupera::xlsx {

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
    // One count serves the outside read and every piece, so the limit applies to the sheet as a
    // whole.
    SheetCellCount count(parsing.mostCells);
    std::optional<SheetReader> outside = readOutsideRows(part, *span, partName, count);
    if (!outside)
        return std::nullopt;
    const PieceFrame frame = frameOf(part, outside->rootBegin, outside->rootTagEnd, *span);
    std::vector<std::optional<SheetCells>> pieces(starts.size());
    std::atomic<bool> givenUp{false};
    const unsigned threads = parsing.threads > 0 ? static_cast<unsigned>(parsing.threads) : workerThreads();
    runTasks(starts.size(), threads, [&](size_t i) {
        // Pieces not yet begun are skipped once one has failed; those already running finish.
        if (givenUp)
            return;
        // The last piece ends where the sheetData end tag begins.
        const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : span->endBegin;
        pieces[i] = readPiece(part.sliced(starts[i], end - starts[i]), starts[i], frame, i == 0, partName,
                              parsing.roomPerRow, count);
        if (!pieces[i])
            givenUp = true;
    });
    return joinPieces(std::move(outside->sheet), pieces);
}

}  // namespace nupera::xlsx
