/*
 * Passes row and column counts through to the table widget. Cell texts, colours, widths and
 * headings are not kept: their setters ignore what they get, and their getters return empty values
 * or 0.
 */
#include "workbook/preview_grid.h"

namespace nupera::ui {

// Placeholder until the grid is built.
PreviewGrid::PreviewGrid(QWidget* parent) : QTableWidget(parent) {}
int PreviewGrid::rows() const { return rowCount(); }
int PreviewGrid::columns() const { return QTableWidget::columnCount(); }
void PreviewGrid::setRows(int count) { setRowCount(count); }
QString PreviewGrid::cellText(int, int) const { return {}; }
void PreviewGrid::clearCells() {}
Rgb PreviewGrid::cellTextColor(int, int) const { return {}; }
Rgb PreviewGrid::cellBackground(int, int) const { return {}; }
void PreviewGrid::setCellBackground(int, int, Rgb) {}
int PreviewGrid::columnWidthTwips(int) const { return 0; }
// The qualified name is required: a plain columnCount() would call this override again without
// end.
int PreviewGrid::columnCount() const { return QTableWidget::columnCount(); }
// Qualified for the same reason.
void PreviewGrid::setColumnCount(int count) { QTableWidget::setColumnCount(count); }
void PreviewGrid::setCellText(int, int, const QString&) {}
void PreviewGrid::setCellTextColor(int, int, Rgb) {}
void PreviewGrid::setColumnWidth(int, int) {}
void PreviewGrid::setColumnHeading(int, const QString&) {}
void PreviewGrid::finishGrid() {}

}  // namespace nupera::ui
