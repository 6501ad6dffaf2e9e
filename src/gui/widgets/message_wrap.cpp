#include "gui/widgets/message_wrap.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

namespace nupera::ui {
namespace {

QStringList brokenAt(const QString& line, const QFont& font, int maxWidth)
{
    QTextLayout layout(line, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList pieces;
    layout.beginLayout();
    for (QTextLine piece = layout.createLine(); piece.isValid(); piece = layout.createLine()) {
        piece.setLineWidth(maxWidth);
        pieces << line.mid(piece.textStart(), piece.textLength());
    }
    layout.endLayout();
    return pieces;
}

}  // namespace

QString wrapWiderLines(const QString& message, const QFont& font, int maxWidth)
{
    const QFontMetrics metrics(font);
    QStringList lines = message.split(QLatin1Char('\n'));
    bool changed = false;
    for (QString& line : lines) {
        // A CR before the LF belongs to the break, not to the line's width.
        const bool carriageReturn = line.endsWith(QLatin1Char('\r'));
        const QString text = carriageReturn ? line.chopped(1) : line;
        if (metrics.horizontalAdvance(text) <= maxWidth)
            continue;
        // A blank a line is broken at stays at the end of its piece, where it takes no room.
        const QStringList pieces = brokenAt(text, font, maxWidth);
        line = pieces.join(QLatin1Char('\n')) + (carriageReturn ? QStringLiteral("\r") : QString());
        changed = true;
    }
    return changed ? lines.join(QLatin1Char('\n')) : message;
}

}  // namespace nupera::ui
