/*
 * Reads and edits the cells of a worksheet in its parsed rows, which are kept sorted by number,
 * the cells of each row sorted by column. A read checks the position, finds the cell and turns it
 * into a kind or a text. An edit goes through a CellEdit, which keeps the row's count of values,
 * the references to shared strings and the groups of shared formulas in step with the cell. It
 * ends in touched(), which marks the row, the sheet and the workbook as changed and discards the
 * counted last row and column.
 */
#include "formats/xlsx/workbook.h"

#include "formats/cell/cell_text.h"
#include "formats/xlsx/cell_reference.h"
#include "formats/xlsx/shared_formula.h"
#include "formats/xlsx/workbook_data.h"
#include "formats/xlsx/xlsx_errors.h"

#include <QDate>
#include <QTime>

#include <algorithm>

namespace nupera::xlsx {
namespace {

void checkCell(int row, int column)
{
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        throwCellOutOfRange(row, column);
}

// Whether `index` is where the first row numbered `number` or more lies.
bool isLowerBound(const std::vector<Row>& rows, size_t index, int number)
{
    if (index > rows.size())
        return false;
    // With rows 2, 5 and 9, index 1 is the answer for 3, 4 and 5: row 2 before it is lower and row
    // 5 is not. An index equal to the size fits when the last row is lower, which is where a new
    // last row goes.
    const bool beforeIsLower = index == 0 || rows[index - 1].number < number;
    return beforeIsLower && (index == rows.size() || rows[index].number >= number);
}

// Returns the row with this number or, if there is none, the place where it belongs, so callers
// compare the number before they use it. The place found last and the one after it are tried
// first: going down a sheet row by row then needs no search.
std::vector<Row>::iterator rowAt(SheetCells& sheet, int number)
{
    std::vector<Row>& rows = sheet.rows;
    // Rows may have been added since: the remembered place is checked, never trusted.
    for (const size_t candidate : {sheet.lastRowFound, sheet.lastRowFound + 1})
        if (isLowerBound(rows, candidate, number)) {
            sheet.lastRowFound = candidate;
            return rows.begin() + static_cast<std::ptrdiff_t>(candidate);
        }
    const auto found =
        std::lower_bound(rows.begin(), rows.end(), number, [](const Row& r, int n) { return r.number < n; });
    sheet.lastRowFound = static_cast<size_t>(found - rows.begin());
    return found;
}

// Like rowAt, this gives the cell or the place to insert it; the result can be the end or a cell
// of a later column.
std::vector<Cell>::iterator cellAt(std::vector<Cell>& cells, int column)
{
    return std::lower_bound(cells.begin(), cells.end(), column, [](const Cell& c, int n) { return c.column < n; });
}

// Null when the row or the cell does not exist. The pointer holds until cells are inserted into or
// erased from that row.
Cell* findCell(SheetCells& sheet, int row, int column)
{
    auto r = rowAt(sheet, row);
    if (r == sheet.rows.end() || r->number != row)
        return nullptr;
    auto c = cellAt(r->cells, column);
    return c != r->cells.end() && c->column == column ? &*c : nullptr;
}

// The format a new cell gets, as the application gives it: the row's format
// (when the row has one of its own), else the column's, else the default.
qsizetype formatOfNewCell(SheetCells& sheet, int row, int column)
{
    auto r = rowAt(sheet, row);
    // A row's style counts only when the row is flagged as having its own; otherwise the first
    // column range that contains the column decides.
    if (r != sheet.rows.end() && r->number == row && r->customFormat)
        return r->style;
    for (const ColumnStyle& style : sheet.columnStyles)
        if (column >= style.first && column <= style.last)
            return style.style;
    return 0;
}

// An ISO 8601 date cell (t="d") as the serial number of the 1900 system.
std::optional<double> serialOfIsoDate(const QString& text)
{
    // The date is the first ten characters and the time the eight after the "T"; whatever follows,
    // such as fractions of a second, is ignored. "2024-01-01T12:00:00" gives 45292.5. A text with
    // a date alone means midnight.
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (text.size() > 11 && text[10] == u'T') {
        time = QTime::fromString(text.mid(11, 8), Qt::ISODate);
        if (!time.isValid())
            return std::nullopt;
    }
    double serial = static_cast<double>(QDate(1899, 12, 30).daysTo(date)) + time.msecsSinceStartOfDay() / 86400000.0;
    // Counted from 30 December 1899, 1 March 1900 is day 61 and is right as it stands. 28 February
    // 1900 comes out as 60 and has to become 59, since the 1900 system gives 60 to the day that
    // never was.
    if (serial < 61)
        serial -= 1;  // before the 1900 system's 29 February that never was
    return serial;
}

QString cellText(const WorkbookData& book, const SheetPart& part, const Cell& cell)
{
    switch (cell.type) {
    case CellType::Blank:
        return {};
    case CellType::Number: {
        // A number is a date only through its format. When no date text can be made of it, it is
        // shown as a plain number.
        const cell::DateStyle style = book.styles.dateStyle(cell.style);
        if (style.isDate()) {
            QString date = cell::dateText(cell.number, book.dates1904, style);
            if (!date.isEmpty())
                return date;
        }
        return cell::numberText(cell.number);
    }
    case CellType::Date: {
        // This is a copy, so treating the cell as a date although its format is none changes
        // nothing in the styles.
        cell::DateStyle style = book.styles.dateStyle(cell.style);
        if (!style.isDate())
            style.date = true;
        const QString text = part.cells->textOf(cell, part.bytes);
        const std::optional<double> serial = serialOfIsoDate(text);
        // The serial was made for the 1900 system just above, so the workbook's own date system
        // must not be applied. A text that cannot be read as a date is shown as it is stored.
        const QString date = serial ? cell::dateText(*serial, false, style) : QString();
        return date.isEmpty() ? text : date;
    }
    case CellType::SharedString:
        return book.strings.text(cell.sharedString());
    case CellType::InlineString:
    case CellType::FormulaString:
    case CellType::Error:
        return part.cells->textOf(cell, part.bytes);
    case CellType::Boolean:
        return cell.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    return {};
}

ValueKind kindOf(const Cell& cell)
{
    switch (cell.type) {
    case CellType::Blank:
        return ValueKind::Empty;
    case CellType::Number:
    case CellType::Date:
        return ValueKind::Number;
    case CellType::SharedString:
    case CellType::InlineString:
    case CellType::FormulaString:
        return ValueKind::Text;
    case CellType::Boolean:
        return ValueKind::Boolean;
    case CellType::Error:
        return ValueKind::Error;
    }
    return ValueKind::Empty;
}

// Grows the range just enough to take in the cell. Starting from nothing, row 5 column 3 and then
// row 2 column 7 give rows 2 to 5 and columns 3 to 7.
void widen(std::optional<CellRange>& range, int row, int column)
{
    if (!range) {
        range = CellRange{{row, column}, {row, column}};
        return;
    }
    range->first = {std::min(range->first.row, row), std::min(range->first.column, column)};
    range->last = {std::max(range->last.row, row), std::max(range->last.column, column)};
}

// Another cell of the shared formula takes over its text, moved to its own
// position, with a range that still covers every remaining cell of the group.
void handOverSharedFormula(SheetCells& sheet, int row, const Cell& master)
{
    const Formula& formula = *master.formula;
    // A cell of the group that carries no text or no readable range has nothing to hand on.
    const std::optional<CellRange> range = parseRange(formula.ref);
    if (!range || formula.text.isEmpty())
        return;
    // Collected by row and then by column, so the first member is the topmost and, within its row,
    // the leftmost. The master is left out because it is about to lose its formula. The pointers
    // stay valid, as nothing is inserted or erased in this function.
    std::vector<std::pair<int, Cell*>> members;
    for (auto r = rowAt(sheet, range->first.row); r != sheet.rows.end() && r->number <= range->last.row; ++r)
        for (Cell& cell : r->cells)
            if (&cell != &master && cell.column >= range->first.column && cell.column <= range->last.column &&
                cell.formula && cell.formula->type == QLatin1String("shared") &&
                cell.formula->sharedIndex == formula.sharedIndex)
                members.emplace_back(r->number, &cell);
    if (members.empty())
        return;
    CellRange covering{{members.front().first, members.front().second->column},
                       {members.front().first, members.front().second->column}};
    std::optional<CellRange> bounds;
    for (const auto& [memberRow, cell] : members)
        widen(bounds, memberRow, cell->column);
    covering = *bounds;
    // If B2 holds "A2*2" for B2:B10 and is released, B3 becomes the heir: the text moves down one
    // row to "A3*2" and the range shrinks to B3:B10.
    const auto [heirRow, heir] = members.front();
    heir->formula->text = shiftFormula(formula.text, heirRow - row, heir->column - master.column);
    // A group reduced to one cell is written as "B3", not as "B3:B3".
    heir->formula->ref =
        QString::fromLatin1(covering.first.row == covering.last.row && covering.first.column == covering.last.column
                                ? cellReference(covering.first.row, covering.first.column)
                                : cellReference(covering.first.row, covering.first.column) + ':' +
                                      cellReference(covering.last.row, covering.last.column));
    heir->formula->rewritten = true;
    auto heirRowIt = rowAt(sheet, heirRow);
    // touched() marks only the row of the edited cell, and the heir may be in another one.
    heirRowIt->changed = true;
}

}  // namespace

// One cell of one sheet being edited.
struct CellEdit {
    // The edit holds a position and no pointer to the cell, because creating a row or a cell moves
    // others within their vectors.
    WorkbookData& book;
    SheetPart& part;
    int row;
    int column;

