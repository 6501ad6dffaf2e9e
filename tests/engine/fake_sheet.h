/*
 * Stands in for the spreadsheet and the preview grid by implementing their interfaces on maps
 * keyed by row and column. A test fills a FakeSheet with put(), the code under test reads and
 * writes the same cells through the Worksheet methods, and the test then looks at cell() and the
 * read counters. FakeWorkbook only refers to a sheet and a save counter owned by the test, so both
 * must outlive it. RecordingPreview is independent of them and keeps the last value set for each
 * cell, width and heading.
 */
#pragma once

// An in-memory worksheet and workbook that record what the run did to them.

#include "base/error.h"
#include "engine/preview_sink.h"
#include "formats/cell/workbook_interface.h"

#include <QString>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace nupera::testing {

enum class FakeKind { Empty, Text, Number, Error };

// An entry in the sheet's map may still be of kind Empty, for example when only a colour was set,
// so emptiness is judged by kind and not by presence.
struct FakeCell {
    FakeKind kind = FakeKind::Empty;
    QString text;
    int colorIndex = -1;  // -1: never set
    bool textFormat = false;
};

class FakeSheet final : public book::Worksheet {
public:
    // Replaces kind and text only. Colour and text format of an existing cell stay, so a colour
    // set before a later setText() is still there to check.
    void put(int row, int column, FakeKind kind, const QString& text = QString())
    {
        FakeCell& cell = m_cells[{row, column}];
        cell.kind = kind;
        cell.text = text;
    }
    void putText(int row, int column, const QString& text) { put(row, column, FakeKind::Text, text); }
    const FakeCell& cell(int row, int column) const
    {
        static const FakeCell kNone;
        const auto found = m_cells.find({row, column});
        return found == m_cells.end() ? kNone : found->second;
    }
    int highestRowRead() const { return m_highestRowRead; }
    int rowsRead() const { return m_rowsRead; }

    // Looks at all cells because the last map entry may be an emptied or merely coloured one.
    // Gives 0 for a sheet without content.
    int lastRow() const override
    {
        int last = 0;
        for (const auto& [position, cell] : m_cells)
            if (cell.kind != FakeKind::Empty)
                last = std::max(last, position.first);
        return last;
    }
    // The map is ordered by row first, so its last entry need not have the highest column.
    int lastColumn() const override
    {
        int last = 0;
        for (const auto& [position, cell] : m_cells)
            if (cell.kind != FakeKind::Empty)
                last = std::max(last, position.second);
        return last;
    }
    // The only read that is counted. Counting comes before the error check, so a read that throws
    // is included. rowsRead() really counts calls: it equals the number of rows only while one
    // cell per row is read.
    QString valueText(int row, int column) const override
    {
        m_highestRowRead = std::max(m_highestRowRead, row);
        ++m_rowsRead;
        const FakeCell& c = cell(row, column);
        if (c.kind == FakeKind::Error)
            throw Error(ErrorCode::CellValueHasNoText, QStringLiteral("エラー値"));
        return c.kind == FakeKind::Empty ? QString() : c.text;
    }
    QString name() const override { return QStringLiteral("Sheet1"); }
    int maxRows() const override { return 65536; }
    int maxColumns() const override { return 256; }
    // Cuts off columns beyond maxColumns: with content up to column 8 and a limit of 3, the grid
    // has 3 columns and later cells are skipped, since they would fall outside it. Error cells are
    // passed on with their flag set instead of throwing.
    book::SheetGrid readGrid(int maxColumns) const override
    {
        book::SheetGrid grid(lastRow(), std::min(lastColumn(), maxColumns));
        for (const auto& [position, c] : m_cells)
            if (c.kind != FakeKind::Empty && position.second <= grid.columnCount())
                grid.set(position.first, position.second, c.text, c.kind == FakeKind::Error);
        return grid;
    }
    book::ValueKind kind(int row, int column) const override
    {
        switch (cell(row, column).kind) {
        case FakeKind::Empty:
            return book::ValueKind::Empty;
        case FakeKind::Text:
            return book::ValueKind::Text;
        case FakeKind::Number:
            return book::ValueKind::Number;
        case FakeKind::Error:
            return book::ValueKind::Error;
        }
        return book::ValueKind::Empty;
    }
    // Unlike valueText(), returns the text of an error cell, such as #N/A, and leaves the counters
    // alone.
    QString displayText(int row, int column) const override { return cell(row, column).text; }
    void setText(int row, int column, const QString& text) override { put(row, column, FakeKind::Text, text); }
    void setEmpty(int row, int column) override { put(row, column, FakeKind::Empty); }
    void copyValue(int fromRow, int fromColumn, int toRow, int toColumn) override
    {
        // Copied by value, so that put() cannot change the source while it is being used, even
        // when both cells are the same. An untouched source empties the target; colour and format
        // are not carried over.
        const FakeCell from = cell(fromRow, fromColumn);
        put(toRow, toColumn, from.kind, from.text);
    }
    void setFontColorIndex(int row, int column, int colorIndex) override
    {
        m_cells[{row, column}].colorIndex = colorIndex;
    }
    void setTextFormat(int row, int column) override { m_cells[{row, column}].textFormat = true; }
    // The map grows by itself, so these two calls have nothing to prepare and leave no record.
    void reserveForWrites(int, int) override {}
    void expectTexts(std::span<const QStringView>) override {}
    // Turns the -1 of a never coloured cell into 0. A test that must tell the two apart has to
    // read cell().colorIndex.
    int fontColorIndex(int row, int column) const override { return std::max(cell(row, column).colorIndex, 0); }
    bool hasTextFormat(int row, int column) const override { return cell(row, column).textFormat; }

private:
    std::map<std::pair<int, int>, FakeCell> m_cells;
    // Mutable because valueText() is const but has to count.
    mutable int m_highestRowRead = 0;
    mutable int m_rowsRead = 0;
};

