#pragma once

// A small window that draws its own frame and caption bar. A window manager
// frames a window as it likes: its frame is not cut by the window's rounded
// region (the corners show black inside a square frame), and it may put
// minimise, maximise and close boxes on the title bar whatever the window
// asks for. A window that frames itself is whole inside its region and shows
// its caption and nothing else on its title bar.
//
// Dragging the caption bar moves the window; a sizable frame resizes it from
// its edges and corners. The window's controls go into its client area, so
// that their design positions stay those of the client area.

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace nupera::ui {

enum class FrameKind { Fixed, Sizable };

// Frame widths, in pixels: a fixed single border, a sizable border, the caption bar.
inline constexpr int kFixedBorder = 3;
inline constexpr int kSizableBorder = 4;
inline constexpr int kCaptionHeight = 19;

class OwnFrame : public QObject {
    Q_OBJECT
public:
    // Takes the window manager's frame off a top-level window and gives it
    // one of its own, with a caption bar that shows the window's title.
    static OwnFrame& install(QWidget& window, FrameKind kind);
    // The frame of a window, or null for a window framed by the window manager.
    static OwnFrame* of(const QWidget& window);

    QWidget& clientArea() { return *m_client; }
    QWidget& captionBar() { return *m_captionBar; }
    FrameKind kind() const { return m_kind; }

    // The frame around the client area.
    QMargins frameMargins() const;
    QSize clientSize() const;
    // Sizes the window so that its client area has this size; a fixed frame
    // keeps the window at that size.
    void setClientSize(QSize size);

    // A window that only the program closes: a close asked for by the user
    // (the window manager's close command, Alt+F4) changes nothing.
    void refuseUserClose() { m_refuseUserClose = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OwnFrame(QWidget& window, FrameKind kind);
    int border() const;
    Qt::Edges edgesAt(QPoint position) const;
    void paintBorder();
    bool startResize(QPoint position, QPoint globalPosition);
    void followResize(QPoint globalPosition);

    QWidget& m_window;
    FrameKind m_kind;
    QWidget* m_captionBar = nullptr;
    QWidget* m_client = nullptr;
    bool m_refuseUserClose = false;
    // The resize under way: the edges dragged, and where they started.
    Qt::Edges m_resizeEdges;
    QRect m_resizeStart;
    QPoint m_resizeGrab;
};

// The client area's size of any top-level window: the window's own size for
// one framed by the window manager.
QSize clientSizeOf(const QWidget& window);

}  // namespace nupera::ui
