/*
 * Cuts a widget to a rounded rectangle by setting a mask for its present size, and remembers the
 * requested ellipse in a dynamic property for later queries.
 */
#include "gui/widgets/round_window.h"

#include <QPainterPath>
#include <QVariant>

#include <algorithm>

namespace nupera::ui {
namespace {
constexpr char kEllipseProperty[] = "nuperaRoundingEllipse";
}

QRegion roundRectRegion(int width, int height, int ellipseWidth, int ellipseHeight)
{
    // Also keeps the bounds of the clamps below in order.
    if (width <= 0 || height <= 0)
        return QRegion();
    // Ellipse sizes are diameters, hence the halving: at width 100, an ellipse of 30 gives radius
    // 15, and one of 300 is cut to 100, radius 50.
    const double radiusX = std::clamp(ellipseWidth, 0, width) / 2.0;
    const double radiusY = std::clamp(ellipseHeight, 0, height) / 2.0;
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, width, height), radiusX, radiusY);
    return QRegion(path.toFillPolygon().toPolygon());
}

void gfnRoundWindow(QWidget& target, int ellipseWidth, int ellipseHeight)
{
    // The arguments are kept as given; only the region reflects the platform's reduction.
    target.setProperty(kEllipseProperty, QSize(ellipseWidth, ellipseHeight));
    target.setMask(roundRectRegion(target.width(), target.height(), ellipseWidth, ellipseHeight));
}

QSize roundingEllipseOf(const QWidget& widget) { return widget.property(kEllipseProperty).toSize(); }

}  // namespace nupera::ui
