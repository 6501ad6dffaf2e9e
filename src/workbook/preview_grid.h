#pragma once

// MSFlexGrid1, the preview grid: row 0 holds the headings and column 0 the
// row numbers, both fixed; rows 1 … 5 hold the sheet's first rows as text.
// Rows and columns are counted the grid's way, the heading row and column
// included. It is also the run's preview, which mirrors rows 1 … 5.

#include "engine/preview_sink.h"

#include <QTableWidget>

namespace nupera::ui {

class PreviewGrid : public QTableWidget, public PreviewSink {
    Q_OBJECT
public:
    explicit PreviewGrid(QWidget* parent = nullptr);

    int rows() const;
    int columns() const;
    void setRows(int count);

    QString cellText(int row, int column) const;
    // Every cell's text emptied; the size stays.
    void clearCells();

    Rgb cellTextColor(int row, int column) const;
    Rgb cellBackground(int row, int column) const;
    void setCellBackground(int row, int column, Rgb color);

    int columnWidthTwips(int column) const;

    // PreviewSink
    int columnCount() const override;
    void setColumnCount(int count) override;
    void setCellText(int row, int column, const QString& text) override;
    void setCellTextColor(int row, int column, Rgb color) override;
    void setColumnWidth(int column, int twips) override;
    void setColumnHeading(int column, const QString& heading) override;
    void finishGrid() override;
};

}  // namespace nupera::ui