// Hands out one sheet of a given name; counts saves.
class FakeWorkbook final : public book::Workbook {
public:
    FakeWorkbook(QString sheetName, FakeSheet& sheet, int& saves)
        : m_name(std::move(sheetName)),
          m_sheet(sheet),
          m_saves(saves)
    {
    }
    // Fits the limits of 65536 rows and 256 columns that FakeSheet reports.
    book::Format format() const override { return book::Format::Xls; }
    QString path() const override { return QString(); }
    QStringList worksheetNames() const override { return {m_name}; }
    // Hands out the same sheet on each call, so earlier changes are kept. Any name but the one
    // given to the constructor throws.
    book::Worksheet& worksheet(const QString& name) override
    {
        if (name != m_name)
            throw Error(ErrorCode::WorksheetNotFound, QStringLiteral("シートがありません"));
        return m_sheet;
    }
    bool isModified() const override { return false; }
    // Shares its counter with saveAs(), so the count does not tell which of the two was called.
    void save() override { ++m_saves; }
    void saveAs(const QString&) override { ++m_saves; }

private:
    QString m_name;
    FakeSheet& m_sheet;
    int& m_saves;
};

class RecordingPreview final : public PreviewSink {
public:
    explicit RecordingPreview(int columns) : m_columns(columns) {}

    int columnCount() const override { return m_columns; }
    // Only changes the number; texts, widths and headings already recorded stay, even beyond the
    // new count.
    void setColumnCount(int count) override { m_columns = count; }
    void setCellText(int row, int column, const QString& text) override { texts[{row, column}] = text; }
    void setCellTextColor(int row, int column, Rgb color) override { colors[{row, column}] = color; }
    void setColumnWidth(int column, int twips) override { widths[column] = twips; }
    void setColumnHeading(int column, const QString& heading) override { headings[column] = heading; }
    void finishGrid() override { ++finished; }

    // Also gives an empty string for a cell that was never written; hasText() tells that from a
    // cell set to empty text.
    QString text(int row, int column) const { return texts.count({row, column}) ? texts.at({row, column}) : QString(); }
    bool hasText(int row, int column) const { return texts.count({row, column}) != 0; }
    Rgb color(int row, int column) const
    {
        // -1 in all three parts marks a cell whose colour was never set.
        return colors.count({row, column}) ? colors.at({row, column}) : Rgb{-1, -1, -1};
    }

    std::map<std::pair<int, int>, QString> texts;
    std::map<std::pair<int, int>, Rgb> colors;
    std::map<int, int> widths;
    std::map<int, QString> headings;
    int finished = 0;

private:
    int m_columns;
};

}  // namespace nupera::testing
