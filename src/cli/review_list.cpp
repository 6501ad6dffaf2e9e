/*
 * Gathers the lines of the review list in m_pending and passes them to the QSaveFile in blocks,
 * until commit() writes the remainder and puts the file in place. A failure on the way does not
 * interrupt the run: an open failure is kept in m_openProblem, a short write in m_writeFailed, and
 * commit() returns false for either.
 */
#include "cli/review_list.h"

#include <QStringList>

namespace nupera::convert {
namespace {

constexpr qsizetype kFlushBytes = 1 << 16;
const QString kLineEnd = QStringLiteral("\r\n");

// Quotes only a field that needs it and doubles the quotes inside: a"b becomes "a""b".
QString quoted(QStringView field)
{
    const bool needsQuotes =
        field.contains(u',') || field.contains(u'"') || field.contains(u'\r') || field.contains(u'\n');
    if (!needsQuotes)
        return field.toString();
    QString text = field.toString();
    text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

// Unchanged leaves the switch for the last return, which also covers a value that is no named
// outcome.
QString outcomeText(RowOutcome outcome)
{
    switch (outcome) {
    case RowOutcome::Empty:
        return QStringLiteral("空欄");
    case RowOutcome::NotFound:
        return QStringLiteral("未対応");
    case RowOutcome::MergerCorrected:
        return QStringLiteral("合併による修正");
    case RowOutcome::NotationAligned:
        return QStringLiteral("表記の修正");
    case RowOutcome::Unchanged:
        break;
    }
    return QStringLiteral("修正不要");
}

QString depthText(MatchDepth depth)
{
    switch (depth) {
    case MatchDepth::Town:
        return QStringLiteral("町域");
    case MatchDepth::MunicipalityOnly:
        return QStringLiteral("市区町村のみ");
    case MatchDepth::None:
        break;
    }
    return QStringLiteral("なし");
}

}  // namespace

QString reviewHeading() { return QStringLiteral("行,住所,変換後の住所,郵便番号,結果,一致した範囲") + kLineEnd; }

// The row number and the two fixed texts hold no comma, quote or line break, so they go in without
// quoted().
QString reviewLine(const RowReview& review)
{
    const QStringList fields = {QString::number(review.row), quoted(review.input),        quoted(review.output),
                                quoted(review.postalCode),   outcomeText(review.outcome), depthText(review.depth)};
    return fields.join(u',') + kLineEnd;
}

ReviewList::ReviewList(const QString& path) : m_file(path)
{
    if (!m_file.open(QIODevice::WriteOnly)) {
        m_openProblem = QStringLiteral("確認用の一覧 %1 を書き込めません（%2）。").arg(path, m_file.errorString());
        return;
    }
    m_pending = QByteArray("\xEF\xBB\xBF") + reviewHeading().toUtf8();
}

void ReviewList::rowConverted(const RowReview& review)
{
    m_pending += reviewLine(review).toUtf8();
    flushIfFull();
}

void ReviewList::flushIfFull()
{
    if (m_pending.size() < kFlushBytes)
        return;
    // Once a write has failed, || skips the later ones. The buffer is cleared all the same, so it
    // does not grow for the rest of the run.
    m_writeFailed = m_writeFailed || m_file.write(m_pending) != m_pending.size();
    m_pending.clear();
}

bool ReviewList::commit()
{
    if (!m_openProblem.isEmpty())
        return false;
    m_writeFailed = m_writeFailed || m_file.write(m_pending) != m_pending.size();
    m_pending.clear();
    if (m_writeFailed) {
        m_file.cancelWriting();
        return false;
    }
    // QSaveFile replaces a file already at the path only here, and closes itself, so the list
    // takes no rows after this.
    return m_file.commit();
}

}  // namespace nupera::convert