    SheetCells& sheet() { return *part.cells; }

    // The row is created at its sorted place if it is missing. That can move other rows, so
    // references to rows taken earlier may no longer hold.
    Row& sheetRow()
    {
        auto at = rowAt(sheet(), row);
        if (at == sheet().rows.end() || at->number != row) {
            Row created;
            created.number = row;
            at = sheet().rows.insert(at, std::move(created));
        }
        return *at;
    }

    Cell* existing() { return findCell(sheet(), row, column); }

    Cell& cell()
    {
        if (Cell* found = existing())
            return *found;
        // The new cell starts with the format its place already shows, from the row or the column,
        // so that writing a value there does not change the look.
        const qsizetype style = formatOfNewCell(sheet(), row, column);
        Row& target = sheetRow();
        Cell created;
        created.column = column;
        created.style = static_cast<qint32>(style);
        created.valueChanged = true;
        // Inserting may move the other cells of the row; pointers to them must not be used
        // afterwards.
        return *target.cells.insert(cellAt(target.cells, column), std::move(created));
    }

    void touched()
    {
        sheetRow().changed = true;
        widen(sheet().editedRange, row, column);
        part.edited = true;
        // Makes countUsedRange count again at the next question, since the edit may have added or
        // removed the last value.
        part.lastRow = part.lastColumn = -1;
        book.modified = true;
    }

