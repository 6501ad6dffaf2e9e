#pragma once

// nupera-convert's review list: one CSV line per row the run processed, so
// that a user can find the rows that got only their municipality's code.
// UTF-8 with a byte-order mark (spreadsheet applications then read it as
// UTF-8), a heading line, fields quoted as RFC 4180 has it, CR LF.

#include "engine/row_review.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace nupera::convert {

class ReviewList final : public RowReviewSink {
public:
    // Nothing appears at path before commit(): a run that fails leaves no
    // list behind, nor half of one.
    explicit ReviewList(const QString& path);

    // Empty when the file could be opened, else the message for the user.
    const QString& openProblem() const { return m_openProblem; }

    void rowConverted(const RowReview& review) override;

    // Writes the rest and puts the file in place; false when it could not.
    bool commit();

private:
    void flushIfFull();

    QSaveFile m_file;
    QByteArray m_pending;
    QString m_openProblem;
    bool m_writeFailed = false;
};

// One line of the list, CR LF included.
QString reviewLine(const RowReview& review);
QString reviewHeading();

}  // namespace nupera::convert
