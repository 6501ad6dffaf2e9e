/*
 * Sets fonts, palette colours and the close box for the program's windows. The colour functions
 * change a copy of the widget's palette and set it back, so the other roles survive.
 */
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
    // Qt tries the families in this order, the native and the English name of one font before the
    // substitute.
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic")});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QFont programFont() { return msPGothicFont(kProgramPoints, false); }

void setBackgroundColor(QWidget& widget, const QColor& color)
{
    QPalette colors = widget.palette();
    colors.setColor(QPalette::Window, color);
    widget.setPalette(colors);
    // Without this, Qt does not paint a child widget's Window colour.
    widget.setAutoFillBackground(true);
}

void setBoxColor(QWidget& widget, const QColor& color)
{
    QPalette colors = widget.palette();
    colors.setColor(QPalette::Base, color);
    widget.setPalette(colors);
}

void setTextColor(QWidget& widget, const QColor& color)
{
    QPalette colors = widget.palette();
    // Labels draw with WindowText, text boxes with Text, so both are set.
    colors.setColor(QPalette::WindowText, color);
    colors.setColor(QPalette::Text, color);
    widget.setPalette(colors);
}

void setCloseButtonEnabled(QWidget& window, bool enabled)
{
    Qt::WindowFlags flags = window.windowFlags();
    // Without CustomizeWindowHint the window has its default close box already.
    if (enabled && (!flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(Qt::WindowCloseButtonHint)))
        return;
    if (!flags.testFlag(Qt::CustomizeWindowHint)) {
        // Spell out what the window shows by default, less the close box.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
        if (window.windowType() == Qt::Window)
            flags |= Qt::WindowMinMaxButtonsHint;
    }
    flags.setFlag(Qt::WindowCloseButtonHint, enabled);
    // Setting equal flags would hide and reshow the window for nothing.
    if (flags == window.windowFlags())
        return;
    // New flags hide a shown window; it comes back where it was.
    const bool shown = window.isVisible();
    window.setWindowFlags(flags);
    if (shown)
        window.show();
}

}  // namespace nupera::ui