    // The cell's formula goes with its value; a shared formula's text is
    // handed on first, and the calculation chain loses the cell.
    void releaseFormula(Cell& target)
    {
        if (!target.formula)
            return;
        if (target.formula->type == QLatin1String("shared") && target.formula->sharedIndex >= 0) {
            // The handover reads text and range from the target's formula, so it has to come
            // before the reset below.
            handOverSharedFormula(sheet(), row, target);
            --sheet().shareGroupSizes[target.formula->sharedIndex];
        }
        part.formulasRemoved.push_back({row, column});
        target.formula.reset();
    }

    // The shared strings count the references to their items.
    void dropValue(const Cell& target)
    {
        if (target.type == CellType::SharedString)
            book.strings.removeReference();
    }

    // Before anything changes.
    void refuseInsideArrayFormula()
    {
        const CellRange* range = sheet().arrayFormulas.covering(row, column);
        if (range == nullptr)
            return;
        throw Error(
            ErrorCode::CellInArrayFormula,
            QStringLiteral("シート「%1」の %2 行 %3 列のセルは、複数のセルにまたがる配列数式（%4:%5）の一部のため、"
                           "書き換えられません。Excel で配列数式を解除してから指定して下さい。")
                .arg(part.name)
                .arg(row)
                .arg(column)
                .arg(QString::fromLatin1(cellReference(range->first.row, range->first.column)),
                     QString::fromLatin1(cellReference(range->last.row, range->last.column))));
    }

