#include "formats/xls/workbook.h"

#include "formats/cell/cell_text.h"
#include "formats/cell/color_index.h"
#include "formats/xls/byte_io.h"
#include "formats/xls/shared_formula.h"
#include "formats/xls/workbook_data.h"
#include "formats/xls/xls_errors.h"

#include <algorithm>

namespace nupera::xls {
namespace {

// Tested in a row record's flags; without it the format number in their upper half is ignored.
constexpr uint32_t kRowHasFormat = 0x00000080;

// Runs before a position is cast to an unsigned 0-based index, where row 0 or column 0 would wrap
// to a huge one.
void checkCell(int row, int column)
{
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        throwCellOutOfRange(row, column);
}

std::vector<Cell>::iterator findInRow(std::vector<Cell>& cells, uint16_t column)
{
    // Gives the cell or the place to insert it, so the caller must compare the column. With cells
    // in columns 0, 3 and 7, asking for 5 gives the cell of 7. The row must be sorted by column.
    return std::lower_bound(cells.begin(), cells.end(), column,
                            [](const Cell& c, uint16_t col) { return c.column < col; });
}

const Cell* findCell(const SheetSlot& slot, int row, int column)
{
    const auto r = static_cast<size_t>(row - 1);
    if (r >= slot.cells.rows.size())
        return nullptr;
    const std::vector<Cell>& cells = slot.cells.rows[r].cells;
    const auto column0 = static_cast<uint16_t>(column - 1);
    auto at = std::lower_bound(cells.begin(), cells.end(), column0,
                               [](const Cell& c, uint16_t col) { return c.column < col; });
    return at != cells.end() && at->column == column0 ? &*at : nullptr;
}

// The format a new cell gets, as the application gives it: the row's
// format, else the column's, else the default.
uint16_t formatOfNewCell(const QByteArray& stream, const SheetSlot& slot, size_t row, uint16_t column)
{
    if (row < slot.cells.rows.size() && slot.cells.rows[row].hasRowRecord) {
        const uint32_t at = slot.cells.rows[row].rowRecord;
        // The flags take bytes 12 to 15 of the record's body, so a body shorter than 16 bytes has
        // none to read and the column's format is tried instead.
        if (readU16(stream.constData() + at + 2) >= 16) {
            // Flags of 0x00150080 have the format bit set and give format 0x015, that is 21.
            const uint32_t flags = readU32(stream.constData() + at + kRecordHeaderSize + 12);
            if (flags & kRowHasFormat)
                return static_cast<uint16_t>((flags >> 16) & 0x0FFF);
        }
    }
    for (const SheetCells::ColumnFormat& format : slot.cells.columnFormats)
        if (column >= format.first && column <= format.last)
            return format.xf;
    return kDefaultCellXf;
}

// Keeps the counts behind lastRow() and lastColumn() as a cell gains or loses its value.
void noteValueChange(SheetSlot& slot, size_t row, uint16_t column, bool had, bool has)
{
    // One value replacing another, or a format-only change, leaves the counts as they are.
    if (had == has)
        return;
    // The row counts grow on demand, while the column counts are indexed directly and must already
    // reach the column.
    if (slot.rowValues.size() <= row)
        slot.rowValues.resize(row + 1, 0);
    if (has) {
        ++slot.rowValues[row];
        ++slot.columnValues[column];
        slot.lastRow = std::max(slot.lastRow, static_cast<int>(row) + 1);
        return;
    }
    --slot.rowValues[row];
    --slot.columnValues[column];
    // Steps down over rows without values. With values in rows 1, 2 and 9, clearing the only one
    // in row 9 takes lastRow from 9 to 2.
    while (slot.lastRow > 0 && slot.rowValues[static_cast<size_t>(slot.lastRow - 1)] == 0)
        --slot.lastRow;
}

}  // namespace

Worksheet::Worksheet(WorkbookData& book, int sheetIndex) : m_book(&book), m_index(sheetIndex) {}

// m_index is a place among the worksheets; the list there translates it to the place among all
// sheets of the book.
QString Worksheet::name() const { return m_book->sheets[m_book->worksheets[static_cast<size_t>(m_index)]].entry.name; }

int Worksheet::lastRow() const { return m_book->worksheet(m_index).lastRow; }

int Worksheet::lastColumn() const
{
    const SheetSlot& slot = m_book->worksheet(m_index);
    // Searches from the right for a column that still counts a value; a sheet without values gives
    // 0.
    for (int c = kMaxColumns; c > 0; --c)
        if (slot.columnValues[static_cast<size_t>(c - 1)] > 0)
            return c;
    return 0;
}

SheetGrid Worksheet::readGrid(int maxColumns) const
{
    const int rows = lastRow();
    const int columns = std::min(lastColumn(), maxColumns);
    const SheetSlot& slot = m_book->worksheet(m_index);
    SheetGrid grid(rows, columns);
    for (int r = 0; r < rows; ++r) {
        for (const Cell& cell : slot.cells.rows[static_cast<size_t>(r)].cells) {
            if (!cell.hasValue() || cell.column >= columns)
                continue;
            grid.set(r + 1, cell.column + 1, m_book->cellText(slot, cell), m_book->cellKind(cell) == ValueKind::Error);
        }
    }
    return grid;
}

ValueKind Worksheet::kind(int row, int column) const
{
    checkCell(row, column);
    const Cell* cell = findCell(m_book->worksheet(m_index), row, column);
    return cell ? m_book->cellKind(*cell) : ValueKind::Empty;
}

QString Worksheet::displayText(int row, int column) const
{
    checkCell(row, column);
    const SheetSlot& slot = m_book->worksheet(m_index);
    const Cell* cell = findCell(slot, row, column);
    return cell ? m_book->cellText(slot, *cell) : QString();
}

QString Worksheet::valueText(int row, int column) const
{
    checkCell(row, column);
    const SheetSlot& slot = m_book->worksheet(m_index);
    const Cell* cell = findCell(slot, row, column);
    if (cell == nullptr)
        return {};
    // Here an error value throws, while displayText returns its text.
    if (m_book->cellKind(*cell) == ValueKind::Error)
        throw Error(ErrorCode::CellValueHasNoText,
                    QStringLiteral("シート「%1」の %2 行 %3 列のセルはエラー値（%4）のため、文字列として読めません。")
                        .arg(name())
                        .arg(row)
                        .arg(column)
                        .arg(m_book->cellText(slot, *cell)));
    return m_book->cellText(slot, *cell);
}

namespace {

// One edit at a 0-based position. It holds references to the book and the sheet, so it must not
// outlive them, and the cells it hands out lie in the row's vector, where an insert or erase can
// invalidate them.
struct CellEdit {
    WorkbookData& book;
    SheetSlot& slot;
    size_t row;
    uint16_t column;

