/*
 * Builds a fixed-size window with three borderless, read-only text boxes that look like plain text
 * on the background. The boxes start empty, and the caller sets their texts before showing the
 * window.
 */
#include "gui/workbook/reading_window.h"

#include "gui/widgets/own_frame.h"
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
    // Read-only still allows a caret and keyboard focus; refusing focus makes the box behave like
    // a label.
    box->setFocusPolicy(Qt::NoFocus);
    setBoxColor(*box, window_color::kLightViolet);
    if (blueText)
        setTextColor(*box, window_color::kBlue);
    placeAt(*box, 120, top, 4455, 375);
    return box;
}

}  // namespace

ReadingWindow::ReadingWindow()
{
    setObjectName(QStringLiteral("Form1"));
    OwnFrame& frame = OwnFrame::install(*this, FrameKind::Fixed);
    // It stands in for the main window while a sheet is read; closed, it
    // would leave no window at all.
    frame.refuseUserClose();
    setWindowTitle(QStringLiteral("　シート読込中"));
    setBackgroundColor(*this, window_color::kLightViolet);
    setFont(programFont());
    frame.setClientSize(QSize(pixels(4680), pixels(1665)));

    // The boxes belong to the frame's client area, so their positions count from there rather than
    // from the outer window.
    QWidget& client = frame.clientArea();
    Text1 = makeDisplayBox(client, QStringLiteral("Text1"), 120, true);
    Text2 = makeDisplayBox(client, QStringLiteral("Text2"), 480, true);
    Text3 = makeDisplayBox(client, QStringLiteral("Text3"), 960, false);

    gfnRoundWindow(*this, 20, 100);
}

}  // namespace nupera::ui
