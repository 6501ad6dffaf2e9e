#pragma once

// What the conversion needs of one worksheet. The workbook engine serves it
// through an adapter; tests serve it from memory. Rows and columns are
// 1-based sheet coordinates.

#include <QString>

#include <span>

namespace nupera {

class SheetAccess {
public:
    virtual ~SheetAccess() = default;

    // The last row and column that hold a value; 0 when no cell does.
    virtual int lastRow() const = 0;
    virtual int lastColumn() const = 0;
    // The format's last row: 65,536 in an .xls sheet, 1,048,576 in an .xlsx one.
    virtual int lastRowOfFormat() const { return 65536; }

    // The value as text (empty for an empty cell, a number in its usual
    // form); an error value has no text and throws CellValueHasNoText.
    virtual QString valueText(int row, int column) const = 0;
    virtual bool isEmpty(int row, int column) const = 0;

    virtual void setText(int row, int column, const QString& text) = 0;
    // Loses the value, keeps the formatting.
    virtual void setEmpty(int row, int column) = 0;
    // Type and all: a number stays a number. Onto itself it changes nothing.
    virtual void copyValue(int fromRow, int fromColumn, int toRow, int toColumn) = 0;
    // The automation's ColorIndex; 0 is the automatic colour.
    virtual void setFontColorIndex(int row, int column, int colorIndex) = 0;
    // The built-in text number format "@".
    virtual void setTextFormat(int row, int column) = 0;
    // A hint of the texts the next writes will give, in their order: the
    // sheet may fetch ahead what finding them takes. Changes nothing.
    virtual void expectTexts(std::span<const QStringView> texts) { static_cast<void>(texts); }
};

// The workbook a run edits: one named sheet, saved once at the very end.
class RunWorkbook {
public:
    virtual ~RunWorkbook() = default;
    // ErrorCode::WorksheetNotFound when the workbook has no such worksheet.
    virtual SheetAccess& worksheet(const QString& name) = 0;
    virtual void save() = 0;
};

}  // namespace nupera
