#pragma once

// A workbook of either format behind one interface, for everything above the
// engines: the sheet list, the preview, the run and the command-line tools.
// The format is told from the file's content, never from its name: an OLE2
// compound file goes to the .xls engine (which also tells an encrypted
// Office Open XML package, 1006), a ZIP package to the .xlsx engine (which
// refuses an .xlsb, 1019); anything else is NotCompoundFile (1003).

#include "formats/cell/sheet_grid.h"
#include "formats/cell/value_kind.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <span>

namespace nupera::book {

using cell::SheetGrid;
using cell::ValueKind;

enum class Format { Xls, Xlsx };

// The preview shows at most this many columns, whatever the format holds.
inline constexpr int kPreviewColumns = 256;

class Worksheet {
public:
    virtual ~Worksheet() = default;
    virtual QString name() const = 0;
    // The format's last row and column: 65,536 × 256 or 1,048,576 × 16,384.
    virtual int maxRows() const = 0;
    virtual int maxColumns() const = 0;

    virtual int lastRow() const = 0;
    virtual int lastColumn() const = 0;
    // Rows 1 … lastRow(), columns 1 … min(lastColumn(), maxColumns).
    virtual SheetGrid readGrid(int maxColumns = kPreviewColumns) const = 0;
    virtual ValueKind kind(int row, int column) const = 0;
    virtual QString displayText(int row, int column) const = 0;
    virtual QString valueText(int row, int column) const = 0;

    virtual void setText(int row, int column, const QString& text) = 0;
    virtual void setEmpty(int row, int column) = 0;
    virtual void copyValue(int fromRow, int fromColumn, int toRow, int toColumn) = 0;
    virtual void setFontColorIndex(int row, int column, int colorIndex) = 0;
    virtual void setTextFormat(int row, int column) = 0;
    // A hint of what a run will write into every row: texts, and new cells.
    virtual void reserveForWrites(int textsPerRow, int newCellsPerRow) = 0;
    // A hint of the texts the next writes will give; changes nothing.
    virtual void expectTexts(std::span<const QStringView> texts) = 0;

    virtual int fontColorIndex(int row, int column) const = 0;
    virtual bool hasTextFormat(int row, int column) const = 0;
};

class Workbook {
public:
    virtual ~Workbook() = default;
    virtual Format format() const = 0;
    virtual QString path() const = 0;
    virtual QStringList worksheetNames() const = 0;
    // ErrorCode::WorksheetNotFound when there is none of that exact name.
    virtual Worksheet& worksheet(const QString& name) = 0;
    virtual bool isModified() const = 0;
    // Atomically in place, or to another path (the original stays untouched).
    virtual void save() = 0;
    virtual void saveAs(const QString& path) = 0;
};

// Opens the file with the engine its content calls for.
std::unique_ptr<Workbook> openWorkbook(const QString& path);

}  // namespace nupera::book
