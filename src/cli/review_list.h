#pragma once

// nupera-convert's review list: one CSV line per row the run processed, so
// that a user can find the rows whose code is not certain. UTF-8 with a
// byte-order mark (spreadsheet applications then read it as UTF-8), a heading
// line, fields quoted as RFC 4180 has it, CR LF. A field that a spreadsheet
// would take for a formula (it begins with =, +, -, @, a tab or a carriage
// return) is written with an apostrophe before it, as OWASP advises for CSV.

#include "engine/row_review.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

namespace nupera::convert {

class ReviewList final : public RowReviewSink {
public:
    // The list is written to a temporary file beside path; nothing appears
    // at path before putInPlace(): a run that fails leaves no list behind,
    // nor half of one.
    explicit ReviewList(const QString& path);

    // Empty when the file could be opened, else the message for the user.
    const QString& openProblem() const { return m_openProblem; }

    void rowConverted(const RowReview& review) override;

    // Writes the rest and flushes it to disk, before the workbook is saved:
    // empty when done, else the message for the user.
    QString finishWriting();
    // Renames the finished list over path, once the workbook is saved: empty
    // when done, else the message for the user.
    QString putInPlace();

private:
    void flushIfFull();
    QString writeProblem(const QString& reason) const;

    QString m_path;
    QTemporaryFile m_file;
    QByteArray m_pending;
    QString m_openProblem;
    QString m_writeError;  // the first write that failed, why
};

// One line of the list, CR LF included.
QString reviewLine(const RowReview& review);
QString reviewHeading();

}  // namespace nupera::convert
