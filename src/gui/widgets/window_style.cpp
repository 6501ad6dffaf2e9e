#include "gui/widgets/window_style.h"

#include <QPalette>
#include <QStringList>

namespace nupera::ui {
namespace {
constexpr double kProgramPoints = 8.5;
}

QFont msPGothicFont(double pointSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic")});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QFont programFont() { return msPGothicFont(kProgramPoints, false); }

void setBackgroundColour(QWidget& widget, const QColor& colour)
{
    QPalette colours = widget.palette();
    colours.setColor(QPalette::Window, colour);
    widget.setPalette(colours);
    widget.setAutoFillBackground(true);
}

void setBoxColour(QWidget& widget, const QColor& colour)
{
    QPalette colours = widget.palette();
    colours.setColor(QPalette::Base, colour);
    widget.setPalette(colours);
}

void setTextColour(QWidget& widget, const QColor& colour)
{
    QPalette colours = widget.palette();
    colours.setColor(QPalette::WindowText, colour);
    colours.setColor(QPalette::Text, colour);
    widget.setPalette(colours);
}

void setCloseButtonEnabled(QWidget& window, bool enabled)
{
    Qt::WindowFlags flags = window.windowFlags();
    if (enabled && (!flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(Qt::WindowCloseButtonHint)))
        return;
    if (!flags.testFlag(Qt::CustomizeWindowHint)) {
        // Spell out what the window shows by default, less the close box.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
        if (window.windowType() == Qt::Window)
            flags |= Qt::WindowMinMaxButtonsHint;
    }
    flags.setFlag(Qt::WindowCloseButtonHint, enabled);
    if (flags == window.windowFlags())
        return;
    // New flags hide a shown window; it comes back where it was.
    const bool shown = window.isVisible();
    window.setWindowFlags(flags);
    if (shown)
        window.show();
}

}  // namespace nupera::ui
