#include "formats/workbook/workbook_file.h"

#include "base/error.h"
#include "base/opened_workbook_file.h"
#include "formats/xls/workbook.h"
#include "formats/xlsx/workbook.h"

#include <QFile>

#include <map>

namespace nupera::book {
namespace {

template <typename EngineSheet>
class SheetOf final : public Worksheet {
public:
    SheetOf(EngineSheet& sheet, int maxRows, int maxColumns)
        : m_sheet(sheet),
          m_maxRows(maxRows),
          m_maxColumns(maxColumns)
    {
    }

    QString name() const override { return m_sheet.name(); }
    int maxRows() const override { return m_maxRows; }
    int maxColumns() const override { return m_maxColumns; }
    int lastRow() const override { return m_sheet.lastRow(); }
    int lastColumn() const override { return m_sheet.lastColumn(); }
    SheetGrid readGrid(int maxColumns) const override
    {
        if constexpr (std::is_same_v<EngineSheet, xls::Worksheet>)
            return m_sheet.readGrid();  // never wider than 256 columns
        else
            return m_sheet.readGrid(maxColumns);
    }
    ValueKind kind(int row, int column) const override { return m_sheet.kind(row, column); }
    QString displayText(int row, int column) const override { return m_sheet.displayText(row, column); }
    QString valueText(int row, int column) const override { return m_sheet.valueText(row, column); }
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
    void reserveForWrites(int textsPerRow, int newCellsPerRow) override
    {
        m_sheet.reserveForWrites(textsPerRow, newCellsPerRow);
    }
    void expectTexts(std::span<const QStringView> texts) override
    {
        if constexpr (std::is_same_v<EngineSheet, xlsx::Worksheet>)
            m_sheet.expectTexts(texts);  // the .xls engine has nothing to fetch ahead
    }
    int fontColorIndex(int row, int column) const override { return m_sheet.fontColorIndex(row, column); }
    bool hasTextFormat(int row, int column) const override { return m_sheet.hasTextFormat(row, column); }

private:
    EngineSheet& m_sheet;
    int m_maxRows;
    int m_maxColumns;
};

template <typename EngineBook, typename EngineSheet>
class BookOf final : public Workbook {
public:
    BookOf(std::unique_ptr<EngineBook> book, Format format, int maxRows, int maxColumns)
        : m_book(std::move(book)),
          m_format(format),
          m_maxRows(maxRows),
          m_maxColumns(maxColumns)
    {
    }

    Format format() const override { return m_format; }
    QString path() const override { return m_book->path(); }
    QStringList worksheetNames() const override { return m_book->worksheetNames(); }
    Worksheet& worksheet(const QString& name) override
    {
        auto found = m_sheets.find(name);
        if (found == m_sheets.end())
            found = m_sheets
                        .emplace(name, std::make_unique<SheetOf<EngineSheet>>(m_book->worksheet(name), m_maxRows,
                                                                              m_maxColumns))
                        .first;
        return *found->second;
    }
    bool isModified() const override { return m_book->isModified(); }
    void save() override { m_book->save(); }
    void saveAs(const QString& path) override { m_book->saveAs(path); }

private:
    std::unique_ptr<EngineBook> m_book;
    Format m_format;
    int m_maxRows;
    int m_maxColumns;
    std::map<QString, std::unique_ptr<SheetOf<EngineSheet>>> m_sheets;
};

std::unique_ptr<Workbook> xlsBook(std::unique_ptr<xls::Workbook> book)
{
    return std::make_unique<BookOf<xls::Workbook, xls::Worksheet>>(std::move(book), Format::Xls, xls::kMaxRows,
                                                                   xls::kMaxColumns);
}

std::unique_ptr<Workbook> xlsxBook(std::unique_ptr<xlsx::Workbook> book)
{
    return std::make_unique<BookOf<xlsx::Workbook, xlsx::Worksheet>>(std::move(book), Format::Xlsx, xlsx::kMaxRows,
                                                                     xlsx::kMaxColumns);
}

// The first bytes, or empty when the file cannot be read: the engine that
// opens it then reports why.
QByteArray headerOf(const QString& path)
{
    try {
        return openRegularFile(path)->read(8);
    } catch (const Error&) {
        return {};
    }
}

}  // namespace

std::unique_ptr<Workbook> openWorkbook(const QString& path)
{
    if (xlsx::hasZipSignature(headerOf(path)))
        return xlsxBook(xlsx::Workbook::open(path));
    return xlsBook(xls::Workbook::open(path));
}

}  // namespace nupera::book
