#include "gui/workbook/reading_window.h"

#include "gui/widgets/round_window.h"
#include "gui/widgets/twips.h"
#include "gui/widgets/window_style.h"

namespace nupera::ui {
namespace {

QLineEdit* makeDisplayBox(QWidget& window, const QString& name, int top, bool blueText)
{
    auto* box = new QLineEdit(&window);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFrame(false);
    box->setFocusPolicy(Qt::NoFocus);
    setBoxColour(*box, window_colour::kLightViolet);
    if (blueText)
        setTextColour(*box, window_colour::kBlue);
    placeAt(*box, 120, top, 4455, 375);
    return box;
}

}  // namespace

ReadingWindow::ReadingWindow()
{
    setTitleBarOnly(*this);
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("　シート読込中"));
    setBackgroundColour(*this, window_colour::kLightViolet);
    setFixedSize(pixels(4680), pixels(1665));

    Text1 = makeDisplayBox(*this, QStringLiteral("Text1"), 120, true);
    Text2 = makeDisplayBox(*this, QStringLiteral("Text2"), 480, true);
    Text3 = makeDisplayBox(*this, QStringLiteral("Text3"), 960, false);

    gfnRoundWindow(*this, 20, 100);
}

}  // namespace nupera::ui