    // Replaces the value and leaves the style alone. The old formula and the old string reference
    // are released while the cell still has its old type, because dropValue decides by that type.
    void assign(CellType type, double number, const QString& text)
    {
        refuseInsideArrayFormula();
        Cell& target = cell();
        releaseFormula(target);
        dropValue(target);
        // cell() has made the row already, so this lookup inserts nothing and `target` stays
        // valid.
        Row& owner = sheetRow();
        // Both sides count as 0 or 1: blank to text adds 1, text to number adds 0, text to blank
        // takes 1 away. It must run before the type changes, as hasValue() is asked about the old
        // value.
        owner.valueCount += (type != CellType::Blank) - target.hasValue();
        target.type = type;
        if (type == CellType::Error || type == CellType::Date || type == CellType::InlineString ||
            type == CellType::FormulaString) {
            sheet().holdText(target, text);
        } else {
            // The value is the number alone now, so a text place left from the old value must not
            // remain.
            target.textPlace = TextPlace::None;
            target.number = number;
        }
        target.valueChanged = true;
        touched();
    }

    void remove()
    {
        refuseInsideArrayFormula();
        Row& owner = sheetRow();
        auto at = cellAt(owner.cells, column);
        if (at == owner.cells.end() || at->column != column)
            return;
        releaseFormula(*at);
        dropValue(*at);
        owner.valueCount -= at->hasValue();
        // The span of a cell read from the part is noted before the cell is erased. A cell with a
        // negative `begin` has no span to note.
        if (at->begin >= 0)
            sheet().removedCells.emplace_back(at->begin, at->end);
        owner.cells.erase(at);
        touched();
    }

