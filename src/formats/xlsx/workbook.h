#pragma once

// The .xlsx engine: reads and edits Office Open XML workbooks (.xlsx, .xlsm;
// transitional and strict) in process, and saves them in place without
// losing anything it did not edit: every ZIP entry but the edited parts keeps
// its compressed bytes, and within the edited parts every byte outside the
// edited cells and the counts that follow from them stays. Every failure is a
// nupera::Error (base/error.h). Cells read and are written as the .xls engine
// reads and writes them.

#include "base/error.h"
#include "base/file_identity.h"
#include "formats/cell/workbook_interface.h"
#include "formats/xlsx/limits.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace nupera::xlsx {

using cell::SheetGrid;
using cell::ValueKind;

class WorkbookData;  // the parsed package; private to the engine

// One worksheet of an open workbook. Owned by its Workbook; valid while it is.
// Rows 1 … 1,048,576, columns 1 … 16,384; anything else is CellOutOfRange.
class Worksheet final : public book::Worksheet {
public:
    QString name() const override;
    int maxRows() const override { return kMaxRows; }
    int maxColumns() const override { return kMaxColumns; }

    // The last row and column that hold a value; 0 when no cell does.
    int lastRow() const override;
    int lastColumn() const override;

    // The sheet as texts, rows 1 … lastRow(), columns 1 … min(lastColumn(), maxColumns).
    SheetGrid readGrid(int maxColumns = kMaxColumns) const override;

    ValueKind kind(int row, int column) const override;
    QString displayText(int row, int column) const override;
    // Throws CellValueHasNoText for an error value.
    QString valueText(int row, int column) const override;

    // As the .xls engine: a string (a formula is replaced), the formatting stays.
    void setText(int row, int column, const QString& text) override;
    void setEmpty(int row, int column) override;
    void copyValue(int fromRow, int fromColumn, int toRow, int toColumn) override;
    void setFontColorIndex(int row, int column, int colorIndex) override;
    void setTextFormat(int row, int column) override;
    // A hint of what a run will write into every row: each row that holds a
    // value makes room for its new cells now, once, instead of growing (and
    // leaving half its room unused) at the first write, and the shared
    // strings make room for a new text in each.
    void reserveForWrites(int textsPerRow, int newCellsPerRow) override;
    // A hint of the texts the next writes will give, in their order: the
    // shared strings fetch ahead where they will look for each. Changes nothing.
    void expectTexts(std::span<const QStringView> texts) override;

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
    static std::unique_ptr<Workbook> open(const QString& path);
    static std::unique_ptr<Workbook> openFromBytes(const QByteArray& bytes);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    book::Format format() const override { return book::Format::Xlsx; }
    QString path() const override;
    QStringList worksheetNames() const override;
    Worksheet& worksheet(const QString& name) override;
    bool isModified() const override;

    // Through the project's atomic replace (a temporary file beside the
    // workbook, flushed, renamed over it), with its refusals: a read-only
    // file, a second name, another program's lock, a file changed since read.
    void save() override;
    void saveAs(const QString& path) override;
    // The edited package as bytes, for tests and fuzzers.
    QByteArray savedBytes() const;

private:
    explicit Workbook(std::unique_ptr<WorkbookData> data);
    std::unique_ptr<WorkbookData> m_data;
    std::vector<std::unique_ptr<Worksheet>> m_sheets;
    std::optional<FileIdentity> m_readIdentity;  // the file as read, or as last saved
};

// Whether the bytes begin as a ZIP archive does.
bool hasZipSignature(const QByteArray& header);

}  // namespace nupera::xlsx
