/*
 * Writes a sheet's substream back, either with a newly built cell table or merely moved to another
 * position. appendEditedSheet copies the records around the cell table from the original stream,
 * makes INDEX and DIMENSIONS anew and inserts the rows held in the sheet. Cells that were not
 * edited are copied by their source positions, so the stream passed in must be the one the sheet
 * was parsed from. writeMovedSheet copies the whole extent and shifts only the positions inside
 * INDEX records.
 */
#include "formats/xls/sheet_writer.h"

#include "formats/xls/biff_strings.h"
#include "formats/xls/byte_io.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace nupera::xls {
namespace {

constexpr size_t kRowsPerBlock = 32;
constexpr uint32_t kNewRowFlags = 0x000F0100;  // default XF 15, the bit the format asks to be set
// The part of an INDEX before its DBCELL positions: first row at 4, row end at 8, DEFCOLWIDTH
// position at 12.
constexpr int kIndexFixedSize = 16;

// Consulted only for a sheet without any cell-table record, where the new table has to go ahead of
// the first of these.
bool followsCellTable(uint16_t type)
{
    switch (type) {
    case 0x023E:  // WINDOW2
    case 0x00EC:  // MSODRAWING
    case 0x005D:  // OBJ
    case 0x001C:  // NOTE
    case 0x01B6:  // TXO
    case 0x00E5:  // MERGECELLS
    case 0x01B0:  // CONDFMT
    case 0x01B2:  // DVAL
    case 0x01B8:  // HLINK
    case record_type::kEof:
        return true;
    default:
        return false;
    }
}

// Gives the index of the first cell-table record, else of the first record that must come after
// one, else the end of the list. It is valid only for the list as it stands.
size_t cellTablePosition(const SheetCells& sheet)
{
    for (size_t i = 0; i < sheet.records.size(); ++i)
        if (sheet.records[i].cellTable)
            return i;
    // Starts at 1 because record 0 is the sheet's BOF, which must stay first.
    for (size_t i = 1; i < sheet.records.size(); ++i)
        if (!sheet.records[i].nested && followsCellTable(sheet.records[i].record.type))
            return i;
    return sheet.records.size();
}

// A small record built in place: header, then the cell's row, column and format.
class SmallRecord {
public:
    SmallRecord(uint16_t type, size_t row, const Cell& cell) : m_type(type)
    {
        put16(static_cast<uint16_t>(row));
        put16(cell.column);
        put16(cell.xf);
    }
    void put8(uint8_t value) { m_bytes[kRecordHeaderSize + m_size++] = static_cast<char>(value); }
    void put16(uint16_t value)
    {
        writeU16(m_bytes + kRecordHeaderSize + m_size, value);
        m_size += 2;
    }
    void put32(uint32_t value)
    {
        writeU32(m_bytes + kRecordHeaderSize + m_size, value);
        m_size += 4;
    }
    // The low half goes first, the order in which the format stores a double.
    void putDouble(double value)
    {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        put32(static_cast<uint32_t>(bits & 0xFFFFFFFFu));
        put32(static_cast<uint32_t>(bits >> 32));
    }
    // The header is filled in only here, when the puts before it have settled the size.
    void appendTo(QByteArray& out)
    {
        writeU16(m_bytes, m_type);
        writeU16(m_bytes + 2, static_cast<uint16_t>(m_size));
        out.append(m_bytes, kRecordHeaderSize + m_size);
    }

private:
    uint16_t m_type;
    int m_size = 0;
    // The puts do not check the room, so a new use must fit header and payload in here. The
    // largest record built now is a ROW with 16 payload bytes.
    char m_bytes[32];
};

void appendNewCell(QByteArray& out, const SheetCells& sheet, size_t row, const Cell& cell)
{
    switch (cell.kind) {
    case CellKind::Blank:
        SmallRecord(record_type::kBlank, row, cell).appendTo(out);
        break;
    case CellKind::Number:
    // A formula kind is written as its plain result; the formula itself is not made anew here or
    // in the cases below.
    case CellKind::FormulaNumber: {
        SmallRecord record(record_type::kNumber, row, cell);
        record.putDouble(cell.number);
        record.appendTo(out);
        break;
    }
    case CellKind::SharedString: {
        SmallRecord record(record_type::kLabelSst, row, cell);
        record.put32(cell.sstIndex);
        record.appendTo(out);
        break;
    }
    case CellKind::InlineString:
    case CellKind::FormulaString: {
        // Not made by any edit (they become shared strings); kept for completeness.
        QByteArray payload;
        appendU16(payload, static_cast<uint16_t>(row));
        appendU16(payload, cell.column);
        appendU16(payload, cell.xf);
        const QString& text = sheet.texts[cell.sstIndex];
        // At most 255 code units, without half of a surrogate pair at the end.
        const qsizetype kept = text.size() > 255 && text[254].isHighSurrogate() ? 254 : 255;
        // With 300 code units and a high surrogate as the 255th, 254 are kept. A text shorter than
        // the limit is taken whole.
        payload.append(encodeUnicodeString(text.left(kept)));
        appendRecord(out, record_type::kLabel, payload);
        break;
    }
    case CellKind::Boolean:
    case CellKind::FormulaBoolean:
    case CellKind::Error:
    case CellKind::FormulaError: {
        SmallRecord record(record_type::kBoolErr, row, cell);
        record.put8(cell.code);
        // The second byte tells errors from booleans, as parseCells reads it back.
        record.put8(cell.kind == CellKind::Error || cell.kind == CellKind::FormulaError ? 1 : 0);
        record.appendTo(out);
        break;
    }
    }
}

// The RK value of one cell of a MULRK, from the record it came from.
uint32_t rkOf(const QByteArray& stream, const Cell& cell)
{
    const char* payload = stream.constData() + cell.source + kRecordHeaderSize;
    const uint16_t firstColumn = readU16(payload + 2);
    // The cell's place in the record follows from its column: column 7 in a MULRK starting at 5
    // has its value at 6 + 12 = 18.
    return readU32(payload + 6 + 6 * (cell.column - firstColumn));
}

// Cells [first, last) of a row that came from one MULRK or MULBLANK.
void appendMultipleGroup(QByteArray& out, const QByteArray& stream, size_t row, const std::vector<Cell>& cells,
                         size_t first, size_t last)
{
    const Cell& head = cells[first];
    const size_t count = last - first;
    const uint16_t recordSize = readU16(stream.constData() + head.source + 2);
    const size_t width = head.origin == CellOrigin::MulRk ? 6 : 2;
    // Undoes the 6 + width * n layout: a MULRK of 24 bytes held three cells.
    const size_t originalCount = (recordSize - 6u) / width;
    const bool untouched =
        std::none_of(cells.begin() + static_cast<long>(first), cells.begin() + static_cast<long>(last),
                     [](const Cell& c) { return c.xfChanged; });
    // The original bytes serve only if every cell of the record is still in the group and none has
    // a new format. If the middle one of three was edited, two groups of one remain and both are
    // written anew.
    if (untouched && count == originalCount) {
        out.append(stream.constData() + head.source, head.sourceLength);
        return;
    }
    // A single cell goes out as a plain RK or BLANK record instead of a multiple one.
    if (count == 1) {
        if (head.origin == CellOrigin::MulRk) {
            SmallRecord record(record_type::kRk, row, head);
            record.put32(rkOf(stream, head));
            record.appendTo(out);
        } else {
            SmallRecord(record_type::kBlank, row, head).appendTo(out);
        }
        return;
    }
    QByteArray payload;
    appendU16(payload, static_cast<uint16_t>(row));
    appendU16(payload, head.column);
    for (size_t i = first; i < last; ++i) {
        appendU16(payload, cells[i].xf);
        if (head.origin == CellOrigin::MulRk)
            appendU32(payload, rkOf(stream, cells[i]));
    }
    // The closing last-column field, which our own parser skips but the record layout includes.
    appendU16(payload, cells[last - 1].column);
    appendRecord(out, head.origin == CellOrigin::MulRk ? record_type::kMulRk : record_type::kMulBlank, payload);
}

void appendRowCells(QByteArray& out, const QByteArray& stream, const SheetCells& sheet, size_t row)
{
    const std::vector<Cell>& cells = sheet.rows[row].cells;
    for (size_t i = 0; i < cells.size();) {
        const Cell& cell = cells[i];
        if (cell.origin == CellOrigin::MulRk || cell.origin == CellOrigin::MulBlank) {
            size_t last = i + 1;
            // The record stores only its first column, so a gap has to end the group. If column 4
            // of a MULRK over 2 to 6 was rewritten, 2 to 3 and 5 to 6 become separate records
            // around the new cell.
            while (last < cells.size() && cells[last].origin == cell.origin && cells[last].source == cell.source &&
                   cells[last].column == cells[last - 1].column + 1)
                ++last;
            appendMultipleGroup(out, stream, row, cells, i, last);
            i = last;
            continue;
        }
        if (cell.origin == CellOrigin::Record) {
            // An offset and not a pointer, since the append may move the buffer.
            const auto at = out.size();
            const auto replaced = sheet.replacedRecords.find(cellKey(row, cell.column));
            if (replaced != sheet.replacedRecords.end())
                out.append(replaced->second);
            else
                out.append(stream.constData() + cell.source, cell.sourceLength);
            // Row, column and format open every single-cell record, so the format can be patched
            // in the copy at payload offset 4, in replaced records too. Attachments behind it stay
            // as they were.
            if (cell.xfChanged)
                writeU16(out.data() + at + kRecordHeaderSize + 4, cell.xf);
        } else {
            appendNewCell(out, sheet, row, cell);
        }
        ++i;
    }
}

void appendRowRecord(QByteArray& out, const QByteArray& stream, const SheetCells& sheet, size_t row)
{
    const SheetRow& data = sheet.rows[row];
    const uint16_t firstColumn = data.cells.empty() ? 0 : data.cells.front().column;
    // One past the last column: cells in columns 3 to 7 give the bounds 3 and 8.
    const uint16_t columnEnd = data.cells.empty() ? 0 : static_cast<uint16_t>(data.cells.back().column + 1);
    if (data.hasRowRecord) {
        const auto at = out.size();
        const uint16_t size = readU16(stream.constData() + data.rowRecord + 2);
        out.append(stream.constData() + data.rowRecord, kRecordHeaderSize + size);
        // Only the column bounds are renewed; height, flags and format of the row stay. A row left
        // without cells keeps its old bounds.
        if (data.changed && !data.cells.empty() && size >= 6) {
            writeU16(out.data() + at + kRecordHeaderSize + 2, firstColumn);
            writeU16(out.data() + at + kRecordHeaderSize + 4, columnEnd);
        }
        return;
    }
    // A Cell serves here only to carry the two bounds: the SmallRecord constructor writes column
    // and xf as second and third fields, where a ROW has its first column and column end.
    Cell columns;
    columns.column = firstColumn;
    columns.xf = columnEnd;
    SmallRecord record(record_type::kRow, row, columns);  // row, first column, column after the last
    record.put16(sheet.defaultRowHeight);
    record.put16(0);
    record.put16(0);
    record.put32(kNewRowFlags);
    record.appendTo(out);
}

struct CellTableLayout {
    std::vector<uint32_t> dbCellPositions;  // within the sheet's new bytes
};

// Writes each block as all its ROW records, then the cells row by row, then a DBCELL with the
// distances back to them. The rows must be ascending, or one block would be split into several.
CellTableLayout appendCellTable(QByteArray& out, const QByteArray& stream, const SheetCells& sheet,
                                const std::vector<size_t>& rows)
{
    CellTableLayout layout;
    for (size_t begin = 0; begin < rows.size();) {
        size_t end = begin + 1;
        // Blocks follow the row number and not the number of rows present: rows 0 and 31 share
        // one, row 32 starts the next.
        while (end < rows.size() && rows[end] / kRowsPerBlock == rows[begin] / kRowsPerBlock)
            ++end;
        const auto firstRowAt = static_cast<uint32_t>(out.size());
        for (size_t i = begin; i < end; ++i)
            appendRowRecord(out, stream, sheet, rows[i]);
        const uint32_t firstRowEnd = firstRowAt + kRecordHeaderSize + readU16(out.constData() + firstRowAt + 2);
        std::vector<uint32_t> cellStarts;
        for (size_t i = begin; i < end; ++i) {
            // A row without cells gets an entry as well, equal to the start of the next row, so
            // that the DBCELL has one for each ROW.
            cellStarts.push_back(static_cast<uint32_t>(out.size()));
            appendRowCells(out, stream, sheet, rows[i]);
        }
        const auto dbCellAt = static_cast<uint32_t>(out.size());
        QByteArray payload;
        appendU32(payload, dbCellAt - firstRowAt);
        uint32_t previous = firstRowEnd;
        for (uint32_t start : cellStarts) {
            // The first distance counts from the end of the first ROW record, later ones from the
            // previous row's cells. Two ROWs of 20 bytes from 1000, with cells starting at 1040
            // and 1100, give 20 and 60.
            appendU16(payload, static_cast<uint16_t>(start - previous));
            previous = start;
        }
        appendRecord(out, record_type::kDbCell, payload);
        layout.dbCellPositions.push_back(dbCellAt);
        begin = end;
    }
    return layout;
}

QByteArray dimensionsPayload(const SheetCells& sheet)
{
    uint32_t firstRow = 0, rowEnd = 0;
    uint16_t firstColumn = 0xFFFF, columnEnd = 0;
    bool any = false;
    for (size_t r = 0; r < sheet.rows.size(); ++r) {
        const std::vector<Cell>& cells = sheet.rows[r].cells;
        // A row with only a ROW record does not widen the used range, although it is still
        // written.
        if (cells.empty())
            continue;
        if (!any)
            firstRow = static_cast<uint32_t>(r);
        any = true;
        // Ends are exclusive: cells in rows 2 to 9 and columns 1 to 3 give rows 2 and 10, columns
        // 1 and 4.
        rowEnd = static_cast<uint32_t>(r + 1);
        firstColumn = std::min(firstColumn, cells.front().column);
        columnEnd = std::max(columnEnd, static_cast<uint16_t>(cells.back().column + 1));
    }
    QByteArray payload;
    appendU32(payload, firstRow);
    appendU32(payload, rowEnd);
    // Without cells firstColumn still has its starting value 0xFFFF, so zero is written instead.
    appendU16(payload, any ? firstColumn : 0);
    appendU16(payload, columnEnd);
    appendU16(payload, 0);
    return payload;
}

}  // namespace