    void reformat(qsizetype style)
    {
        Cell& target = cell();
        // A cell that has the format already and came from the part needs no change. One created
        // by an edit goes on, so that its row is marked.
        if (target.style == style && target.begin >= 0)
            return;
        target.style = static_cast<qint32>(style);
        target.styleChanged = true;
        touched();
    }
};

namespace {

CellEdit editOf(WorkbookData& book, int sheetIndex, int row, int column)
{
    // A position outside the sheet throws before the worksheet is parsed.
    checkCell(row, column);
    return CellEdit{book, book.sheet(sheetIndex), row, column};
}

}  // namespace

Worksheet::Worksheet(WorkbookData& book, int sheetIndex) : m_book(&book), m_index(sheetIndex) {}

// Read directly from the list of sheets and not through sheet(), which would parse the cells just
// to tell the name.
QString Worksheet::name() const { return m_book->sheets[static_cast<size_t>(m_index)].name; }

namespace {

void countUsedRange(SheetPart& part)
{
    // The counts are kept until an edit sets them back to -1; 0 is a valid answer for a sheet
    // without values.
    if (part.lastRow >= 0)
        return;
    part.lastRow = part.lastColumn = 0;
    for (const Row& row : part.cells->rows) {
        if (row.valueCount == 0)
            continue;
        // Rows come in ascending order, so the last one with a value decides. The last column is
        // the largest over all rows: values in C2 and A7 give row 7 and column 3. Rows with
        // formats alone are skipped.
        part.lastRow = row.number;
        for (auto cell = row.cells.rbegin(); cell != row.cells.rend(); ++cell)
            if (cell->hasValue()) {
                part.lastColumn = std::max(part.lastColumn, cell->column);
                break;
            }
    }
}

}  // namespace

int Worksheet::lastRow() const
{
    // The first use parses the shared strings and the sheet, so even this read can throw for a
    // damaged workbook.
    SheetPart& part = m_book->sheet(m_index);
    countUsedRange(part);
    return part.lastRow;
}

int Worksheet::lastColumn() const
{
    SheetPart& part = m_book->sheet(m_index);
    countUsedRange(part);
    return part.lastColumn;
}

SheetGrid Worksheet::readGrid(int maxColumns) const
{
    const int rows = lastRow();
    const int columns = std::min(lastColumn(), maxColumns);
    SheetGrid grid(rows, columns);
    SheetPart& part = m_book->sheet(m_index);
    for (const Row& row : part.cells->rows) {
        // Any later row holds no values, and cells past the last wanted column have no place in
        // the grid. Both loops can stop early because rows and cells are sorted.
        if (row.number > rows)
            break;
        for (const Cell& cell : row.cells) {
            if (cell.column > columns)
                break;
            if (cell.hasValue())
                grid.set(row.number, cell.column, cellText(*m_book, part, cell), cell.type == CellType::Error);
        }
    }
    return grid;
}

ValueKind Worksheet::kind(int row, int column) const
{
    checkCell(row, column);
    const Cell* cell = findCell(*m_book->sheet(m_index).cells, row, column);
    return cell ? kindOf(*cell) : ValueKind::Empty;
}

QString Worksheet::displayText(int row, int column) const
{
    checkCell(row, column);
    SheetPart& part = m_book->sheet(m_index);
    const Cell* cell = findCell(*part.cells, row, column);
    return cell ? cellText(*m_book, part, *cell) : QString();
}

QString Worksheet::valueText(int row, int column) const
{
    checkCell(row, column);
    SheetPart& part = m_book->sheet(m_index);
    const Cell* cell = findCell(*part.cells, row, column);
    if (cell == nullptr)
        return {};
    if (cell->type == CellType::Error)
        throw Error(ErrorCode::CellValueHasNoText,
                    QStringLiteral("シート「%1」の %2 行 %3 列のセルはエラー値（%4）のため、文字列として読めません。")
                        .arg(name())
                        .arg(row)
                        .arg(column)
                        .arg(part.cells->textOf(*cell, part.bytes)));
    return cellText(*m_book, part, *cell);
}

void Worksheet::setText(int row, int column, const QString& text)
{
    CellEdit edit = editOf(*m_book, m_index, row, column);
    if (text.isEmpty()) {
        setEmpty(row, column);  // the automation empties a cell given the empty text
        return;
    }
    cell::requireCellTextFits(row, column, text);
    const qsizetype index = m_book->strings.indexOf(text);
    m_book->strings.addReference();
    // assign() stores the index as the cell's number. It replaces a formula if there is one and
    // gives back the reference to a former shared string.
    edit.assign(CellType::SharedString, static_cast<double>(index), QString());
}

void Worksheet::setEmpty(int row, int column)
{
    CellEdit edit = editOf(*m_book, m_index, row, column);
    Cell* cell = edit.existing();
    // A cell with a formula but no value still has something to clear; a cell with only a format
    // does not.
    if (cell == nullptr || (!cell->hasValue() && !cell->formula))
        return;
    // A cell with the default format is taken out altogether. Any other stays as a blank cell,
    // since removing it would lose its format.
    if (cell->style == 0)
        edit.remove();
    else
        edit.assign(CellType::Blank, 0, QString());
}

void Worksheet::copyValue(int fromRow, int fromColumn, int toRow, int toColumn)
{
    checkCell(fromRow, fromColumn);
    checkCell(toRow, toColumn);
    if (fromRow == toRow && fromColumn == toColumn)
        return;
    SheetPart& part = m_book->sheet(m_index);
    const Cell* found = findCell(*part.cells, fromRow, fromColumn);
    // Copying from an empty cell empties the target, just as copying a value replaces what was
    // there.
    if (found == nullptr || !found->hasValue()) {
        setEmpty(toRow, toColumn);
        return;
    }
    // The target may share the source's row: the value is taken before it moves.
    const CellType type = found->type;
    // A cell whose value is kept as text has no number to take; it is copied by its text.
    const double number = found->textPlace == TextPlace::None ? found->number : 0;
    const QString text = part.cells->textOf(*found, part.bytes);
    CellEdit edit = editOf(*m_book, m_index, toRow, toColumn);
    // Only the value is copied: a formula in the source is not taken along, and the target keeps
    // its own format. A copied number may therefore look different where the target has a date
    // format.
    switch (type) {
    case CellType::InlineString:
    case CellType::FormulaString: {
        // Texts stored in the cell itself or produced by a formula become shared strings in the
        // target, as in setText.
        const qsizetype index = m_book->strings.indexOf(text);
        m_book->strings.addReference();
        edit.assign(CellType::SharedString, static_cast<double>(index), QString());
        break;
    }
    case CellType::SharedString:
        // The target names the same item as the source, so no text is looked up and only the count
        // of references grows.
        m_book->strings.addReference();
        edit.assign(type, number, text);
        break;
    default:
        edit.assign(type, number, text);
    }
}

void Worksheet::setFontColorIndex(int row, int column, int colorIndex)
{
    CellEdit edit = editOf(*m_book, m_index, row, column);
    const Cell* cell = edit.existing();
    const qsizetype current = cell ? cell->style : formatOfNewCell(edit.sheet(), row, column);
    // This has to precede deriving a format. The first call also reads each worksheet not parsed
    // yet, so the first format change can take much longer than later ones.
    m_book->noteStyleReferences();
    const qsizetype derived = m_book->styles.withFontColor(current, colorIndex);
    if (cell == nullptr && derived == current)
        return;  // no cell is needed to show what the cell shows already
    // If the cell does not exist, reformat() creates it, without a value, to carry the format.
    edit.reformat(derived);
}

void Worksheet::setTextFormat(int row, int column)
{
    CellEdit edit = editOf(*m_book, m_index, row, column);
    const Cell* cell = edit.existing();
    const qsizetype current = cell ? cell->style : formatOfNewCell(edit.sheet(), row, column);
    m_book->noteStyleReferences();
    const qsizetype derived = m_book->styles.withTextFormat(current);
    // An absent cell whose place already shows the text format is not created.
    if (cell == nullptr && derived == current)
        return;
    edit.reformat(derived);
}

void Worksheet::reserveForWrites(int textsPerRow, int newCellsPerRow)
{
    textsPerRow = std::max(textsPerRow, 0);
    // Each new cell takes one of the texts, so there cannot be more cells than texts: 3 texts and
    // 5 cells give 3. Negative hints become 0.
    newCellsPerRow = std::clamp(newCellsPerRow, 0, textsPerRow);
    // A sheet read now is read with the room: its rows' cells are then not moved.
    std::vector<Row>& rows = m_book->sheet(m_index, newCellsPerRow).cells->rows;
    qsizetype rowsWithValues = 0;
    for (Row& row : rows) {
        if (row.valueCount == 0)
            continue;
        ++rowsWithValues;
        // This serves a sheet that was parsed before the hint came. Where the parse has left
        // enough room already, reserve does nothing.
        if (newCellsPerRow > 0)
            row.cells.reserve(row.cells.size() + static_cast<size_t>(newCellsPerRow));
    }
    // With 1,000 rows that hold a value and 3 texts for each, room is asked for 3,000 texts.
    m_book->strings.reserve(rowsWithValues * textsPerRow);
}

void Worksheet::expectTexts(std::span<const QStringView> texts) { m_book->strings.expect(texts); }

namespace {
// For a place without a cell this is the format a new cell would get there, so questions about the
// format agree with what a later write produces.
qsizetype formatOfCell(WorkbookData& book, int sheetIndex, int row, int column)
{
    checkCell(row, column);
    SheetCells& sheet = *book.sheet(sheetIndex).cells;
    const Cell* cell = findCell(sheet, row, column);
    return cell ? cell->style : formatOfNewCell(sheet, row, column);
}
}  // namespace

int Worksheet::fontColorIndex(int row, int column) const
{
    return m_book->styles.colorIndex(formatOfCell(*m_book, m_index, row, column));
}

bool Worksheet::hasTextFormat(int row, int column) const
{
    return m_book->styles.hasTextFormat(formatOfCell(*m_book, m_index, row, column));
}

}  // namespace nupera::xlsx
