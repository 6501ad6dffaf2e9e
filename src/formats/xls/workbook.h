#pragma once

// The workbook engine: reads and edits Excel 97–2003 workbooks (BIFF8 in an
// OLE2 compound file) in process, and saves them in place without losing
// anything it did not edit. Every failure is a nupera::Error (base/error.h).

#include "base/error.h"
#include "base/file_identity.h"
#include "formats/cell/workbook_interface.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace nupera::xls {

inline constexpr int kMaxRows = 65536;
inline constexpr int kMaxColumns = 256;

using cell::SheetGrid;
using cell::ValueKind;

class WorkbookData;  // the parsed workbook; private to the engine
class SheetData;

// One worksheet of an open workbook. Owned by its Workbook; valid while it is.
// Rows 1 … 65,536, columns 1 … 256; anything else is ErrorCode::CellOutOfRange.
class Worksheet final : public book::Worksheet {
public:
    QString name() const override;
    int maxRows() const override { return kMaxRows; }
    int maxColumns() const override { return kMaxColumns; }

    // The last row and column that hold a value; 0 when no cell does.
    int lastRow() const override;
    int lastColumn() const override;

    // The sheet as texts, rows 1 … lastRow(), columns 1 … min(lastColumn(), maxColumns).
    SheetGrid readGrid(int maxColumns = book::kPreviewColumns) const override;

    ValueKind kind(int row, int column) const override;
    // The cell as the grid shows it (an error value as "#N/A" and so on).
    QString displayText(int row, int column) const override;
    // The cell's value as text for the conversion; an error value has no text
    // form and throws ErrorCode::CellValueHasNoText.
    QString valueText(int row, int column) const override;

    // The cell holds this text as a string, whatever it held before (a
    // formula is replaced); its formatting stays. Creates the cell if needed.
    // The empty text empties the cell, as setEmpty() does.
    void setText(int row, int column, const QString& text) override;
    // The cell loses its value and keeps its formatting.
    void setEmpty(int row, int column) override;
    // The value of one cell into another, type and all: a number stays a
    // number, a formula's cached result becomes a constant. The target keeps
    // its own formatting. Copying a cell onto itself changes nothing.
    void copyValue(int fromRow, int fromColumn, int toRow, int toColumn) override;
    // The cell's font colour as the automation's ColorIndex (0 automatic);
    // every other formatting of the cell stays.
    void setFontColorIndex(int row, int column, int colorIndex) override;
    // The built-in text number format "@".
    void setTextFormat(int row, int column) override;

    // Up to textsPerRow cells of each row up to lastRow() are about to get a
    // text, newCellsPerRow of them cells the row does not have yet: the
    // string index and the room for the new cells are made now, so that a
    // caller who has to wait for something else anyway can pay for them
    // before its first write.
    void reserveForWrites(int textsPerRow, int newCellsPerRow) override;
    // The engine reads every string when it opens a workbook: nothing to fetch ahead.
    void expectTexts(std::span<const QStringView>) override {}

    // What the automation reads back of a cell's format: its font colour as
    // a ColorIndex (0 automatic) and whether its number format is "@".
    int fontColorIndex(int row, int column) const override;
    bool hasTextFormat(int row, int column) const override;

private:
    friend class Workbook;
    Worksheet(WorkbookData& book, int sheetIndex);
    WorkbookData* m_book;
    int m_index;
};

class Workbook final : public book::Workbook {
public:
    // Reads the file; it stays closed on disk while the workbook is open.
    static std::unique_ptr<Workbook> open(const QString& path);
    // The same parsing and errors for a file already in memory (path() is
    // empty; save() is an error, saveAs() works).
    static std::unique_ptr<Workbook> openFromBytes(const QByteArray& bytes);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    book::Format format() const override { return book::Format::Xls; }
    QString path() const override;

    // Worksheets only, in workbook order, named as the user sees them.
    QStringList worksheetNames() const override;
    // ErrorCode::WorksheetNotFound when there is none of that exact name.
    Worksheet& worksheet(const QString& name) override;

    bool isModified() const override;

    // Replaces the file atomically: the new file is written beside it,
    // flushed, then renamed over it. Keeps the file's permissions; a symbolic
    // link keeps pointing at its (replaced) target. Refuses a read-only file,
    // a file with hard links, one open in another program, and one that is
    // not the file that was read any more (base/atomic_save.h).
    void save() override;
    // Writes the edited workbook to another path the same way; the original
    // file stays untouched and this workbook now belongs to the new path.
    void saveAs(const QString& path) override;

private:
    explicit Workbook(std::unique_ptr<WorkbookData> data);
    std::unique_ptr<WorkbookData> m_data;
    std::vector<std::unique_ptr<Worksheet>> m_sheets;
    // The file as it was read (or last saved): what save() may replace.
    std::optional<FileIdentity> m_readIdentity;
};

}  // namespace nupera::xls
