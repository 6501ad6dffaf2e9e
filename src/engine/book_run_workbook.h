/*
 * Lets a run work on SheetAccess and RunWorkbook without knowing the book types behind them.
 * BookRunWorkbook owns the workbook and one BookSheet per sheet name asked for; a BookSheet passes
 * its calls on to a worksheet it does not own.
 */
#pragma once

// The run's view of a workbook of either engine (.xls or .xlsx).

#include "engine/sheet_access.h"
#include "formats/workbook/workbook_file.h"

#include <map>
#include <memory>

namespace nupera {

class BookSheet final : public SheetAccess {
public:
    explicit BookSheet(book::Worksheet& sheet) : m_sheet(sheet) {}

    int lastRow() const override { return m_sheet.lastRow(); }
    int lastColumn() const override { return m_sheet.lastColumn(); }
    int lastRowOfFormat() const override { return m_sheet.maxRows(); }
    QString valueText(int row, int column) const override { return m_sheet.valueText(row, column); }
    // The kind of the cell decides, not its text, so an empty valueText() alone does not make a
    // cell empty.
    bool isEmpty(int row, int column) const override { return m_sheet.kind(row, column) == book::ValueKind::Empty; }
    void setText(int row, int column, const QString& text) override { m_sheet.setText(row, column, text); }
    void setEmpty(int row, int column) override { m_sheet.setEmpty(row, column); }
    void copyValue(int fromRow, int fromColumn, int toRow, int toColumn) override
    {
        m_sheet.copyValue(fromRow, fromColumn, toRow, toColumn);
    }
    void setFontColorIndex(int row, int column, int colorIndex) override
    {
        m_sheet.setFontColorIndex(row, column, colorIndex);
    }
    void setTextFormat(int row, int column) override { m_sheet.setTextFormat(row, column); }
    void expectTexts(std::span<const QStringView> texts) override { m_sheet.expectTexts(texts); }

private:
    // Belongs to the workbook, which has to outlive this object.
    book::Worksheet& m_sheet;
};

class BookRunWorkbook final : public RunWorkbook {
public:
    // With a saveAsPath the edited workbook goes there and the original file
    // stays untouched.
    explicit BookRunWorkbook(std::unique_ptr<book::Workbook> workbook, QString saveAsPath = QString());

    // Gives no saveAsPath, so save() writes back to the workbook's own file.
    static std::unique_ptr<RunWorkbook> open(const QString& path);

    SheetAccess& worksheet(const QString& name) override;
    void save() override;

private:
    // Declared before m_sheets, so it is destroyed after the sheets that refer into it.
    std::unique_ptr<book::Workbook> m_workbook;
    // Empty means saving in place.
    QString m_saveAsPath;
    std::map<QString, std::unique_ptr<BookSheet>> m_sheets;
};

}  // namespace nupera
