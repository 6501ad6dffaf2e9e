#pragma once

// MSFlexGrid1, the preview grid: row 0 holds the headings and column 0 the
// row numbers, both fixed; rows 1 … 5 hold the sheet's first rows as text.
// Rows and columns are counted the grid's way, the heading row and column
// included. It is also the run's preview, which mirrors rows 1 … 5.
//
// The table's own Qt headers are hidden: row 0 and column 0 are real cells,
// drawn grey, never selectable or editable, and they stay in view while the
// rest of the grid scrolls. No cell can be edited by the user.

#include "engine/preview_sink.h"

#include <QScrollBar>
#include <QTableWidget>

#include <vector>

namespace nupera::ui {

namespace grid_color {
inline constexpr Rgb kHeading{192, 192, 192};
inline constexpr Rgb kCell{255, 255, 255};
inline constexpr Rgb kText{0, 0, 0};
}  // namespace grid_color

class PreviewGrid : public QTableWidget, public PreviewSink {
    Q_OBJECT
public:
    explicit PreviewGrid(QWidget* parent = nullptr);
    ~PreviewGrid() override;

    int rows() const;
    int columns() const;
    void setRows(int count);

    QString cellText(int row, int column) const;
    // Every cell's text emptied, and its colours back to the grid's own; the
    // size and the column widths stay.
    void clearCells();

    Rgb cellTextColor(int row, int column) const;
    Rgb cellBackground(int row, int column) const;
    void setCellBackground(int row, int column, Rgb color);

    // The width last given in twips; a column never given one reports its
    // drawn width converted to twips.
    int columnWidthTwips(int column) const;

    // Back to the top-left, as a freshly loaded sheet starts.
    void scrollToOrigin();

    static bool isHeadingCell(int row, int column) { return row == 0 || column == 0; }

    // PreviewSink
    int columnCount() const override;
    void setColumnCount(int count) override;
    void setCellText(int row, int column, const QString& text) override;
    void setCellTextColor(int row, int column, Rgb color) override;
    void setColumnWidth(int column, int twips) override;
    void setColumnHeading(int column, const QString& heading) override;
    void finishGrid() override;

    // The scroll bar under the grid for a sheet wider than the grid, or null
    // for a grid without a parent.
    QScrollBar* scrollBarBelow() const { return m_scrollBarBelow; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class FrozenView;
    class CellDelegate;

    bool holdsCell(int row, int column) const;
    QTableWidgetItem& cell(int row, int column);
    const QTableWidgetItem* findCell(int row, int column) const;
    void dressHeadingCells();
    void placeFrozenViews();
    void syncFrozenSizes();
    void fitRowsToHeight();
    void createScrollBarBelow(QWidget& parent);
    void placeScrollBarBelow();

    std::vector<int> m_widthTwips;  // -1: never set
    FrozenView* m_frozenRow = nullptr;
    FrozenView* m_frozenColumn = nullptr;
    FrozenView* m_frozenCorner = nullptr;
    QScrollBar* m_scrollBarBelow = nullptr;
};

}  // namespace nupera::ui
