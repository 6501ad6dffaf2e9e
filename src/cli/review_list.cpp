/*
 * Builds the CSV review list in memory, writes it in blocks to a temporary file in the target's
 * own directory and finally renames that file over the target. The caller checks openProblem,
 * feeds rows through rowConverted, calls finishWriting before the workbook is saved and putInPlace
 * after. A failed write does not interrupt the rows: the first reason is kept in m_writeError and
 * finishWriting reports it. If putInPlace is not reached, the temporary file is removed when the
 * object is destroyed.
 */
#include "cli/review_list.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace nupera::convert {
namespace {

// Lines are gathered up to 65536 bytes, so that the file is not written to for every row.
constexpr qsizetype kFlushBytes = 1 << 16;
const QString kLineEnd = QStringLiteral("\r\n");

// A spreadsheet reads a field that begins with one of these as a formula
// (=SUM(…), +1, -1, @cmd); a tab or a carriage return can hide such a start
// from the eye. The apostrophe makes it text and shows nothing of itself.
bool readAsFormula(QStringView field)
{
    if (field.isEmpty())
        return false;
    switch (field.front().unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        return true;
    default:
        return false;
    }
}

// The apostrophe is added first and so ends up inside the quotes; inner quotes are doubled before
// the outer pair is added, which must stay single. The field =A,"B" becomes "'=A,""B""".
QString quoted(QStringView field)
{
    QString text = readAsFormula(field) ? u'\'' + field.toString() : field.toString();
    const bool needsQuotes = text.contains(u',') || text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n');
    if (!needsQuotes)
        return text;
    text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

// 060-0001 whatever the run writes: spreadsheets keep the hyphenated form as
// text, where they would read 0600001 as the number 600001.
QString hyphenated(QStringView code)
{
    // A code of another length, such as the empty one of a row without a code, is passed on as it
    // is.
    if (code.size() != 7)
        return code.toString();
    return code.first(3).toString() + u'-' + code.sliced(3).toString();
}

QString candidatesText(const QStringList& codes)
{
    QStringList shown;
    for (const QString& code : codes)
        shown.append(hyphenated(code));
    return shown.join(u' ');
}

QString outcomeText(RowOutcome outcome)
{
    // There is no default branch, so a compiler that warns about unhandled enumerators points here
    // when one is added.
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
    case MatchDepth::TownUndecided:
        return QStringLiteral("町域（番号不明）");
    case MatchDepth::MunicipalityOnly:
        return QStringLiteral("市区町村のみ");
    case MatchDepth::None:
        break;
    }
    return QStringLiteral("なし");
}

mode_t permissionsFor(const QString& path)
{
    struct stat existing {};
    // The mode of an existing list is kept, with its special bits.
    if (::stat(QFile::encodeName(path).constData(), &existing) == 0)
        return existing.st_mode & 07777;
    // The mask can only be read by setting it, so it is set to 0 and put back at once. It belongs
    // to the whole process, so the two calls stay together. A mask of 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

QString reviewHeading()
{
    return QStringLiteral("行,住所,変換後の住所,郵便番号,結果,一致した範囲,候補,住所の切り詰め,"
                          "既存の郵便番号,照合,既存の番号の町域,既存の番号を残した") +
           kLineEnd;
}

// The fields must stay in the order and number of the columns in reviewHeading. Without a postal
// check its columns are written empty rather than left out, so each line keeps twelve fields.
QString reviewLine(const RowReview& review)
{
    const std::optional<PostalCheckResult>& check = review.postalCheck;
    const QStringList fields = {QString::number(review.row),
                                quoted(review.input),
                                quoted(review.output),
                                hyphenated(review.postalCode),
                                outcomeText(review.outcome),
                                depthText(review.depth),
                                candidatesText(review.candidateCodes),
                                review.addressCut ? QStringLiteral("先頭の1000文字まで") : QString(),
                                check ? quoted(check->existingText) : QString(),
                                check ? postalCheckKindText(check->kind) : QString(),
                                check ? quoted(check->codePlace) : QString(),
                                review.keptExistingCode ? QStringLiteral("残した") : QString()};
    return fields.join(u',') + kLineEnd;
}

// The temporary file sits in the target's directory because a rename cannot cross file systems.
// For list.csv its name is .list.csv. followed by six characters that Qt fills in.
ReviewList::ReviewList(const QString& path)
    : m_path(path),
      m_file(QFileInfo(path).absoluteDir().filePath(u'.' + QFileInfo(path).fileName() + QStringLiteral(".XXXXXX")))
{
    // A directory at path is refused now, since the rename at the end could not replace it with a
    // file; no temporary file is created in that case.
    if (QFileInfo(path).isDir() || !m_file.open()) {
        m_openProblem = QStringLiteral("確認用の一覧 %1 を書き込めません（%2）。")
                            .arg(path, QFileInfo(path).isDir() ? QStringLiteral("フォルダです") : m_file.errorString());
        return;
    }
    // A temporary file is the owner's alone; the list gets what a file made
    // at path would have, or the permissions of the list it replaces.
    ::fchmod(m_file.handle(), permissionsFor(path));
    // The heading waits in m_pending like a row, so a run without rows still gives a list with its
    // heading.
    m_pending = QByteArray("\xEF\xBB\xBF") + reviewHeading().toUtf8();
}

void ReviewList::rowConverted(const RowReview& review)
{
    m_pending += reviewLine(review).toUtf8();
    flushIfFull();
}

void ReviewList::flushIfFull()
{
    if (m_pending.size() >= kFlushBytes) {
        // After a failure later blocks are skipped but still cleared, so memory does not grow with
        // the rows; the first reason is not overwritten.
        if (m_writeError.isEmpty() && m_file.write(m_pending) != m_pending.size())
            m_writeError = m_file.errorString();
        m_pending.clear();
    }
}

QString ReviewList::writeProblem(const QString& reason) const
{
    return QStringLiteral("確認用の一覧 %1 を書き込めません（%2）。ブックは保存していません。").arg(m_path, reason);
}

QString ReviewList::finishWriting()
{
    if (!m_openProblem.isEmpty())
        return m_openProblem;
    if (m_writeError.isEmpty() && m_file.write(m_pending) != m_pending.size())
        m_writeError = m_file.errorString();
    m_pending.clear();
    // flush hands Qt's buffer to the system and fsync then brings it to the disk, so the order
    // matters. Each step is skipped once an error is known.
    if (m_writeError.isEmpty() && !m_file.flush())
        m_writeError = m_file.errorString();
    if (m_writeError.isEmpty() && ::fsync(m_file.handle()) != 0)
        m_writeError = QString::fromLocal8Bit(std::strerror(errno));
    return m_writeError.isEmpty() ? QString() : writeProblem(m_writeError);
}

QString ReviewList::putInPlace()
{
    // QFile::rename would not replace a list of an earlier run.
    if (::rename(QFile::encodeName(m_file.fileName()).constData(), QFile::encodeName(m_path).constData()) != 0)
        return QStringLiteral("ブックは保存しましたが、確認用の一覧 %1 を置けませんでした（%2）。")
            .arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
    // The file now lives at path, so there is nothing left to remove. When the rename fails,
    // removal stays on and the temporary file goes with the object.
    m_file.setAutoRemove(false);
    return QString();
}

}  // namespace nupera::convert
