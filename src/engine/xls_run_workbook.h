/*
 * Passes the run's cell reads and writes straight to the .xls engine, which holds the cell data.
 * XlsRunWorkbook owns the engine's workbook and makes an XlsSheet on the first request for a name.
 * save() goes back through that workbook, in place unless a path was given.
 */
#pragma once

// The run's view of a workbook of the .xls engine.

#include "engine/sheet_access.h"
#include "formats/xls/workbook.h"

#include <map>
#include <memory>

namespace nupera {

class XlsSheet final : public SheetAccess {
public:
    explicit XlsSheet(xls::Worksheet& sheet) : m_sheet(sheet) {}

    int lastRow() const override { return m_sheet.lastRow(); }
    int lastColumn() const override { return m_sheet.lastColumn(); }
    QString valueText(int row, int column) const override { return m_sheet.valueText(row, column); }
    bool isEmpty(int row, int column) const override { return m_sheet.kind(row, column) == xls::ValueKind::Empty; }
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

private:
    // Not owned: the engine's sheet must outlive this adapter.
    xls::Worksheet& m_sheet;
};

class XlsRunWorkbook final : public RunWorkbook {
public:
    // With a saveAsPath the edited workbook goes there and the original file
    // stays untouched.
    explicit XlsRunWorkbook(std::unique_ptr<xls::Workbook> workbook, QString saveAsPath = QString());

    // Gives no saveAsPath, so save() writes to the file that was opened.
    static std::unique_ptr<RunWorkbook> open(const QString& path);

    SheetAccess& worksheet(const QString& name) override;
    void save() override;

private:
    std::unique_ptr<xls::Workbook> m_workbook;
    QString m_saveAsPath;
    // Declared after m_workbook and so destroyed before it, as the adapters refer to sheets of
    // that workbook.
    std::map<QString, std::unique_ptr<XlsSheet>> m_sheets;
};

}  // namespace nupera
