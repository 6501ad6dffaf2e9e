/*
 * Builds the whole notice window in its constructor: the frame first, then two red notices and a
 * read-only progress line on the frame's client area, measured in twips. The progress text is
 * written from outside through Text1.
 */
#include "gui/shell/processing_window.h"

#include "gui/widgets/own_frame.h"
#include "gui/widgets/round_window.h"
#include "gui/widgets/twips.h"
#include "gui/widgets/window_style.h"

namespace nupera::ui {
namespace {

const QColor kRed{255, 0, 0};
constexpr double kNoticePoints = 14.25;
constexpr double kProgressPoints = 9;

QLabel* createNotice(const QString& text, int top, QWidget& window)
{
    auto* label = new QLabel(text, &window);
    label->setFont(msPGothicFont(kNoticePoints, true));
    setTextColor(*label, kRed);
    // From left 240 the width 4215 ends at 4455, inside the client area's 4680.
    placeAt(*label, 240, top, 4215, 375);
    return label;
}

}  // namespace

ProcessingWindow::ProcessingWindow()
{
    setObjectName(QStringLiteral("処理中画面"));
    OwnFrame& frame = OwnFrame::install(*this, FrameKind::Fixed);
    // Closing it would leave the run to finish unseen, with no window at all.
    frame.refuseUserClose();
    setWindowTitle(QStringLiteral("ヌペラ北海道　住所の修正中"));
    setBackgroundColor(*this, window_color::kLightViolet);
    setFont(msPGothicFont(kProgressPoints, true));
    frame.setClientSize(QSize(pixels(4680), pixels(1950)));
    QWidget& client = frame.clientArea();

    Label1 = createNotice(QStringLiteral("  処理中です。"), 240, client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = createNotice(QStringLiteral("  暫くお待ちください。"), 600, client);
    Label2->setObjectName(QStringLiteral("Label2"));

    // Output only: it takes no focus and shows no text cursor.
    Text1 = new QLineEdit(&client);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFrame(false);
    Text1->setReadOnly(true);
    Text1->setFocusPolicy(Qt::NoFocus);
    Text1->setFont(msPGothicFont(kProgressPoints, true));
    setTextColor(*Text1, window_color::kBlue);
    // The right edge is 240 + 4335 = 4575 and the bottom 1200 + 495 = 1695, both within the 4680 ×
    // 1950 client area.
    placeAt(*Text1, 240, 1200, 4335, 495);

    // Comes after setClientSize, so that the rounding meets the window's final size.
    gfnRoundWindow(*this, 100, 100);
}

}  // namespace nupera::ui