void dropCellTableRecords(SheetCells& sheet)
{
    // Once the records are gone their place cannot be found again, so a second call must keep the
    // position already stored.
    if (sheet.cellTableAt)
        return;
    // Has to be found before the erase below. parseCells must have run by now too, as it reads the
    // records that are dropped.
    const size_t position = cellTablePosition(sheet);
    size_t before = 0;
    for (size_t i = 0; i < position && i < sheet.records.size(); ++i)
        before += sheet.records[i].cellTable ? 0 : 1;
    std::erase_if(sheet.records, [](const SheetRecord& entry) { return entry.cellTable; });
    sheet.records.shrink_to_fit();
    sheet.cellTableAt = before;
}

// The cell table's DBCELL records, one for every block of 32 rows that holds any.
size_t blockCount(const std::vector<size_t>& rows)
{
    size_t blocks = 0;
    // Must divide rows just as appendCellTable does, because the room in the INDEX is reserved
    // from this count. Rows 0, 31, 32 and 100 make three blocks.
    for (size_t i = 0; i < rows.size(); ++i)
        blocks += i == 0 || rows[i] / kRowsPerBlock != rows[i - 1] / kRowsPerBlock ? 1 : 0;
    return blocks;
}

// The sheet's own INDEX record (the last outside embedded substreams) points at the blocks.
std::optional<size_t> indexRecordOf(const SheetCells& sheet)
{
    std::optional<size_t> found;
    for (size_t i = 0; i < sheet.records.size(); ++i)
        if (!sheet.records[i].cellTable && !sheet.records[i].nested &&
            sheet.records[i].record.type == record_type::kIndex)
            found = i;
    return found;
}

