#pragma once

// The preview of a sheet read whole: the grid gets the sheet's columns and at
// most its first five rows, the row numbers, the column headings, and widths
// from the longest text shown in each column.

#include "formats/cell/sheet_grid.h"

#include <QString>

namespace nupera::ui {

class PreviewGrid;

inline constexpr int kPreviewRows = 5;

// 700 twips for texts shorter than 7 characters, 190 a character beyond,
// at most the largest width the grid's 16-bit widths hold.
int previewColumnWidth(int longestTextLength);

// Fills the grid from the sheet; returns グリッド行数, the sheet's rows + 1.
int showSheetPreview(const cell::SheetGrid& sheet, PreviewGrid& grid);

}  // namespace nupera::ui
