#include "formats/xlsx/sheet_parse_while_inflating.h"

#include "base/parallel_tasks.h"
#include "base/worker_pool.h"
#include "formats/xlsx/parallel_sheet_parse.h"
#include "formats/xlsx/sheet_piece_bounds.h"

#include <algorithm>
#include <thread>

namespace nupera::xlsx {
namespace {

// How far into the part its sheetData is looked for before the part is
// left to be read whole.
constexpr qsizetype kSheetDataLookedForBytes = qsizetype(4) << 20;

}  // namespace

SheetParseWhileInflating::SheetParseWhileInflating(const QString& partName, const SheetParsing& parsing)
    : m_partName(partName),
      m_parsing(parsing),
      m_count(parsing.mostCells),
      m_threads(parsing.threads > 0 ? static_cast<unsigned>(parsing.threads) : workerThreads())
{
}

SheetParseWhileInflating::~SheetParseWhileInflating()
{
    m_givenUp = true;
    stop();
}

void SheetParseWhileInflating::arrived(QByteArrayView inflated, qsizetype size)
{
    if (m_count.passed())
        throwTooManyCells(m_partName, m_count.mostCells());
    if (m_abandoned || (!m_begun && !begin(inflated, size)))
        return;
    cutPieces(inflated);
}

// Whether the pieces can be cut from here on: the part is large, the
// thread that inflates has others beside it, and sheetData and the root are
// there to be seen.
bool SheetParseWhileInflating::begin(QByteArrayView inflated, qsizetype size)
{
    if (m_parsing.pieceBytes <= 0 || size <= m_parsing.pieceBytes || m_threads < 2) {
        m_abandoned = true;
        return false;
    }
    const std::optional<SheetDataSpan> span = findSheetDataStart(inflated);
    const std::optional<std::pair<qsizetype, qsizetype>> root = findRootTag(inflated);
    if (!span || !root) {
        m_abandoned = inflated.size() >= kSheetDataLookedForBytes;
        return false;
    }
    if (root->second > span->begin) {
        m_abandoned = true;
        return false;
    }
    m_span = *span;
    m_root = *root;
    m_bytes = inflated.data();
    m_frame = frameOf(inflated, root->first, root->second, *span);
    m_starts = {span->tagEnd};
    m_begun = true;
    return true;
}

void SheetParseWhileInflating::cutPieces(QByteArrayView inflated)
{
    // A tag that may still go on is not looked at: a '<' never lies inside one.
    const qsizetype lastTag = inflated.lastIndexOf('<');
    const QByteArrayView usable = inflated.first(std::max<qsizetype>(lastTag, 0));
    while (m_parsing.pieceBytes < usable.size() - m_starts.back()) {
        // Where the last look found nothing is not looked at again.
        const qsizetype start = nextPieceStart(usable, std::max(m_starts.back() + m_parsing.pieceBytes, m_lookedTo));
        if (start < 0) {
            m_lookedTo = usable.size();
            return;
        }
        submit(m_starts.back(), start);
        m_starts.push_back(start);
    }
}

void SheetParseWhileInflating::submit(qsizetype begin, qsizetype end)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(Job{m_pieces.size(), begin, end});
        m_pieces.emplace_back();
    }
    m_wake.notify_one();
}

void SheetParseWhileInflating::inflateWhileParsing(const std::function<void()>& inflate)
{
    const std::thread::id inflating = std::this_thread::get_id();
    std::exception_ptr failure;
    // The thread that inflates is one of the threads: once it is done, it
    // parses what is left beside the others.
    WorkerPool::process().share(
        [&] {
            if (std::this_thread::get_id() == inflating) {
                try {
                    inflate();
                } catch (...) {
                    failure = std::current_exception();
                    m_givenUp = true;
                }
                close();
            }
            work();
        },
        m_threads > 1 ? m_threads - 1 : 0);
    if (failure)
        std::rethrow_exception(failure);
}

void SheetParseWhileInflating::work()
{
    for (;;) {
        Job job{};
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_closing || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            job = m_jobs.front();
            m_jobs.pop_front();
        }
        std::optional<SheetCells> cells;
        std::exception_ptr failure;
        if (!m_givenUp) {
            try {
                cells = readPiece(QByteArrayView(m_bytes + job.begin, job.end - job.begin), job.begin, m_frame,
                                  job.index == 0, m_partName, m_parsing.roomPerRow, m_count);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        if (!cells)
            m_givenUp = true;
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_pieces[job.index] = std::move(cells);
        if (failure && (!m_failure || job.index < m_failedPiece)) {
            m_failure = failure;
            m_failedPiece = job.index;
        }
    }
}

void SheetParseWhileInflating::close()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_all();
}

// Every piece handed out is parsed (or skipped, once one failed) by the
// caller's thread: the pool's have returned by now.
void SheetParseWhileInflating::stop()
{
    close();
    work();
}

std::optional<SheetCells> SheetParseWhileInflating::finish(const QByteArray& bytes)
{
    if (!m_begun || m_starts.size() < 2) {
        stop();
        return parseSheetInPieces(bytes, m_partName, m_parsing);
    }
    const QByteArrayView part(bytes);
    const std::optional<SheetDataSpan> span = findSheetData(part);
    std::optional<SheetReader> outside;
    if (span && span->begin == m_span.begin && span->tagEnd == m_span.tagEnd && m_starts.back() < span->endBegin) {
        submit(m_starts.back(), span->endBegin);
        outside = readOutsideRows(part, *span, m_partName, m_count);
    }
    if (!outside || outside->rootBegin != m_root.first || outside->rootTagEnd != m_root.second)
        m_givenUp = true;
    stop();
    if (m_failure)
        std::rethrow_exception(m_failure);
    if (m_givenUp)
        return std::nullopt;
    std::vector<std::optional<SheetCells>> pieces(std::make_move_iterator(m_pieces.begin()),
                                                  std::make_move_iterator(m_pieces.end()));
    m_pieces.clear();
    return joinPieces(std::move(outside->sheet), pieces);
}

}  // namespace nupera::xlsx
