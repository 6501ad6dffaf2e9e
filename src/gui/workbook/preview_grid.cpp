#include "gui/workbook/preview_grid.h"

#include "gui/widgets/twips.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include <algorithm>

namespace nupera::ui {
namespace {

// A row as tall as the grid's classic 240 twips.
constexpr int kRowHeightTwips = 240;
// The heading row and the five sheet rows.
constexpr int kShownRows = 6;
constexpr int kDefaultColumnTwips = 960;

QColor toColor(Rgb rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

Rgb toRgb(const QColor& color) { return Rgb{color.red(), color.green(), color.blue()}; }

}  // namespace

// The run colours the text of the cell it has just selected; a selection
// drawn in the style's highlight colours would hide that colour, so the
// selected cell is only framed.
class PreviewGrid::CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem plain(option);
        const bool selected = option.state & QStyle::State_Selected;
        plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        QStyledItemDelegate::paint(painter, plain, index);
        painter->save();
        painter->setPen(QColor(160, 160, 160));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        if (selected) {
            painter->setPen(QPen(Qt::black, 1, Qt::DotLine));
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        // The cell the arrows move from, while the grid has the focus.
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(Qt::black, 2));
            painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
        }
        painter->restore();
    }
};

// The heading row, the row-number column and their corner laid over the grid
// so that they stay in view while the cells scroll under them. They show the
// grid's own model; a wheel turned over them scrolls the grid.
class PreviewGrid::FrozenView : public QTableView {
public:
    FrozenView(PreviewGrid& grid, QAbstractItemDelegate& delegate) : QTableView(&grid)
    {
        setModel(grid.model());
        setSelectionModel(grid.selectionModel());
        setItemDelegate(&delegate);
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::NoFrame);
        setShowGrid(false);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        horizontalHeader()->hide();
        verticalHeader()->hide();
        // As narrow and as low as the grid's own rows and columns may be.
        horizontalHeader()->setMinimumSectionSize(0);
        verticalHeader()->setMinimumSectionSize(0);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollMode(grid.horizontalScrollMode());
        setVerticalScrollMode(grid.verticalScrollMode());
        // The views follow the grid's scroll bars only, never the current cell.
        setAutoScroll(false);
        setTextElideMode(Qt::ElideNone);
        setWordWrap(false);
    }

protected:
    // Qt hands an ignored wheel event on to the parent widget, which here is the grid.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

PreviewGrid::PreviewGrid(QWidget* parent) : QTableWidget(parent)
{
    auto* delegate = new CellDelegate(this);
    setItemDelegate(delegate);
    setShowGrid(false);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultSectionSize(pixels(kDefaultColumnTwips));
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setDefaultSectionSize(pixels(kRowHeightTwips));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A text wider than its column is cut at the column's edge, as the
    // widths were designed for.
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // One Tab stop: Tab goes on to the next control, the arrows move inside.
    setTabKeyNavigation(false);
    // The scroll bar of a sheet wider than the grid stands under it, not
    // over its last row.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (parent)
        createScrollBarBelow(*parent);
    QPalette colors = palette();
    colors.setColor(QPalette::Base, toColor(grid_color::kCell));
    colors.setColor(QPalette::Text, toColor(grid_color::kText));
    setPalette(colors);

    m_frozenRow = new FrozenView(*this, *delegate);
    m_frozenColumn = new FrozenView(*this, *delegate);
    m_frozenCorner = new FrozenView(*this, *delegate);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_frozenRow->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_frozenColumn->verticalScrollBar(), &QScrollBar::setValue);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { syncFrozenSizes(); });
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this] { syncFrozenSizes(); });
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this] { syncFrozenSizes(); });
    connect(model(), &QAbstractItemModel::rowsRemoved, this, [this] { syncFrozenSizes(); });
    connect(model(), &QAbstractItemModel::columnsInserted, this, [this] { syncFrozenSizes(); });
    connect(model(), &QAbstractItemModel::columnsRemoved, this, [this] { syncFrozenSizes(); });
    syncFrozenSizes();
}

PreviewGrid::~PreviewGrid() = default;

int PreviewGrid::rows() const { return rowCount(); }

int PreviewGrid::columns() const { return QTableWidget::columnCount(); }

// Overrides PreviewSink's method, which has the same name as the table's. The call must be
// qualified, or it would call itself.
int PreviewGrid::columnCount() const { return QTableWidget::columnCount(); }

// A negative count becomes 0. While there are no columns no heading cell can be made; the later
// setColumnCount() then makes them.
void PreviewGrid::setRows(int count)
{
    setRowCount(std::max(0, count));
    dressHeadingCells();
}

void PreviewGrid::setColumnCount(int count)
{
    QTableWidget::setColumnCount(std::max(0, count));
    // Added columns start as -1, and removed ones lose their width. Going from 3 columns to 5
    // keeps three entries and appends two of -1.
    m_widthTwips.resize(static_cast<std::size_t>(columns()), -1);
    dressHeadingCells();
}

