/*
 * Gives a top-level window a border and caption bar of its own in place of the window manager's.
 * An OwnFrame is a child of its window and watches it through an event filter, which paints the
 * border, resizes from it and can refuse a user's close. A layout stacks the caption bar above the
 * client area and leaves the border strip uncovered, so mouse events there reach the window
 * itself. Moving is the caption bar's own work and does not pass through the filter. A dynamic
 * property on the window leads back from it to its frame.
 */
#include "gui/widgets/own_frame.h"

#include "gui/widgets/window_style.h"

#include <QCloseEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace nupera::ui {
namespace {

// The constructor stores the frame under this name and of() looks it up, so both must use the same
// one.
constexpr char kFrameProperty[] = "nuperaOwnFrame";
// A corner of a sizable frame reaches this far along each edge.
constexpr int kCornerReach = 12;

// The colours of the classic desktop the windows were designed on.
namespace frame_color {
const QColor kFace{212, 208, 200};
const QColor kLight{255, 255, 255};
const QColor kShadow{128, 128, 128};
const QColor kDarkShadow{64, 64, 64};
const QColor kActiveLeft{10, 36, 106};
const QColor kActiveRight{166, 202, 240};
const QColor kInactiveLeft{128, 128, 128};
const QColor kInactiveRight{192, 192, 192};
const QColor kActiveText{255, 255, 255};
const QColor kInactiveText{212, 208, 200};
}  // namespace frame_color

// The caption bar: the window's title on the active or inactive colours;
// dragged, it moves the window.
class CaptionBar : public QWidget {
public:
    // The window is also the bar's parent and deletes it, so the reference stays valid for the
    // bar's life.
    explicit CaptionBar(QWidget& window) : QWidget(&window), m_window(window)
    {
        setObjectName(QStringLiteral("captionBar"));
        setFixedHeight(kCaptionHeight);
        setFont(msPGothicFont(9, true));
        // Qt no longer clears the background first, which obliges paintEvent to fill the whole
        // bar; the gradient does.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Read afresh at each paint; the frame's event filter asks for a repaint when the
        // activation or the title changes.
        const bool active = m_window.isActiveWindow();
        QLinearGradient gradient(rect().topLeft(), rect().topRight());
        gradient.setColorAt(0, active ? frame_color::kActiveLeft : frame_color::kInactiveLeft);
        gradient.setColorAt(1, active ? frame_color::kActiveRight : frame_color::kInactiveRight);
        painter.fillRect(rect(), gradient);
        painter.setPen(active ? frame_color::kActiveText : frame_color::kInactiveText);
        const QRect textArea = wholeInsideWindowRegion(rect().adjusted(kTextInset, 0, -kTextInset, 0));
        // Measured against the narrowed area, so a long title ends in an ellipsis before the
        // rounded corner.
        const QString caption = fontMetrics().elidedText(m_window.windowTitle(), Qt::ElideRight, textArea.width());
        painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        m_window.activateWindow();
        // The window follows the mouse itself: a move left to the window
        // manager does not start on every one, nor from a synthetic press.
        m_following = true;
        // The distance from the window's corner to the pointer stays constant during a drag: a
        // window at (100, 50) grabbed at (130, 60) gives (30, 10), and a pointer at (200, 90) then
        // puts the window at (170, 80).
        m_grab = event->globalPosition().toPoint() - m_window.pos();
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Both conditions count: the drag must have begun on the bar, and the left button must
        // still be down in case its release never arrived here.
        if (m_following && event->buttons().testFlag(Qt::LeftButton))
            m_window.move(event->globalPosition().toPoint() - m_grab);
    }

    void mouseReleaseEvent(QMouseEvent*) override { m_following = false; }

private:
    static constexpr int kTextInset = 3;

    // The part of area (in the bar's coordinates) that the window's rounded
    // region leaves whole on every row of the bar: a caption drawn there is
    // not cut by the rounding at the window's corners.
    QRect wholeInsideWindowRegion(QRect area) const
    {
        const QRegion region = m_window.mask();
        // A window without a mask reports an empty region, which here means nothing is cut off.
        if (region.isEmpty())
            return area;
        // The mask is in window coordinates; in a sizable frame the bar starts at (4, 4).
        const QPoint offset = mapTo(&m_window, QPoint(0, 0));
        // A column counts only if all its rows lie in the region, because rounding cuts the upper
        // rows furthest.
        const auto wholeColumn = [&](int x) {
            for (int y = 0; y < height(); ++y) {
                if (!region.contains(offset + QPoint(x, y)))
                    return false;
            }
            return true;
        };
        int left = 0;
        while (left < width() - 1 && !wholeColumn(left))
            ++left;
        int right = width() - 1;
        while (right > left && !wholeColumn(right))
            --right;
        // With a bar 300 wide whose outer 6 columns are cut on each side, left is 6 and right 293,
        // so the text runs from 9 to 290. Uncut, it runs from 3 to 296, the area passed in.
        return QRect(QPoint(std::max(area.left(), left + kTextInset), area.top()),
                     QPoint(std::min(area.right(), right - kTextInset), area.bottom()));
    }