// Appends the sheet to `out` and returns where its INDEX record starts there, or nothing if it has
// none. The positions written into the INDEX count from the start of `out`, not from the sheet's
// BOF.
std::optional<qsizetype> appendEditedSheet(QByteArray& out, const QByteArray& stream, const SheetCells& sheet)
{
    std::vector<size_t> rows;
    // A row without cells is kept if it has a ROW record, which may carry its height or format.
    for (size_t r = 0; r < sheet.rows.size(); ++r)
        if (sheet.rows[r].hasRowRecord || !sheet.rows[r].cells.empty())
            rows.push_back(r);
    const size_t insertAt = sheet.cellTableAt ? *sheet.cellTableAt : cellTablePosition(sheet);
    const std::optional<size_t> indexRecord = indexRecordOf(sheet);
    // The INDEX comes before the blocks it points at: it is written at its
    // full size, and its positions are filled in once the blocks are placed.
    const auto positionBytes = static_cast<uint32_t>(4 * blockCount(rows));
    qsizetype indexAt = -1;
    uint32_t defColWidthAt = 0;
    CellTableLayout layout;
    // Goes one step past the last record, so that a table placed at the very end is written too.
    for (size_t i = 0; i <= sheet.records.size(); ++i) {
        if (i == insertAt)
            layout = appendCellTable(out, stream, sheet, rows);
        if (i == sheet.records.size())
            break;
        const SheetRecord& entry = sheet.records[i];
        // Old cell-table records may still be in the list; the new table takes their place.
        if (entry.cellTable)
            continue;
        const Record& record = entry.record;
        if (!entry.nested && record.type == record_type::kIndex) {
            const bool pointsAtBlocks = i == indexRecord;
            if (pointsAtBlocks)
                indexAt = out.size();
            // Any other INDEX of the sheet gets the fixed part alone, since only one record
            // receives the block positions.
            QByteArray payload(kIndexFixedSize + (pointsAtBlocks ? positionBytes : 0), '\0');
            writeU32(payload.data() + 4, rows.empty() ? 0 : static_cast<uint32_t>(rows.front()));
            writeU32(payload.data() + 8, rows.empty() ? 0 : static_cast<uint32_t>(rows.back() + 1));
            appendRecord(out, record_type::kIndex, payload);
            continue;
        }
        // A nested DIMENSIONS describes the embedded substream and is copied unchanged below.
        if (!entry.nested && record.type == record_type::kDimensions) {
            appendRecord(out, record_type::kDimensions, dimensionsPayload(sheet));
            continue;
        }
        if (!entry.nested && record.type == record_type::kDefColWidth)
            defColWidthAt = static_cast<uint32_t>(out.size());
        out.append(stream.constData() + record.offset, kRecordHeaderSize + record.size);
    }
    // Done after the last append: a pointer into `out` taken earlier could dangle once the buffer
    // grows.
    if (indexAt >= 0) {
        char* positions = out.data() + indexAt + kRecordHeaderSize + kIndexFixedSize;
        for (uint32_t at : layout.dbCellPositions) {
            writeU32(positions, at);
            positions += 4;
        }
        writeU32(out.data() + indexAt + kRecordHeaderSize + 12, defColWidthAt);
        return indexAt;
    }
    return std::nullopt;
}