bool PreviewGrid::holdsCell(int row, int column) const
{
    return row >= 0 && row < rows() && column >= 0 && column < columns();
}

// Null means either that the position is outside the grid or that nothing has created an item
// there yet; the getters treat both alike.
const QTableWidgetItem* PreviewGrid::findCell(int row, int column) const
{
    return holdsCell(row, column) ? item(row, column) : nullptr;
}

// Returns the item at a position, making it first if needed. The caller must have checked that the
// position lies in the grid. The table takes ownership of a new item through setItem(), and
// neither kind gets the editable flag.
QTableWidgetItem& PreviewGrid::cell(int row, int column)
{
    if (QTableWidgetItem* existing = item(row, column))
        return *existing;
    auto* made = new QTableWidgetItem;
    if (isHeadingCell(row, column)) {
        made->setFlags(Qt::ItemIsEnabled);
        made->setBackground(toColor(grid_color::kHeading));
        made->setTextAlignment(Qt::AlignCenter);
    } else {
        made->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        made->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    setItem(row, column, made);
    return *made;
}

// Heading cells exist even when empty, so that they are drawn grey and
// cannot be selected.
void PreviewGrid::dressHeadingCells()
{
    // The first loop covers the corner cell, so the second starts at row 1. Existing items are
    // left alone by cell(), so calling this again keeps their text and colours.
    for (int column = 0; column < columns(); ++column) {
        if (rows() > 0)
            cell(0, column);
    }
    for (int row = 1; row < rows(); ++row) {
        if (columns() > 0)
            cell(row, 0);
    }
}

QString PreviewGrid::cellText(int row, int column) const
{
    const QTableWidgetItem* found = findCell(row, column);
    return found ? found->text() : QString();
}

void PreviewGrid::setCellText(int row, int column, const QString& text)
{
    if (holdsCell(row, column))
        cell(row, column).setText(text);
}

void PreviewGrid::clearCells()
{
    // This deletes the heading items as well, so dressHeadingCells() has to make them again. Their
    // texts stay empty until they are written anew.
    clearContents();
    setCurrentItem(nullptr);
    dressHeadingCells();
}

Rgb PreviewGrid::cellTextColor(int row, int column) const
{
    const QTableWidgetItem* found = findCell(row, column);
    if (!found || found->foreground().style() == Qt::NoBrush)
        return grid_color::kText;
    return toRgb(found->foreground().color());
}

// Also makes the cell current, which moves the dotted frame to it and can scroll it into view.
// setCellBackground() leaves the current cell alone.
void PreviewGrid::setCellTextColor(int row, int column, Rgb color)
{
    if (!holdsCell(row, column))
        return;
    setCurrentCell(row, column);
    cell(row, column).setForeground(toColor(color));
}

Rgb PreviewGrid::cellBackground(int row, int column) const
{
    const QTableWidgetItem* found = findCell(row, column);
    // An unset background is a brush without a style whose colour is black. Read directly, it
    // would report a white cell as 0, 0, 0.
    if (!found || found->background().style() == Qt::NoBrush)
        return isHeadingCell(row, column) ? grid_color::kHeading : grid_color::kCell;
    return toRgb(found->background().color());
}

void PreviewGrid::setCellBackground(int row, int column, Rgb color)
{
    if (holdsCell(row, column))
        cell(row, column).setBackground(toColor(color));
}

// The given value is returned because a trip through pixels can change it: at 15 twips a pixel,
// 350 is no whole number of pixels. Columns outside the grid report 0.
int PreviewGrid::columnWidthTwips(int column) const
{
    if (column < 0 || column >= columns())
        return 0;
    const int given = m_widthTwips[static_cast<std::size_t>(column)];
    return given >= 0 ? given : twips(QTableView::columnWidth(column));
}

void PreviewGrid::setColumnWidth(int column, int twips)
{
    if (column < 0 || column >= columns())
        return;
    // Raising negative widths to 0 also keeps -1 free as the mark of a column never given a width.
    const int kept = std::max(0, twips);
    m_widthTwips[static_cast<std::size_t>(column)] = kept;
    QTableView::setColumnWidth(column, pixels(kept));
}

void PreviewGrid::setColumnHeading(int column, const QString& heading) { setCellText(0, column, heading); }

void PreviewGrid::finishGrid()
{
    syncFrozenSizes();
    // The run scrolled to each cell it coloured; the user sees the grid from
    // its first row and column again.
    scrollToOrigin();
    viewport()->update();
}

void PreviewGrid::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    fitRowsToHeight();
    placeScrollBarBelow();
    placeFrozenViews();
}

void PreviewGrid::moveEvent(QMoveEvent* event)
{
    QTableWidget::moveEvent(event);
    placeScrollBarBelow();
}

