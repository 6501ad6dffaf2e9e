/*
 * Copies a formula from left to right and replaces each cell, column-range or row-range reference
 * with the same one moved by the offsets. shiftFormula finds where tokens begin and end;
 * shiftedReference rebuilds a match through columnPart and rowPart, which both check the sheet's
 * limits in moved. An empty string from shiftedReference means the text is no reference and is
 * copied, while the lost flag means a reference left the sheet and becomes #REF!, so the two
 * results must stay distinct.
 */
#include "formats/xlsx/shared_formula.h"

#include "formats/xlsx/cell_reference.h"
#include "formats/xlsx/xlsx_errors.h"

#include <QRegularExpression>

namespace nupera::xlsx {
namespace {

// A cell (A1, $A$1), a column range (A:C) or a row range (1:3), anchored at
// the current position.
const QRegularExpression kReference(QStringLiteral(
    R"((?:(\$?)([A-Za-z]{1,3})(\$?)([0-9]{1,7})|(\$?)([A-Za-z]{1,3}):(\$?)([A-Za-z]{1,3})|(\$?)([0-9]{1,7}):(\$?)([0-9]{1,7})))"));

bool isNameCharacter(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'\\'; }

// The part moved, or nullopt when it leaves the sheet.
std::optional<int> moved(int value, bool anchored, int offset, int limit)
{
    // An anchored part ignores the offset but still has to lie within the limits. Column 3 moved
    // by -3 gives 0, which is off the sheet.
    const int result = anchored ? value : value + offset;
    return result >= 1 && result <= limit ? std::optional<int>(result) : std::nullopt;
}

QString columnPart(const QString& anchor, const QString& letters, int offset, bool& lost)
{
    const std::optional<int> column = parseColumnLetters(letters);
    const std::optional<int> result = column ? moved(*column, !anchor.isEmpty(), offset, kMaxColumns) : std::nullopt;
    if (!result)
        lost = true;
    // The 1 only keeps the text non-empty, which shiftFormula needs to tell a lost reference from
    // a non-reference; it is never written, since lost turns the whole reference into #REF!.
    return anchor + QString::fromLatin1(columnLetters(result.value_or(1)));
}

QString rowPart(const QString& anchor, const QString& digits, int offset, bool& lost)
{
    const std::optional<int> result = moved(digits.toInt(), !anchor.isEmpty(), offset, kMaxRows);
    if (!result)
        lost = true;
    return anchor + QString::number(result.value_or(1));
}

// The reference at `match` shifted; empty when the match is no reference
// after all (a column past XFD, a row past the last).
QString shiftedReference(const QRegularExpressionMatch& match, int rowOffset, int columnOffset, bool& lost)
{
    // Group 2 is filled only for a cell and group 6 only for a column range. A1:B2 is matched as
    // two cells with the colon copied between them, so moving it up one row gives #REF!:B1.
    if (match.capturedLength(2) > 0) {
        if (!parseColumnLetters(match.captured(2)) || match.captured(4).toLongLong() > kMaxRows ||
            match.captured(4).toLongLong() < 1)
            return QString();
        return columnPart(match.captured(1), match.captured(2), columnOffset, lost) +
               rowPart(match.captured(3), match.captured(4), rowOffset, lost);
    }
    if (match.capturedLength(6) > 0) {
        if (!parseColumnLetters(match.captured(6)) || !parseColumnLetters(match.captured(8)))
            return QString();
        return columnPart(match.captured(5), match.captured(6), columnOffset, lost) + u':' +
               columnPart(match.captured(7), match.captured(8), columnOffset, lost);
    }
    return rowPart(match.captured(9), match.captured(10), rowOffset, lost) + u':' +
           rowPart(match.captured(11), match.captured(12), rowOffset, lost);
}

}  // namespace

QString shiftFormula(const QString& formula, int rowOffset, int columnOffset)
{
    QString result;
    qsizetype i = 0;
    while (i < formula.size()) {
        const QChar c = formula[i];
        if (c == u'"' || c == u'\'' || c == u'[') {
            // A string, a quoted sheet name or a structured reference: copied as it is.
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            // Only brackets nest: in T[[a],[b]] the depth runs 1, 2, 1, 2, 1, 0 and the copy ends
            // at the last bracket. For quotes it stays 1 until the closing one.
            int depth = 1;
            while (j < formula.size()) {
                if (c == u'[' && formula[j] == u'[')
                    ++depth;
                else if (formula[j] == close && c != u'[' && j + 1 < formula.size() && formula[j + 1] == close)
                    ++j;  // a doubled quote stands for itself
                else if (formula[j] == close && --depth == 0)
                    break;
                ++j;
            }
            // Without a closing character j stops at the formula's end, mid() takes what is left,
            // and the outer loop ends.
            result += formula.mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        // Keeps the A1 in _A1 from being moved: the underscore is copied alone, and what follows
        // it does not start a token.
        const bool startsToken = i == 0 || !isNameCharacter(formula[i - 1]);
        if (startsToken && (c == u'$' || c.isLetterOrNumber())) {
            const QRegularExpressionMatch match = kReference.match(formula, i, QRegularExpression::NormalMatch,
                                                                   QRegularExpression::AnchorAtOffsetMatchOption);
            if (match.hasMatch()) {
                const qsizetype after = i + match.capturedLength(0);
                // LOG10( is a function and Q1! a sheet name, though both begin like a cell; the
                // character after the match decides.
                const bool endsToken = after >= formula.size() || (!isNameCharacter(formula[after]) &&
                                                                   formula[after] != u'(' && formula[after] != u'!');
                bool lost = false;
                const QString shifted = endsToken ? shiftedReference(match, rowOffset, columnOffset, lost) : QString();
                if (!shifted.isEmpty()) {
                    result += lost ? QStringLiteral("#REF!") : shifted;
                    i = after;
                    continue;
                }
            }
            // A name, a function, a number: copied up to its end.
            qsizetype j = i;
            // The $ is accepted here too, so that a token starting with one still advances i.
            while (j < formula.size() && (isNameCharacter(formula[j]) || formula[j] == u'$'))
                ++j;
            result += formula.mid(i, j - i);
            i = j;
            continue;
        }
        result += c;
        ++i;
    }
    return result;
}

}  // namespace nupera::xlsx
