/*
 * Turns the parser's start, end and text events into a sheet's rows and cells, and keeps with them
 * the byte offsets that a later edit needs. Depth decides what an event means: 1 is the root, 2
 * dimension and sheetData, 3 columns and rows, 4 cells, 5 a cell's value, formula or inline
 * string. A start event opens a row or cell and sets the pointer that lets deeper events through;
 * the matching end event settles its contents and clears the pointer. Cells and rows are tallied
 * locally and added to the shared count in batches, which is where a passed bound is noticed.
 */
#include "formats/xlsx/sheet_reader.h"

#include "formats/xlsx/cell_reference.h"
#include "formats/xlsx/namespaces.h"
#include "formats/xlsx/xlsx_errors.h"
#include "formats/xlsx/xml_text.h"

#include <climits>
#include <iterator>

namespace nupera::xlsx {
namespace {

// How many cells a reader reads before it adds them to the sheet's count:
// few enough that a sheet past the bound stops within a moment on every
// thread, many enough that the threads seldom meet on it.
constexpr qsizetype kCellsCountedAtOnce = 4096;

bool isTrue(QStringView value) { return value == QLatin1String("1") || value == QLatin1String("true"); }

// Missing, malformed and negative values all read as 0, so a bad style index falls back to style 0
// instead of refusing the sheet.
qsizetype indexAttribute(const XmlStart& start, QLatin1String name)
{
    bool ok = false;
    const qsizetype value = start.attributeValue(name).view().toLongLong(&ok);
    return ok && value >= 0 ? value : 0;
}

SheetReader::ValueType valueTypeOf(QStringView t)
{
    using Type = SheetReader::ValueType;
    if (t == QLatin1String("inlineStr"))
        return Type::InlineString;
    if (t == QLatin1String("s"))
        return Type::SharedString;
    if (t == QLatin1String("str"))
        return Type::FormulaString;
    if (t == QLatin1String("b"))
        return Type::Boolean;
    if (t == QLatin1String("e"))
        return Type::Error;
    if (t == QLatin1String("d"))
        return Type::Date;
    // A missing t ends here, and so does any value not tested above, such as "n".
    return Type::Number;
}

}  // namespace

void SheetReader::start(const XmlStart& element)
{
    // The depth rises before the tests here and falls after the tests in end(), so both see the
    // same depth for one element.
    ++m_depth;
    const QString& local = element.name.local;
    // Only the sheet's own elements, at most three deep, go by namespace.
    const bool main = m_depth <= 3 && isMainNamespace(element.name.ns);
    if (m_depth == 1) {
        sheet.prefix = element.name.prefix;
        rootBegin = element.begin;
        rootTagEnd = element.tagEnd;
    } else if (m_depth == 2 && main && local == QLatin1String("dimension")) {
        sheet.dimensionBegin = element.begin;
    } else if (m_depth == 2 && main && local == QLatin1String("sheetData")) {
        sheet.sheetDataBegin = element.begin;
        sheet.sheetDataTagEnd = element.tagEnd;
        // From here to the end of sheetData a row at depth 3 is read; elsewhere at that depth it
        // is ignored.
        m_inSheetData = true;
    } else if (m_depth == 3 && main && local == QLatin1String("col")) {
        readColumn(element);
    } else if (m_inSheetData && m_depth == 3 && local == QLatin1String("row")) {
        startRow(element);
    } else if (m_row && m_depth == 4 && local == QLatin1String("c")) {
        startCell(element);
    } else if (m_row && m_depth == 4 && local == QLatin1String("extLst")) {
        // New cells have to go before the row's extLst, so the cells end here and not at the row's
        // end tag.
        m_row->cellsEnd = element.begin;
    } else if (m_cell && m_depth == 5) {
        // v and f gather their text in the same buffer, so what one left there must go before the
        // other begins.
        m_valueText.clear();
        m_collect = local == QLatin1String("v") || local == QLatin1String("f");
        m_inInline = local == QLatin1String("is");
        if (local == QLatin1String("f"))
            startFormula(element);
        if (local == QLatin1String("v")) {
            m_textBegin = element.tagEnd;
            // A self-closing tag has an empty stretch of text; -1 leaves the end open until end()
            // meets the end tag.
            m_textEnd = element.selfClosing ? element.tagEnd : -1;
        }
    } else if (m_inInline && local == QLatin1String("rPh")) {
        // While this is above 0 a t is not collected, which keeps the text inside rPh out of the
        // string. The element still counts, so placeText() does not take the string for a lone t.
        ++m_skipping;
        ++m_textElements;
    } else if (m_inInline && m_skipping == 0 && local == QLatin1String("t")) {
        m_collect = true;
        m_textBegin = element.tagEnd;
        m_textEnd = element.selfClosing ? element.tagEnd : -1;
        ++m_textElements;
    } else if (m_inInline || (m_cell && m_depth > 5)) {
        // Wrappers count too: a t inside an r makes 2 elements, and placeText() then holds the
        // text instead of pointing into the part.
        ++m_textElements;
    }
}

void SheetReader::end(const XmlName& name, qsizetype begin, qsizetype end)
{
    const QString& local = name.local;
    if (m_depth == 1) {
        // The root's end hands in what the last full batch left over: 10000 cells are added as
        // 4096, 4096 and 1808.
        addToCount();
    } else if (m_depth == 2 && local == QLatin1String("dimension") && sheet.dimensionBegin >= 0 &&
               sheet.dimensionEnd < 0) {
        sheet.dimensionEnd = end;
    } else if (m_depth == 2 && local == QLatin1String("sheetData") && m_inSheetData) {
        sheet.sheetDataEndBegin = begin;
        m_inSheetData = false;
    } else if (m_row && m_depth == 3) {
        m_row->endBegin = begin;
        m_row->end = end;
        // Still negative means that no extLst was met, so the cells run up to the end tag. A
        // self-closing row, whose end is reported at its own begin, has no inside and keeps -1.
        if (m_row->cellsEnd < 0)
            m_row->cellsEnd = begin == m_row->begin ? -1 : begin;
        finishRow();
    } else if (m_cell && m_depth == 4) {
        finishCell(end);
    } else if (m_cell && m_depth == 5) {
        if (local == QLatin1String("v")) {
            // Copied out at once, because an f that follows would clear the buffer.
            m_value = m_valueText;
            if (m_textEnd < 0)
                m_textEnd = begin;
        }
        else if (local == QLatin1String("f")) {
            m_formula->text = m_valueText;
            m_formula->end = end;
        } else if (local == QLatin1String("is"))
            m_inInline = false;
        // Otherwise white space between the cell's child elements would be gathered as well.
        m_collect = false;
    } else if (m_inInline && local == QLatin1String("rPh")) {
        --m_skipping;
    } else if (m_inInline && local == QLatin1String("t")) {
        m_collect = false;
        if (m_textEnd < 0)
            m_textEnd = begin;
    }
    --m_depth;
}

void SheetReader::text(const QString& text)
{
    if (!m_collect)
        return;
    // The inline text is cleared once per cell and not per t, so runs "ab" and "cd" join into
    // "abcd".
    if (m_inInline)
        m_inlineText += text;
    else
        m_valueText += text;
}

void SheetReader::addToCount()
{
    // Both tallies are added and cleared before either answer is looked at, so nothing is added
    // twice. When both bounds are passed, the error is the one for cells.
    const bool cellsWithin = m_count->addCells(m_uncountedCells);
    const bool rowsWithin = m_count->addRows(m_uncountedRows);
    m_uncountedCells = 0;
    m_uncountedRows = 0;
    if (!cellsWithin)
        throwTooManyCells(m_partName, m_count->mostCells());
    if (!rowsWithin)
        throwDamaged(QStringLiteral("%1 の行の数").arg(m_partName));
}

void SheetReader::readColumn(const XmlStart& element)
{
    bool firstOk = false, lastOk = false;
    const int first = element.attribute(QLatin1String("min")).toInt(&firstOk);
    const int last = element.attribute(QLatin1String("max")).toInt(&lastOk);
    // A col without a readable min and max, or without a style, leaves no entry.
    if (firstOk && lastOk && !element.attribute(QLatin1String("style")).isNull()) {
        sheet.columnStyles.push_back({first, last, indexAttribute(element, QLatin1String("style"))});
        noteStyle(sheet.columnStyles.back().style);
    }
}

void SheetReader::startRow(const XmlStart& element)
{
    Row row;
    const AttributeValue reference = element.attributeValue(QLatin1String("r"));
    row.hasReference = !reference.isNull();
    // A row without r follows on from the one before: after 5 comes 6. Counting from 0 lets one
    // test refuse r="0", repeated numbers and rows out of order.
    const int previous = sheet.rows.empty() ? 0 : sheet.rows.back().number;
    bool ok = true;
    row.number = row.hasReference ? reference.view().toInt(&ok) : previous + 1;
    if (!ok || row.number <= previous || row.number > kMaxRows)
        throwDamaged(QStringLiteral("%1 の行番号「%2」").arg(m_partName, reference.toString()));
    row.begin = element.begin;
    row.tagEnd = element.tagEnd;
    row.customFormat = isTrue(element.attributeValue(QLatin1String("customFormat")).view());
    row.style = indexAttribute(element, QLatin1String("s"));
    noteStyle(row.style);
    sheet.rows.push_back(std::move(row));
    m_row = &sheet.rows.back();
    ++m_uncountedRows;
}

void SheetReader::finishRow()
{
    // Rows without a value get no spare room, so rows that are merely formatted cost no extra
    // memory.
    const size_t room = m_row->valueCount > 0 ? static_cast<size_t>(m_roomPerRow) : 0;
    m_row->cells.reserve(m_rowCells.size() + room);
    std::move(m_rowCells.begin(), m_rowCells.end(), std::back_inserter(m_row->cells));
    // Clearing keeps the vector's capacity, so the next row's cells reuse it.
    m_rowCells.clear();
    m_row = nullptr;
}

void SheetReader::startCell(const XmlStart& element)
{
    Cell cell;
    const AttributeValue reference = element.attributeValue(QLatin1String("r"));
    cell.hasReference = !reference.isNull();
    // Columns must rise within a row: after column 3, a cell without r is column 4, and one that
    // names column 2 or 3 is damage. The first and last cells therefore bound the row.
    const int previous = m_rowCells.empty() ? 0 : m_rowCells.back().column;
    if (cell.hasReference) {
        const std::optional<CellPosition> position = parseCellReference(reference.view());
        if (!position || position->column <= previous)
            throwDamaged(QStringLiteral("%1 のセル番地「%2」").arg(m_partName, reference.toString()));
        cell.column = position->column;
    } else {
        cell.column = previous + 1;
        if (cell.column > kMaxColumns)
            throwDamaged(QStringLiteral("%1 の %2 行の列").arg(m_partName).arg(m_row->number));
    }
    // An index too large for 32 bits becomes INT32_MAX instead of wrapping round to some other
    // style.
    cell.style = static_cast<qint32>(std::min<qsizetype>(indexAttribute(element, QLatin1String("s")), INT32_MAX));
    noteStyle(cell.style);
    cell.begin = element.begin;
    cell.tagLength = static_cast<int32_t>(element.tagEnd - element.begin);
    m_type = valueTypeOf(element.attributeValue(QLatin1String("t")).view());
    // What the previous cell left must go: without this, a cell that has no v would take over its
    // neighbour's value.
    m_value = QString();
    m_inlineText.clear();
    m_hasInline = false;
    m_textBegin = m_textEnd = -1;
    m_textElements = 0;
    m_formula.reset();
    m_rowCells.push_back(std::move(cell));
    // Valid until the next push_back, which may move the cells; finishCell() clears it before
    // then.
    m_cell = &m_rowCells.back();
    if (++m_uncountedCells == kCellsCountedAtOnce)
        addToCount();
}

void SheetReader::startFormula(const XmlStart& element)
{
    Formula formula;
    formula.type = element.attribute(QLatin1String("t"));
    formula.ref = element.attribute(QLatin1String("ref"));
    bool ok = false;
    const int shared = element.attribute(QLatin1String("si")).toInt(&ok);
    // An si counts only together with t="shared". The tally says how many formulas name that
    // group.
    if (ok && formula.type == QLatin1String("shared")) {
        formula.sharedIndex = shared;
        ++sheet.shareGroupSizes[shared];
    }
    // A ref that does not parse adds no range, but the formula itself is still kept.
    if (formula.type == QLatin1String("array") || formula.type == QLatin1String("dataTable"))
        if (const std::optional<CellRange> range = parseRange(formula.ref))
            sheet.arrayFormulas.add(*range);
    // The formula's end and text are not known yet; end() fills them in when the f closes.
    formula.begin = element.begin;
    m_formula = formula;
}

void SheetReader::finishCell(qsizetype end)
{
    Cell& cell = *m_cell;
    // Set before placeText(), which checks that the text lies inside the cell.
    cell.end = end;
    if (m_formula)
        cell.formula = std::make_unique<Formula>(std::move(*m_formula));
    const bool hasValue = !m_value.isNull() && !m_value.isEmpty();
    // Tested before the missing value, because this text is in m_inlineText and m_value is
    // normally empty.
    if (m_type == ValueType::InlineString) {
        cell.type = CellType::InlineString;
        placeText(cell, decodeXstring(m_inlineText), m_inlineText);
    } else if (!hasValue) {
        // Without a value the cell is blank whatever its t says; a formula stays with it.
        cell.type = CellType::Blank;
    } else if (m_type == ValueType::SharedString) {
        bool ok = false;
        const qint64 index = m_value.trimmed().toLongLong(&ok);
        if (!ok || index < 0 || index > INT32_MAX)
            throwDamaged(QStringLiteral("%1 の共有文字列の番号「%2」").arg(m_partName, m_value));
        // A double holds every integer up to INT32_MAX exactly, so the index comes back unchanged.
        cell.number = static_cast<double>(index);
        cell.type = CellType::SharedString;
    } else if (m_type == ValueType::FormulaString) {
        // The type goes in first: placeText() reads it to know whether to expect no inner element,
        // as in a v, or one lone t.
        cell.type = CellType::FormulaString;
        placeText(cell, decodeXstring(m_value), m_value);
    } else if (m_type == ValueType::Boolean) {
        cell.type = CellType::Boolean;
        cell.number = isTrue(m_value.trimmed()) ? 1 : 0;
    } else if (m_type == ValueType::Error) {
        cell.type = CellType::Error;
        sheet.holdText(cell, m_value.trimmed());
    } else if (m_type == ValueType::Date) {
        cell.type = CellType::Date;
        sheet.holdText(cell, m_value.trimmed());
    } else {
        bool ok = false;
        cell.number = m_value.trimmed().toDouble(&ok);
        // Text such as "abc" in a cell without t is damage, not a string.
        if (!ok)
            throwDamaged(QStringLiteral("%1 の数値「%2」").arg(m_partName, m_value.left(40)));
        cell.type = CellType::Number;
    }
    if (cell.hasValue())
        ++m_row->valueCount;
    m_cell = nullptr;
}

void SheetReader::placeText(Cell& cell, const QString& text, QStringView asParsed)
{
    // A value of one stretch (<v>, or an inline string's lone <t>) whose
    // bytes read back as the parser read them.
    const bool oneStretch = m_textBegin >= cell.begin && m_textEnd >= m_textBegin && m_textEnd <= cell.end &&
                            (cell.type == CellType::FormulaString ? m_textElements == 0 : m_textElements == 1);
    if (m_part != nullptr && oneStretch && m_textEnd - cell.begin <= INT32_MAX) {
        // The comparison is with the text as parsed, before decodeXstring(); the decoded text is
        // used only when the sheet holds a copy.
        if (unescapeXmlInto(QByteArrayView(m_part + m_textBegin, m_textEnd - m_textBegin), m_unescaped) &&
            m_unescaped == asParsed) {
            cell.textPlace = TextPlace::InPart;
            // Kept relative to the cell: with the cell at byte 1000, a start tag of 18 bytes and a
            // v tag of 3, the text begins at 21.
            cell.textInPart = {static_cast<int32_t>(m_textBegin - cell.begin),
                               static_cast<int32_t>(m_textEnd - m_textBegin)};
            return;
        }
    }
    sheet.holdText(cell, text);
}

}  // namespace nupera::xlsx
