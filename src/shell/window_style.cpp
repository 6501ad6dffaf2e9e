/*
 * Applies shared fonts, colours and title bar flags to the widgets passed in.
 */
#include "shell/window_style.h"

#include <QPalette>
#include <QStringList>

namespace nupera::ui {

QFont msPGothicFont(double pointSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic")});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

void setBackgroundColour(QWidget& widget, const QColor& colour)
{
    QPalette colours = widget.palette();
    colours.setColor(QPalette::Window, colour);
    widget.setPalette(colours);
    // Without this a child widget would not paint its Window colour.
    widget.setAutoFillBackground(true);
}

void setTextColour(QWidget& widget, const QColor& colour)
{
    QPalette colours = widget.palette();
    // Labels draw with WindowText, text boxes with Text.
    colours.setColor(QPalette::WindowText, colour);
    colours.setColor(QPalette::Text, colour);
    widget.setPalette(colours);
}

void setTitleBarOnly(QWidget& window)
{
    // The mask keeps the window type and drops earlier hints. setWindowFlags hides a visible
    // window, so call this before showing it.
    const Qt::WindowFlags kind = window.windowFlags() & Qt::WindowType_Mask;
    window.setWindowFlags(kind | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

}  // namespace nupera::ui