void moveIndexPositions(char* payload, uint32_t size, int64_t delta)
{
    if (size < kIndexFixedSize)
        return;
    auto move = [&](char* field) {
        // Zero stays zero, as it stands for no position: appendEditedSheet leaves it so for a
        // sheet without DEFCOLWIDTH.
        const uint32_t value = readU32(field);
        if (value != 0)
            writeU32(field, static_cast<uint32_t>(value + delta));
    };
    // The fields at 4 and 8 are row numbers and must not be shifted. With a delta of -200 a
    // position of 5000 becomes 4800.
    move(payload + 12);
    for (uint32_t at = kIndexFixedSize; at + 4 <= size; at += 4)
        move(payload + at);
}

// Hands the sheet to `write` in consecutive pieces whose total length equals the original extent,
// so later positions can be worked out beforehand. It relies on indexRecords being in stream
// order, as scanSheet collects them.
void writeMovedSheet(const QByteArray& stream, const SheetCells& sheet, uint32_t newBegin,
                     const std::function<void(const char*, size_t)>& write)
{
    const int64_t delta = static_cast<int64_t>(newBegin) - static_cast<int64_t>(sheet.begin);
    uint32_t at = sheet.begin;
    for (const Record& index : sheet.indexRecords) {
        // Without a shift no INDEX is treated apart, and the whole sheet goes out in the single
        // write at the end.
        if (delta == 0 || index.size < kIndexFixedSize)
            continue;
        write(stream.constData() + at, index.offset - at);
        // The positions are changed in a copy, because the source stream is const and stays as it
        // was.
        QByteArray record(stream.constData() + index.offset, kRecordHeaderSize + index.size);
        moveIndexPositions(record.data() + kRecordHeaderSize, index.size, delta);
        write(record.constData(), static_cast<size_t>(record.size()));
        at = index.end();
    }
    write(stream.constData() + at, sheet.end - at);
}

}  // namespace nupera::xls
