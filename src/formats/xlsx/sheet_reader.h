#pragma once

// The parser's handler that reads a worksheet part into rows and cells: the
// whole part, or the part with its rows left out, or one piece of its rows
// inside the start tags of the worksheet and its sheetData.

#include "formats/xlsx/sheet_cell_bound.h"
#include "formats/xlsx/sheet_cells.h"
#include "formats/xlsx/xml_reader.h"

#include <QString>

#include <algorithm>
#include <optional>
#include <vector>

namespace nupera::xlsx {

class SheetReader final : public XmlHandler {
public:
    // What a cell's t says its value is.
    enum class ValueType { Number, InlineString, SharedString, FormulaString, Boolean, Error, Date };

    // Each row with a value gets room for `roomPerRow` cells beyond its own.
    // The cells and rows read are added to `count`, which the readers of
    // a sheet's other pieces share: past its bound the read is refused
    // (WorkbookTooLarge), past a sheet's rows it is damage.
    SheetReader(const QString& partName, SheetCellCount& count, int roomPerRow = 0)
        : m_partName(partName),
          m_count(&count),
          m_roomPerRow(std::max(roomPerRow, 0))
    {
    }
    SheetCells sheet;
    // Where the part's byte 0 lies, for cells to keep their texts where the
    // part holds them; without it every text is held.
    void readTextsFrom(const char* partStart) { m_part = partStart; }
    // The root's start tag, in the part.
    qsizetype rootBegin = -1, rootTagEnd = -1;

    void start(const XmlStart& element) override;
    void end(const XmlName& name, qsizetype begin, qsizetype end) override;
    void text(const QString& text) override;

private:
    void noteStyle(qsizetype style) { sheet.highestStyle = std::max(sheet.highestStyle, style); }
    void readColumn(const XmlStart& element);
    void startRow(const XmlStart& element);
    void finishRow();
    void startCell(const XmlStart& element);
    void startFormula(const XmlStart& element);
    void finishCell(qsizetype end);
    void addToCount();
    // The cell's text, kept where it lies when its bytes there read as it.
    void placeText(Cell& cell, const QString& text, QStringView asParsed);

    QString m_partName;
    SheetCellCount* m_count;  // never null: a pointer, so that a reader can be assigned
    // Read since they were last added to the count.
    qsizetype m_uncountedCells = 0;
    qsizetype m_uncountedRows = 0;
    int m_depth = 0;
    bool m_inSheetData = false;
    int m_roomPerRow = 0;
    Row* m_row = nullptr;  // into sheet.rows; stable while its cells are read
    // The open row's cells, moved into it whole at its end: its vector is
    // then made once, with the room asked for.
    std::vector<Cell> m_rowCells;
    Cell* m_cell = nullptr;
    ValueType m_type = ValueType::Number;
    QString m_value;
    QString m_valueText;
    QString m_inlineText;
    bool m_hasInline = false;
    bool m_collect = false;
    bool m_inInline = false;
    int m_skipping = 0;
    std::optional<Formula> m_formula;
    const char* m_part = nullptr;
    // The one stretch of the part the text was read from: begin < 0 for none.
    qsizetype m_textBegin = -1, m_textEnd = -1;
    int m_textElements = 0;  // in the value or the inline string
    QString m_unescaped;     // the text's bytes read back, in one buffer for every cell
};

}  // namespace nupera::xlsx
