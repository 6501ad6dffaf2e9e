#pragma once

// A workbook of either format as everything above the engines sees it: the
// sheet list, the preview, the run and the command-line tools. Each engine
// implements it once; the engines' own tests and tools use their classes
// directly.

#include "formats/cell/sheet_grid.h"
#include "formats/cell/value_kind.h"

#include <QString>
#include <QStringList>

#include <span>

namespace nupera::book {

using cell::SheetGrid;
using cell::ValueKind;

enum class Format { Xls, Xlsx };

// The preview shows at most this many columns, whatever the format holds.
inline constexpr int kPreviewColumns = 256;

// One worksheet of an open workbook. Owned by its Workbook; valid while it
// is. Rows and columns are 1-based; a cell outside the format's sheet is
// ErrorCode::CellOutOfRange.
class Worksheet {
public:
    virtual ~Worksheet() = default;
    virtual QString name() const = 0;
    // The format's last row and column: 65,536 × 256 or 1,048,576 × 16,384.
    virtual int maxRows() const = 0;
    virtual int maxColumns() const = 0;

    // The last row and column that hold a value; 0 when no cell does.
    virtual int lastRow() const = 0;
    virtual int lastColumn() const = 0;
    // The sheet as texts, rows 1 … lastRow(), columns 1 … min(lastColumn(), maxColumns).
    virtual SheetGrid readGrid(int maxColumns = kPreviewColumns) const = 0;

    virtual ValueKind kind(int row, int column) const = 0;
    // The cell as the grid shows it (an error value as "#N/A" and so on).
    virtual QString displayText(int row, int column) const = 0;
    // The cell's value as text for the conversion (empty for an empty cell, a
    // number in its usual form); an error value has no text form and throws
    // ErrorCode::CellValueHasNoText.
    virtual QString valueText(int row, int column) const = 0;

    // The cell holds this text as a string, whatever it held before (a
    // formula is replaced); its formatting stays. Creates the cell if needed.
    // The empty text empties the cell, as setEmpty() does.
    virtual void setText(int row, int column, const QString& text) = 0;
    // The cell loses its value and keeps its formatting.
    virtual void setEmpty(int row, int column) = 0;
    // The value of one cell into another, type and all: a number stays a
    // number, a formula's cached result becomes a constant. The target keeps
    // its own formatting. Copying a cell onto itself changes nothing.
    virtual void copyValue(int fromRow, int fromColumn, int toRow, int toColumn) = 0;
    // The cell's font colour as the automation's ColorIndex (0 automatic);
    // every other formatting of the cell stays.
    virtual void setFontColorIndex(int row, int column, int colorIndex) = 0;
    // The built-in text number format "@".
    virtual void setTextFormat(int row, int column) = 0;
    // A hint of what a run will write into every row: up to textsPerRow
    // texts, newCellsPerRow of them in cells the row does not have yet.
    virtual void reserveForWrites(int textsPerRow, int newCellsPerRow) = 0;
    // A hint of the texts the next writes will give, in their order: the
    // sheet may fetch ahead what finding them takes. Changes nothing.
    virtual void expectTexts(std::span<const QStringView> texts) = 0;

    // What the automation reads back of a cell's format: its font colour as
    // a ColorIndex (0 automatic) and whether its number format is "@".
    virtual int fontColorIndex(int row, int column) const = 0;
    virtual bool hasTextFormat(int row, int column) const = 0;
};

class Workbook {
public:
    virtual ~Workbook() = default;
    virtual Format format() const = 0;
    virtual QString path() const = 0;
    // Worksheets only, in workbook order, named as the user sees them.
    virtual QStringList worksheetNames() const = 0;
    // ErrorCode::WorksheetNotFound when there is none of that exact name.
    virtual Worksheet& worksheet(const QString& name) = 0;
    virtual bool isModified() const = 0;
    // Atomically in place, or to another path (the original stays untouched
    // and the workbook now belongs to the new path).
    virtual void save() = 0;
    virtual void saveAs(const QString& path) = 0;
};

}  // namespace nupera::book
