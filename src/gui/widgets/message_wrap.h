#pragma once

// A message line wider than the screen would leave its end off-screen, where
// the user cannot read it. Such a line is broken at the widest width the
// screen leaves for the label; every other line stays as it is.

#include <QFont>
#include <QString>

namespace nupera::ui {

// The message with each line wider than maxWidth pixels (in font) broken
// into lines no wider, at word boundaries where there are some and anywhere
// otherwise. A message whose lines all fit comes back unchanged.
QString wrapWiderLines(const QString& message, const QFont& font, int maxWidth);

}  // namespace nupera::ui
