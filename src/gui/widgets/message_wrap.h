#pragma once

// A message is read in lines no wider than a comfortable width: a line wider
// than that is broken the way Japanese text is set, and every line break the
// caller wrote shows as one, a bare carriage return included.

#include <QFont>
#include <QString>

namespace nupera::ui {

// The message with CR LF and a bare CR each turned into one LF, so that
// every line break of the text shows as a line break in a label.
QString withPlainLineBreaks(const QString& message);

// The message with each line wider than maxWidth pixels (in font) broken
// into lines no wider. A line breaks after blanks and between Japanese
// characters, never before a character that may not start a line (。、）」
// and the like) nor after one that may not end it (（「 and the like), and
// never inside a Latin word or a path segment (a path breaks after its
// separators); only a piece wider than the line on its own is broken where
// it must. A message whose lines all fit comes back unchanged.
QString wrapWiderLines(const QString& message, const QFont& font, int maxWidth);

}  // namespace nupera::ui