    QWidget& m_window;
    bool m_following = false;
    QPoint m_grab;
};

Qt::CursorShape cursorFor(Qt::Edges edges)
{
    const bool left = edges.testFlag(Qt::LeftEdge);
    const bool right = edges.testFlag(Qt::RightEdge);
    const bool top = edges.testFlag(Qt::TopEdge);
    const bool bottom = edges.testFlag(Qt::BottomEdge);
    // Corners are tested first, since they carry two edges and would otherwise match a single-edge
    // case below.
    if ((left && top) || (right && bottom))
        return Qt::SizeFDiagCursor;
    if ((right && top) || (left && bottom))
        return Qt::SizeBDiagCursor;
    if (left || right)
        return Qt::SizeHorCursor;
    if (top || bottom)
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

}  // namespace

OwnFrame::OwnFrame(QWidget& window, FrameKind kind) : QObject(&window), m_window(window), m_kind(kind)
{
    // setWindowFlags replaces all flags, so a dialog's type is carried over; any other window
    // becomes a plain one. The call also hides a visible window, so the frame belongs on before
    // showing.
    const Qt::WindowType type = window.windowType() == Qt::Dialog ? Qt::Dialog : Qt::Window;
    window.setWindowFlags(type | Qt::FramelessWindowHint);
    // Stored as QObject*, the very type of() asks the variant for.
    window.setProperty(kFrameProperty, QVariant::fromValue(static_cast<QObject*>(this)));

    m_captionBar = new CaptionBar(window);
    m_client = new QWidget(&window);
    m_client->setObjectName(QStringLiteral("clientArea"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(border(), border(), border(), border());
    layout->setSpacing(0);
    layout->addWidget(m_captionBar);
    // The stretch gives the client area all the height the fixed caption bar leaves.
    layout->addWidget(m_client, 1);

    window.installEventFilter(this);
    // Without tracking, moves arrive only while a button is held, and the resize cursor would not
    // appear on hovering.
    if (kind == FrameKind::Sizable)
        window.setMouseTracking(true);
}

// The new frame is not leaked: its constructor makes the window its parent, which deletes it.
OwnFrame& OwnFrame::install(QWidget& window, FrameKind kind) { return *new OwnFrame(window, kind); }

OwnFrame* OwnFrame::of(const QWidget& window)
{
    // A window without the property yields a null pointer, which the cast passes on.
    return qobject_cast<OwnFrame*>(window.property(kFrameProperty).value<QObject*>());
}

int OwnFrame::border() const { return m_kind == FrameKind::Sizable ? kSizableBorder : kFixedBorder; }

// A sizable frame takes 4 left, right and below, and 4 + 19 = 23 above.
QMargins OwnFrame::frameMargins() const { return QMargins(border(), border() + kCaptionHeight, border(), border()); }

QSize OwnFrame::clientSize() const { return m_window.size().shrunkBy(frameMargins()); }

void OwnFrame::setClientSize(QSize size)
{
    // The inverse of clientSize: a sizable client area of 292 × 173 needs a window of 300 × 200.
    const QSize outer = size.grownBy(frameMargins());
    if (m_kind == FrameKind::Fixed)
        m_window.setFixedSize(outer);
    else
        m_window.resize(outer);
}

bool OwnFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_window)
        return false;
    switch (event->type()) {
    case QEvent::Close:
        // Spontaneous events come from the window system; the program's own close() is not
        // spontaneous and still goes through. Returning true keeps the refused event from the
        // window's closeEvent.
        if (m_refuseUserClose && event->spontaneous()) {
            event->ignore();
            return true;
        }
        return false;
    case QEvent::Paint:
        // The filter runs before the window's own paintEvent, which still follows because the
        // event is passed on.
        paintBorder();
        return false;
    case QEvent::WindowTitleChange:
    case QEvent::ActivationChange:
        m_captionBar->update();
        return false;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Consumed only when a resize begins; other presses go on to the window.
        return mouse->button() == Qt::LeftButton &&
               startResize(mouse->position().toPoint(), mouse->globalPosition().toPoint());
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The held button is checked too, so a missed release does not leave the window following
        // the pointer.
        if (m_resizeEdges && mouse->buttons().testFlag(Qt::LeftButton))
            followResize(mouse->globalPosition().toPoint());
        else if (m_kind == FrameKind::Sizable)
            m_window.setCursor(cursorFor(edgesAt(mouse->position().toPoint())));
        return false;
    }
    case QEvent::MouseButtonRelease:
        m_resizeEdges = {};
        return false;
    default:
        return false;
    }
}

