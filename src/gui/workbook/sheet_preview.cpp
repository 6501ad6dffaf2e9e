/*
 * Copies the top of a sheet into the preview grid and sizes the columns to the text shown. The
 * grid's size is set first because the later loops take their bounds from it, and the widths come
 * after the cells because they are measured from the grid's own text.
 */
#include "gui/workbook/sheet_preview.h"

#include "engine/column_letters.h"
#include "gui/workbook/preview_grid.h"

#include <algorithm>

namespace nupera::ui {
namespace {

constexpr int kRowNumberWidth = 350;
constexpr int kNarrowWidth = 700;
constexpr int kNarrowBelow = 7;
constexpr int kTwipsPerCharacter = 190;
constexpr int kWidthLimit = 32767;

void fillCells(const cell::SheetGrid& sheet, PreviewGrid& grid)
{
    for (int row = 1; row < grid.rows(); ++row) {
        for (int column = 1; column < grid.columns(); ++column)
            grid.setCellText(row, column, sheet.text(row, column));
    }
}

void writeHeadings(PreviewGrid& grid)
{
    for (int row = 1; row < grid.rows(); ++row)
        grid.setCellText(row, 0, QString::number(row));
    for (int column = 1; column < grid.columns(); ++column)
        grid.setColumnHeading(column, columnHeading(column));
}

// The first pass leaves 350 twips only on column 0, as the second overwrites the rest. Headings
// are not measured, and an empty column gets 700.
void setWidths(PreviewGrid& grid)
{
    for (int column = 0; column < grid.columns(); ++column)
        grid.setColumnWidth(column, kRowNumberWidth);
    for (int column = 1; column < grid.columns(); ++column) {
        qsizetype longest = 0;
        for (int row = 1; row < grid.rows(); ++row)
            longest = std::max(longest, grid.cellText(row, column).size());
        grid.setColumnWidth(column, previewColumnWidth(static_cast<int>(longest)));
    }
}

}  // namespace

// 6 characters give 700 twips and 7 give 1330; 172 give 32680, while 173 would give 32870 and are
// held at 32767.
int previewColumnWidth(int longestTextLength)
{
    if (longestTextLength < kNarrowBelow)
        return kNarrowWidth;
    // Texts of more than 172 characters would pass the 16-bit width.
    return static_cast<int>(
        std::min<long long>(static_cast<long long>(kTwipsPerCharacter) * longestTextLength, kWidthLimit));
}

int showSheetPreview(const cell::SheetGrid& sheet, PreviewGrid& grid)
{
    // Returned uncut: a sheet of 100 rows gives 101, though the grid gets only 6.
    const int gridRows = sheet.rowCount() + 1;
    grid.setRows(std::min(gridRows, kPreviewRows + 1));
    grid.setColumnCount(sheet.columnCount() + 1);
    fillCells(sheet, grid);
    writeHeadings(grid);
    setWidths(grid);
    grid.scrollToOrigin();
    return gridRows;
}

}  // namespace nupera::ui