    SheetRow& sheetRow()
    {
        if (slot.cells.rows.size() <= row)
            slot.cells.rows.resize(row + 1);
        return slot.cells.rows[row];
    }

    Cell* existing()
    {
        if (row >= slot.cells.rows.size())
            return nullptr;
        std::vector<Cell>& cells = slot.cells.rows[row].cells;
        auto at = findInRow(cells, column);
        return at != cells.end() && at->column == column ? &*at : nullptr;
    }

    Cell& cell()
    {
        if (Cell* found = existing())
            return *found;
        // A new cell takes the format its row or column prescribes and goes in at its sorted
        // place, which the binary searches rely on.
        Cell created;
        created.column = column;
        created.xf = formatOfNewCell(book.stream, slot, row, column);
        created.origin = CellOrigin::New;
        std::vector<Cell>& cells = sheetRow().cells;
        return *cells.insert(findInRow(cells, column), created);
    }

    void touched()
    {
        sheetRow().changed = true;
        slot.edited = true;
        book.modified = true;
    }

    // The cell's value is replaced; its record is made anew, its format stays.
    // A formula that carries a shared formula's body hands it on first.
    void releaseFormula()
    {
        // Only a cell still backed by its record can carry a shared formula's body. The comparison
        // takes FormulaNumber and the kinds after it as formulas, so the order of CellKind
        // matters.
        if (Cell* found = existing();
            found != nullptr && found->origin == CellOrigin::Record && found->kind >= CellKind::FormulaNumber)
            handOverSharedFormula(book.stream, slot.cells, row, column);
    }

