/*
 * Builds the small light blue window with three display boxes stacked from top to bottom. The
 * boxes are public pointers for others to fill, but they belong to the window as its children and
 * are deleted with it.
 */
#include "workbook/reading_window.h"

#include "shell/round_window.h"
#include "shell/twips.h"

namespace nupera::ui {
namespace {

const QColor kLightBlue{192, 192, 255};
const QColor kBlueText{0, 0, 255};

QLineEdit* makeDisplayBox(QWidget& window, const QString& name, int top, bool blueText)
{
    auto* box = new QLineEdit(&window);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFrame(false);
    // Read-only alone would still let the box take the focus by click or Tab.
    box->setFocusPolicy(Qt::NoFocus);
    QPalette colours = box->palette();
    // A line edit paints its field with Base, whereas the window itself uses the Window role.
    colours.setColor(QPalette::Base, kLightBlue);
    if (blueText)
        colours.setColor(QPalette::Text, kBlueText);
    box->setPalette(colours);
    placeAt(*box, 120, top, 4455, 375);
    return box;
}

}  // namespace

ReadingWindow::ReadingWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("　シート読込中"));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kLightBlue);
    setPalette(colours);
    setAutoFillBackground(true);
    setFixedSize(pixels(4680), pixels(1665));

    Text1 = makeDisplayBox(*this, QStringLiteral("Text1"), 120, true);
    Text2 = makeDisplayBox(*this, QStringLiteral("Text2"), 480, true);
    // The third box keeps the palette's own text colour.
    Text3 = makeDisplayBox(*this, QStringLiteral("Text3"), 960, false);

    gfnRoundWindow(*this, 20, 100);
}

}  // namespace nupera::ui
