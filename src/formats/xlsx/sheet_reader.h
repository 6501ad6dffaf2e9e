#pragma once

// The parser's handler that reads a worksheet part into rows and cells: the
// whole part, or the part with its rows left out, or one piece of its rows
// inside the start tags of the worksheet and its sheetData.

#include "formats/xlsx/sheet_cells.h"
#include "formats/xlsx/xml_reader.h"

#include <QString>

#include <algorithm>
#include <optional>

namespace nupera::xlsx {

class SheetReader final : public XmlHandler {
public:
    explicit SheetReader(const QString& partName) : m_partName(partName) {}
    SheetCells sheet;
    // The root's start tag, in the part.
    qsizetype rootBegin = -1, rootTagEnd = -1;

    void start(const XmlStart& element) override;
    void end(const XmlName& name, qsizetype begin, qsizetype end) override;
    void text(const QString& text) override;

private:
    void noteStyle(qsizetype style) { sheet.highestStyle = std::max(sheet.highestStyle, style); }
    void readColumn(const XmlStart& element);
    void startRow(const XmlStart& element);
    void startCell(const XmlStart& element);
    void startFormula(const XmlStart& element);
    void finishCell(qsizetype end);

    QString m_partName;
    int m_depth = 0;
    bool m_inSheetData = false;
    Row* m_row = nullptr;  // into sheet.rows; stable while its cells are read
    Cell* m_cell = nullptr;
    QString m_type;
    QString m_value;
    QString m_valueText;
    QString m_inlineText;
    bool m_hasInline = false;
    bool m_collect = false;
    bool m_inInline = false;
    int m_skipping = 0;
    std::optional<Formula> m_formula;
};

}  // namespace nupera::xlsx