    void assign(CellKind kind, double number, uint32_t sstIndex, uint8_t code)
    {
        // Must come first: it recognises a formula by the kind and origin that are overwritten
        // below.
        releaseFormula();
        Cell& target = cell();
        // Taken before the kind changes, as the counts need the state before and after.
        const bool had = target.hasValue();
        target.kind = kind;
        target.number = number;
        target.sstIndex = sstIndex;
        target.code = code;
        // From here the cell no longer stands for the record it was read from, so its source range
        // and the mark for a changed format are cleared with it.
        target.origin = CellOrigin::New;
        target.xfChanged = false;
        target.source = target.sourceLength = 0;
        // Counts one reference per assignment, also when the string was in the table already, as
        // in a copy.
        if (kind == CellKind::SharedString)
            book.strings.addReference();
        noteValueChange(slot, row, column, had, target.hasValue());
        touched();
    }

    void remove()
    {
        releaseFormula();
        std::vector<Cell>& cells = sheetRow().cells;
        auto at = findInRow(cells, column);
        if (at == cells.end() || at->column != column)
            return;
        // Must precede the erase, which invalidates the iterator it reads from.
        noteValueChange(slot, row, column, at->hasValue(), false);
        cells.erase(at);
        touched();
    }

    void reformat(uint16_t xf)
    {
        Cell& target = cell();
        // A New cell goes on even when the format matches: cell() may have inserted it just now,
        // and that insertion still has to be marked as a change.
        if (target.xf == xf && target.origin != CellOrigin::New)
            return;
        target.xf = xf;
        // Only a cell that keeps its record needs the mark; a New one has its format in the cell
        // alone.
        if (target.origin != CellOrigin::New)
            target.xfChanged = true;
        touched();
    }
};

CellEdit editOf(WorkbookData& book, int sheetIndex, int row, int column)
{
    checkCell(row, column);
    return CellEdit{book, book.worksheet(sheetIndex), static_cast<size_t>(row - 1), static_cast<uint16_t>(column - 1)};
}

}  // namespace

void Worksheet::setText(int row, int column, const QString& text)
{
    CellEdit edit = editOf(*m_book, m_index, row, column);
    if (text.isEmpty()) {
        setEmpty(row, column);  // the automation empties a cell given the empty text
        return;
    }
    cell::requireCellTextFits(row, column, text);
    edit.assign(CellKind::SharedString, 0, m_book->strings.indexOf(text), 0);
}

void Worksheet::setEmpty(int row, int column)
{
    CellEdit edit = editOf(*m_book, m_index, row, column);
    Cell* cell = edit.existing();
    // A cell with only a format is empty already and stays untouched.
    if (cell == nullptr || !cell->hasValue())
        return;
    // A cell in the default format can go entirely; another stays as a blank so that its format
    // survives.
    if (cell->xf == kDefaultCellXf)
        edit.remove();
    else
        edit.assign(CellKind::Blank, 0, 0, 0);
}

// Copies the value alone: the target keeps its own format, and a formula arrives as its last
// result, not as a formula.
void Worksheet::copyValue(int fromRow, int fromColumn, int toRow, int toColumn)
{
    checkCell(fromRow, fromColumn);
    checkCell(toRow, toColumn);
    // Going on would replace a formula in the cell by its own result.
    if (fromRow == toRow && fromColumn == toColumn)
        return;
    const Cell* found = findCell(m_book->worksheet(m_index), fromRow, fromColumn);
    if (found == nullptr || !found->hasValue()) {
        setEmpty(toRow, toColumn);
        return;
    }
    const Cell source = *found;  // the target may share the source's row vector
    CellEdit edit = editOf(*m_book, m_index, toRow, toColumn);
    switch (source.kind) {
    case CellKind::Number:
    case CellKind::FormulaNumber:
        edit.assign(CellKind::Number, source.number, 0, 0);
        break;
    case CellKind::SharedString:
        edit.assign(CellKind::SharedString, 0, source.sstIndex, 0);
        break;
    case CellKind::InlineString:
    case CellKind::FormulaString:
        // For these kinds sstIndex points into the sheet's own texts, not the shared table, so the
        // text is looked up there and entered in the table.
        edit.assign(CellKind::SharedString, 0, m_book->strings.indexOf(edit.slot.cells.texts[source.sstIndex]), 0);
        break;
    case CellKind::Boolean:
    case CellKind::FormulaBoolean:
        edit.assign(CellKind::Boolean, 0, 0, source.code);
        break;
    case CellKind::Error:
    case CellKind::FormulaError:
        edit.assign(CellKind::Error, 0, 0, source.code);
        break;
    case CellKind::Blank:
        break;
    }
}

void Worksheet::setFontColorIndex(int row, int column, int colorIndex)
{
    CellEdit edit = editOf(*m_book, m_index, row, column);
    const uint16_t palette = cell::paletteIndexOfColorIndex(colorIndex);
    const Cell* cell = edit.existing();
    const uint16_t current = cell ? cell->xf : formatOfNewCell(m_book->stream, edit.slot, edit.row, edit.column);
    const uint16_t derived = m_book->formats.withFontColor(current, palette);
    if (cell == nullptr && derived == current)
        return;  // no record is needed to show what the cell shows already
    edit.reformat(derived);
}

void Worksheet::reserveForWrites(int textsPerRow, int newCellsPerRow)
{
    if (textsPerRow <= 0)
        return;
    textsPerRow = std::min(textsPerRow, kMaxColumns);
    newCellsPerRow = std::clamp(newCellsPerRow, 0, textsPerRow);
    // A sheet read now keeps the room in each row as it is read; one read
    // before gets it below.
    SheetSlot& slot = m_book->worksheet(m_index, newCellsPerRow);
    // The rows that hold a value all have their entry already.
    const auto rows = static_cast<size_t>(slot.lastRow);
    m_book->strings.prepareForAppends();
    if (newCellsPerRow == 0)
        return;
    for (size_t row = 0; row < rows; ++row) {
        std::vector<Cell>& cells = slot.cells.rows[row].cells;
        cells.reserve(cells.size() + static_cast<size_t>(newCellsPerRow));
    }
}

namespace {
// Answers for a missing cell with the format it would get, without creating it, so that asking
// does not modify the book.
uint16_t formatOfCell(WorkbookData& book, int sheetIndex, int row, int column)
{
    checkCell(row, column);
    const SheetSlot& slot = book.worksheet(sheetIndex);
    const Cell* cell = findCell(slot, row, column);
    return cell ? cell->xf
                : formatOfNewCell(book.stream, slot, static_cast<size_t>(row - 1), static_cast<uint16_t>(column - 1));
}
}  // namespace

int Worksheet::fontColorIndex(int row, int column) const
{
    return m_book->formats.colorIndex(formatOfCell(*m_book, m_index, row, column));
}

bool Worksheet::hasTextFormat(int row, int column) const
{
    return m_book->formats.numberFormat(formatOfCell(*m_book, m_index, row, column)) == kTextFormatIndex;
}

void Worksheet::setTextFormat(int row, int column)
{
    CellEdit edit = editOf(*m_book, m_index, row, column);
    const Cell* cell = edit.existing();
    const uint16_t current = cell ? cell->xf : formatOfNewCell(m_book->stream, edit.slot, edit.row, edit.column);
    const uint16_t derived = m_book->formats.withTextFormat(current);
    // The row, the column or the default gives the text format already, so no cell is created.
    if (cell == nullptr && derived == current)
        return;
    edit.reformat(derived);
}

}  // namespace nupera::xls
