#include "formats/xlsx/sheet_reader.h"

#include "formats/xlsx/cell_reference.h"
#include "formats/xlsx/namespaces.h"
#include "formats/xlsx/xlsx_errors.h"
#include "formats/xlsx/xml_text.h"

#include <climits>

namespace nupera::xlsx {
namespace {

bool isTrue(const QString& value) { return value == QLatin1String("1") || value == QLatin1String("true"); }

qsizetype indexAttribute(const XmlStart& start, QLatin1String name)
{
    bool ok = false;
    const qsizetype value = start.attribute(name).toLongLong(&ok);
    return ok && value >= 0 ? value : 0;
}

}  // namespace

void SheetReader::start(const XmlStart& element)
{
    ++m_depth;
    const QString& local = element.name.local;
    const bool main = isMainNamespace(element.name.ns);
    if (m_depth == 1) {
        sheet.prefix = element.name.prefix;
        rootBegin = element.begin;
        rootTagEnd = element.tagEnd;
    } else if (m_depth == 2 && main && local == QLatin1String("dimension")) {
        sheet.dimensionBegin = element.begin;
    } else if (m_depth == 2 && main && local == QLatin1String("sheetData")) {
        sheet.sheetDataBegin = element.begin;
        sheet.sheetDataTagEnd = element.tagEnd;
        m_inSheetData = true;
    } else if (m_depth == 3 && main && local == QLatin1String("col")) {
        readColumn(element);
    } else if (m_inSheetData && m_depth == 3 && local == QLatin1String("row")) {
        startRow(element);
    } else if (m_row && m_depth == 4 && local == QLatin1String("c")) {
        startCell(element);
    } else if (m_row && m_depth == 4 && local == QLatin1String("extLst")) {
        m_row->cellsEnd = element.begin;
    } else if (m_cell && m_depth == 5) {
        m_valueText.clear();
        m_collect = local == QLatin1String("v") || local == QLatin1String("f");
        m_inInline = local == QLatin1String("is");
        if (local == QLatin1String("f"))
            startFormula(element);
    } else if (m_inInline && local == QLatin1String("rPh")) {
        ++m_skipping;
    } else if (m_inInline && m_skipping == 0 && local == QLatin1String("t")) {
        m_collect = true;
    }
}

void SheetReader::end(const XmlName& name, qsizetype begin, qsizetype end)
{
    const QString& local = name.local;
    if (m_depth == 2 && local == QLatin1String("dimension") && sheet.dimensionBegin >= 0 && sheet.dimensionEnd < 0) {
        sheet.dimensionEnd = end;
    } else if (m_depth == 2 && local == QLatin1String("sheetData") && m_inSheetData) {
        sheet.sheetDataEndBegin = begin;
        m_inSheetData = false;
    } else if (m_row && m_depth == 3) {
        m_row->endBegin = begin;
        m_row->end = end;
        if (m_row->cellsEnd < 0)
            m_row->cellsEnd = begin == m_row->begin ? -1 : begin;
        m_row = nullptr;
    } else if (m_cell && m_depth == 4) {
        finishCell(end);
    } else if (m_cell && m_depth == 5) {
        if (local == QLatin1String("v"))
            m_value = m_valueText;
        else if (local == QLatin1String("f")) {
            m_formula->text = m_valueText;
            m_formula->end = end;
        } else if (local == QLatin1String("is"))
            m_inInline = false;
        m_collect = false;
    } else if (m_inInline && local == QLatin1String("rPh")) {
        --m_skipping;
    } else if (m_inInline && local == QLatin1String("t")) {
        m_collect = false;
    }
    --m_depth;
}

void SheetReader::text(const QString& text)
{
    if (!m_collect)
        return;
    if (m_inInline)
        m_inlineText += text;
    else
        m_valueText += text;
}

void SheetReader::readColumn(const XmlStart& element)
{
    bool firstOk = false, lastOk = false;
    const int first = element.attribute(QLatin1String("min")).toInt(&firstOk);
    const int last = element.attribute(QLatin1String("max")).toInt(&lastOk);
    if (firstOk && lastOk && !element.attribute(QLatin1String("style")).isNull()) {
        sheet.columnStyles.push_back({first, last, indexAttribute(element, QLatin1String("style"))});
        noteStyle(sheet.columnStyles.back().style);
    }
}

void SheetReader::startRow(const XmlStart& element)
{
    Row row;
    const QString reference = element.attribute(QLatin1String("r"));
    row.hasReference = !reference.isNull();
    const int previous = sheet.rows.empty() ? 0 : sheet.rows.back().number;
    bool ok = true;
    row.number = row.hasReference ? reference.toInt(&ok) : previous + 1;
    if (!ok || row.number <= previous || row.number > kMaxRows)
        throwDamaged(QStringLiteral("%1 の行番号「%2」").arg(m_partName, reference));
    row.begin = element.begin;
    row.tagEnd = element.tagEnd;
    row.customFormat = isTrue(element.attribute(QLatin1String("customFormat")));
    row.style = indexAttribute(element, QLatin1String("s"));
    noteStyle(row.style);
    sheet.rows.push_back(std::move(row));
    m_row = &sheet.rows.back();
}

void SheetReader::startCell(const XmlStart& element)
{
    Cell cell;
    const QString reference = element.attribute(QLatin1String("r"));
    cell.hasReference = !reference.isNull();
    const int previous = m_row->cells.empty() ? 0 : m_row->cells.back().column;
    if (cell.hasReference) {
        const std::optional<CellPosition> position = parseCellReference(reference);
        if (!position || position->column <= previous)
            throwDamaged(QStringLiteral("%1 のセル番地「%2」").arg(m_partName, reference));
        cell.column = position->column;
    } else {
        cell.column = previous + 1;
        if (cell.column > kMaxColumns)
            throwDamaged(QStringLiteral("%1 の %2 行の列").arg(m_partName).arg(m_row->number));
    }
    cell.style = static_cast<qint32>(std::min<qsizetype>(indexAttribute(element, QLatin1String("s")), INT32_MAX));
    noteStyle(cell.style);
    cell.begin = element.begin;
    cell.tagLength = static_cast<int32_t>(element.tagEnd - element.begin);
    m_type = element.attribute(QLatin1String("t"));
    m_value = QString();
    m_inlineText.clear();
    m_hasInline = false;
    m_formula.reset();
    m_row->cells.push_back(std::move(cell));
    m_cell = &m_row->cells.back();
}

void SheetReader::startFormula(const XmlStart& element)
{
    Formula formula;
    formula.type = element.attribute(QLatin1String("t"));
    formula.ref = element.attribute(QLatin1String("ref"));
    bool ok = false;
    const int shared = element.attribute(QLatin1String("si")).toInt(&ok);
    if (ok && formula.type == QLatin1String("shared")) {
        formula.sharedIndex = shared;
        ++sheet.shareGroupSizes[shared];
    }
    if (formula.type == QLatin1String("array") || formula.type == QLatin1String("dataTable"))
        if (const std::optional<CellRange> range = parseRange(formula.ref))
            sheet.arrayFormulas.add(*range);
    formula.begin = element.begin;
    m_formula = formula;
}

void SheetReader::finishCell(qsizetype end)
{
    Cell& cell = *m_cell;
    cell.end = end;
    if (m_formula)
        cell.formula = std::make_unique<Formula>(std::move(*m_formula));
    const bool hasValue = !m_value.isNull() && !m_value.isEmpty();
    if (m_type == QLatin1String("inlineStr")) {
        cell.type = CellType::InlineString;
        cell.text = decodeXstring(m_inlineText);
    } else if (!hasValue) {
        cell.type = CellType::Blank;
    } else if (m_type == QLatin1String("s")) {
        bool ok = false;
        const qint64 index = m_value.trimmed().toLongLong(&ok);
        if (!ok || index < 0 || index > INT32_MAX)
            throwDamaged(QStringLiteral("%1 の共有文字列の番号「%2」").arg(m_partName, m_value));
        cell.number = static_cast<double>(index);
        cell.type = CellType::SharedString;
    } else if (m_type == QLatin1String("str")) {
        cell.type = CellType::FormulaString;
        cell.text = decodeXstring(m_value);
    } else if (m_type == QLatin1String("b")) {
        cell.type = CellType::Boolean;
        cell.number = isTrue(m_value.trimmed()) ? 1 : 0;
    } else if (m_type == QLatin1String("e")) {
        cell.type = CellType::Error;
        cell.text = m_value.trimmed();
    } else if (m_type == QLatin1String("d")) {
        cell.type = CellType::Date;
        cell.text = m_value.trimmed();
    } else {
        bool ok = false;
        cell.number = m_value.trimmed().toDouble(&ok);
        if (!ok)
            throwDamaged(QStringLiteral("%1 の数値「%2」").arg(m_partName, m_value.left(40)));
        cell.type = CellType::Number;
    }
    if (cell.hasValue())
        ++m_row->valueCount;
    m_cell = nullptr;
}

}  // namespace nupera::xlsx