void PreviewGrid::showEvent(QShowEvent* event)
{
    QTableWidget::showEvent(event);
    placeScrollBarBelow();
}

void PreviewGrid::hideEvent(QHideEvent* event)
{
    QTableWidget::hideEvent(event);
    placeScrollBarBelow();
}

// The heading row and five sheet rows are whole in the grid's height: a
// row is as tall as the classic 240 twips where the grid has the room, and
// shorter where it has not.
void PreviewGrid::fitRowsToHeight()
{
    const int room = height() - 2 * frameWidth();
    const int rowHeight = std::clamp(room / kShownRows, 1, pixels(kRowHeightTwips));
    if (verticalHeader()->defaultSectionSize() == rowHeight)
        return;
    verticalHeader()->setDefaultSectionSize(rowHeight);
    for (int row = 0; row < rows(); ++row)
        setRowHeight(row, rowHeight);
    syncFrozenSizes();
}

void PreviewGrid::createScrollBarBelow(QWidget& parent)
{
    m_scrollBarBelow = new QScrollBar(Qt::Horizontal, &parent);
    m_scrollBarBelow->setObjectName(QStringLiteral("MSFlexGrid1_scrollBar"));
    m_scrollBarBelow->setFocusPolicy(Qt::NoFocus);
    m_scrollBarBelow->hide();
    QScrollBar* own = horizontalScrollBar();
    connect(own, &QScrollBar::rangeChanged, this, [this](int minimum, int maximum) {
        m_scrollBarBelow->setRange(minimum, maximum);
        m_scrollBarBelow->setPageStep(horizontalScrollBar()->pageStep());
        m_scrollBarBelow->setSingleStep(horizontalScrollBar()->singleStep());
        placeScrollBarBelow();
    });
    connect(own, &QScrollBar::valueChanged, m_scrollBarBelow, &QScrollBar::setValue);
    connect(m_scrollBarBelow, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
}

void PreviewGrid::placeScrollBarBelow()
{
    if (!m_scrollBarBelow)
        return;
    const int extent = m_scrollBarBelow->sizeHint().height();
    m_scrollBarBelow->setGeometry(x(), y() + height(), width(), extent);
    m_scrollBarBelow->setPageStep(horizontalScrollBar()->pageStep());
    m_scrollBarBelow->setVisible(isVisible() && horizontalScrollBar()->maximum() > 0);
}

// The overlays have headers of their own, so sizes are copied column by column and row by row. If
// they differed, the same scroll position would show headings beside the wrong cells.
void PreviewGrid::syncFrozenSizes()
{
    for (FrozenView* view : {m_frozenRow, m_frozenColumn, m_frozenCorner}) {
        if (!view)
            return;
        for (int column = 0; column < columns(); ++column)
            view->setColumnWidth(column, QTableView::columnWidth(column));
        for (int row = 0; row < rows(); ++row)
            view->setRowHeight(row, rowHeight(row));
    }
    placeFrozenViews();
}

void PreviewGrid::scrollToOrigin()
{
    // The arrows start from the first cell of the sheet; a current cell left
    // further on would scroll the grid back to it when the grid is shown.
    if (rows() > 1 && columns() > 1)
        setCurrentCell(1, 1, QItemSelectionModel::NoUpdate);
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void PreviewGrid::placeFrozenViews()
{
    if (!m_frozenRow)
        return;
    // The views are children of the grid, not of its viewport, so they are placed by the
    // viewport's position within the grid. Heading sizes are capped at the viewport's, and a strip
    // of size 0 is hidden.
    const QRect area = viewport()->geometry();
    const int headingHeight = rows() > 0 ? std::min(rowHeight(0), area.height()) : 0;
    const int numberWidth = columns() > 0 ? std::min(QTableView::columnWidth(0), area.width()) : 0;
    m_frozenRow->setGeometry(area.left(), area.top(), area.width(), headingHeight);
    m_frozenColumn->setGeometry(area.left(), area.top(), numberWidth, area.height());
    m_frozenCorner->setGeometry(area.left(), area.top(), numberWidth, headingHeight);
    m_frozenRow->setVisible(headingHeight > 0);
    m_frozenColumn->setVisible(numberWidth > 0);
    m_frozenCorner->setVisible(headingHeight > 0 && numberWidth > 0);
    // A scroll bar clamps its value to its range, which depends on the view's size. The positions
    // are therefore copied again after the views have been resized.
    m_frozenRow->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    m_frozenColumn->verticalScrollBar()->setValue(verticalScrollBar()->value());
    // The three overlap at the top left. The corner is raised last, so neither the scrolled
    // heading row nor the scrolled number column shows through there.
    m_frozenColumn->raise();
    m_frozenRow->raise();
    m_frozenCorner->raise();
}

}  // namespace nupera::ui
