#pragma once

// A large worksheet's rows parsed in pieces while the part is still being
// inflated: each piece goes to a thread as soon as its bytes are there, so
// that inflating the part and parsing it take the time of the longer one,
// not of both. Where the bytes show anything unusual, nothing is parsed
// ahead and the part is read as a whole part is.

#include "formats/xlsx/sheet_cells.h"
#include "formats/xlsx/sheet_piece_parse.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <functional>
#include <utility>
#include <vector>

namespace nupera::xlsx {

class SheetParseWhileInflating {
public:
    SheetParseWhileInflating(const QString& partName, const SheetParsing& parsing);
    ~SheetParseWhileInflating();
    SheetParseWhileInflating(const SheetParseWhileInflating&) = delete;
    SheetParseWhileInflating& operator=(const SheetParseWhileInflating&) = delete;

    // Calls inflate() on the calling thread while threads of the process's
    // pool parse the pieces it hands out by calling arrived(); what it
    // throws is thrown once they have stopped.
    void inflateWhileParsing(const std::function<void()>& inflate);
    // The part's bytes inflated so far, of `size` in all; they stay where
    // they are until the part is read whole. Once the pieces hold more
    // cells than a sheet may, it throws WorkbookTooLarge, so that the rest
    // is not inflated.
    void arrived(QByteArrayView inflated, qsizetype size);
    // Once the part is read whole: its cells, or nothing when it is to be
    // parsed whole. What a thread threw other than Error is thrown here.
    std::optional<SheetCells> finish(const QByteArray& part);

private:
    struct Job {
        size_t index;
        qsizetype begin, end;
    };

    bool begin(QByteArrayView inflated, qsizetype size);
    void cutPieces(QByteArrayView inflated);
    void submit(qsizetype begin, qsizetype end);
    void work();
    void close();
    void stop();

    const QString m_partName;
    const SheetParsing m_parsing;
    SheetCellCount m_count;  // of every piece
    unsigned m_threads;
    // Of the thread that inflates.
    bool m_begun = false;
    bool m_abandoned = false;
    SheetDataSpan m_span;
    std::pair<qsizetype, qsizetype> m_root;
    std::vector<qsizetype> m_starts;  // of the pieces; the last one's end is not known yet
    qsizetype m_lookedTo = 0;         // for the next piece's start
    // Set before the first piece is handed out, then only read.
    const char* m_bytes = nullptr;
    PieceFrame m_frame;

    std::atomic<bool> m_givenUp{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_closing = false;
    std::deque<std::optional<SheetCells>> m_pieces;  // by index; a deque, so that adding one moves none
    std::exception_ptr m_failure;
    size_t m_failedPiece = 0;
};

}  // namespace nupera::xlsx