Qt::Edges OwnFrame::edgesAt(QPoint position) const
{
    if (m_kind != FrameKind::Sizable)
        return {};
    const int width = m_window.width();
    const int height = m_window.height();
    // Presses that widgets in the client area ignore also travel up to the window, and this test
    // keeps them from starting a resize.
    const bool onBorder = position.x() < border() || position.x() >= width - border() || position.y() < border() ||
                          position.y() >= height - border();
    if (!onBorder)
        return {};
    // Near a corner the border takes both of its edges.
    Qt::Edges edges;
    // In a window 300 × 200, (2, 8) is on the border and within 12 of both left and top, so it
    // resizes diagonally; (2, 100) takes the left edge alone.
    edges.setFlag(Qt::LeftEdge, position.x() < kCornerReach);
    edges.setFlag(Qt::RightEdge, position.x() >= width - kCornerReach);
    edges.setFlag(Qt::TopEdge, position.y() < kCornerReach);
    edges.setFlag(Qt::BottomEdge, position.y() >= height - kCornerReach);
    return edges;
}

bool OwnFrame::startResize(QPoint position, QPoint globalPosition)
{
    const Qt::Edges edges = edgesAt(position);
    if (!edges)
        return false;
    m_resizeEdges = edges;
    // Each later move is reckoned from this starting geometry, so clamping at the least size
    // leaves no drift when the pointer comes back.
    m_resizeStart = m_window.geometry();
    m_resizeGrab = globalPosition;
    return true;
}

void OwnFrame::followResize(QPoint globalPosition)
{
    // Global positions are needed, because dragging the left or top edge moves the window's own
    // origin.
    const QPoint moved = globalPosition - m_resizeGrab;
    QRect geometry = m_resizeStart;
    const QSize least(kCornerReach * 3, kCaptionHeight * 2);
    // The opposite edge stays put and limits the move: with left 100 and right 399, a drag of 350
    // stops at 399 − 36 = 363 instead of 450.
    if (m_resizeEdges.testFlag(Qt::LeftEdge))
        geometry.setLeft(std::min(geometry.left() + moved.x(), geometry.right() - least.width()));
    if (m_resizeEdges.testFlag(Qt::RightEdge))
        geometry.setRight(std::max(geometry.right() + moved.x(), geometry.left() + least.width()));
    if (m_resizeEdges.testFlag(Qt::TopEdge))
        geometry.setTop(std::min(geometry.top() + moved.y(), geometry.bottom() - least.height()));
    if (m_resizeEdges.testFlag(Qt::BottomEdge))
        geometry.setBottom(std::max(geometry.bottom() + moved.y(), geometry.top() + least.height()));
    m_window.setGeometry(geometry);
}

void OwnFrame::paintBorder()
{
    // A raised border: light outside top and left, shadows bottom and right,
    // the face colour between them and the client area.
    QPainter painter(&m_window);
    const QRect outer = m_window.rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(frame_color::kFace);
    const QRegion inside(outer.marginsRemoved(QMargins(border(), border(), border(), border())));
    // Clipped to the strip between the window's edge and the client area, so the fill leaves the
    // inside untouched.
    painter.setClipRegion(QRegion(outer) - inside);
    painter.drawRect(outer);
    painter.setClipping(false);
    painter.setBrush(Qt::NoBrush);
    const QRect line = outer.adjusted(0, 0, -1, -1);
    painter.setPen(frame_color::kFace);
    painter.drawLine(line.topLeft(), line.topRight());
    painter.drawLine(line.topLeft(), line.bottomLeft());
    // Drawn after the face lines, so the two corners they share come out dark.
    painter.setPen(frame_color::kDarkShadow);
    painter.drawLine(line.bottomLeft(), line.bottomRight());
    painter.drawLine(line.topRight(), line.bottomRight());
    const QRect second = line.adjusted(1, 1, -1, -1);
    painter.setPen(frame_color::kLight);
    painter.drawLine(second.topLeft(), second.topRight());
    painter.drawLine(second.topLeft(), second.bottomLeft());
    painter.setPen(frame_color::kShadow);
    painter.drawLine(second.bottomLeft(), second.bottomRight());
    painter.drawLine(second.topRight(), second.bottomRight());
}

QSize clientSizeOf(const QWidget& window)
{
    if (const OwnFrame* frame = OwnFrame::of(window))
        return frame->clientSize();
    return window.size();
}

}  // namespace nupera::ui
