/*
 * Rebuilds the bytes of one worksheet substream, either from its edited cells or as a moved copy.
 * For an edited sheet the records are walked in order, the old cell table is left out and the new
 * one is written at the place the old one had, or where the record types say it belongs. INDEX is
 * first written with only its fixed part and grown at the end, because it lists block positions
 * that exist only once the cells are written. Positions are counted within the sheet's new bytes
 * until newBegin turns them into stream positions.
 */
#include "platform/xls/sheet_writer.h"

#include "platform/xls/biff_strings.h"
#include "platform/xls/byte_io.h"

#include <algorithm>

namespace nupera::xls {
namespace {

constexpr size_t kRowsPerBlock = 32;
constexpr uint32_t kNewRowFlags = 0x000F0100;   // default XF 15, the bit the format asks to be set
constexpr int kIndexFixedSize = 16;

// Types that come after the cells in a sheet; the first of them marks the place for a table in a
// sheet that had none.
bool followsCellTable(uint16_t type)
{
    switch (type) {
    case 0x023E:   // WINDOW2
    case 0x00EC:   // MSODRAWING
    case 0x005D:   // OBJ
    case 0x001C:   // NOTE
    case 0x01B6:   // TXO
    case 0x00E5:   // MERGECELLS
    case 0x01B0:   // CONDFMT
    case 0x01B2:   // DVAL
    case 0x01B8:   // HLINK
    case record_type::kEof:
        return true;
    default:
        return false;
    }
}

// The result is an index into the records, or their count when nothing marks the place, in which
// case the table goes last.
size_t cellTablePosition(const SheetCells& sheet)
{
    for (size_t i = 0; i < sheet.records.size(); ++i)
        if (sheet.records[i].cellTable)
            return i;
    // The search starts behind the record that opens the sheet. Nested records are passed over, so
    // that an EOF of their own is not taken for the sheet's.
    for (size_t i = 1; i < sheet.records.size(); ++i)
        if (!sheet.records[i].nested && followsCellTable(sheet.records[i].record.type))
            return i;
    return sheet.records.size();
}

void appendCellHeader(QByteArray& payload, size_t row, const Cell& cell)
{
    appendU16(payload, static_cast<uint16_t>(row));
    appendU16(payload, cell.column);
    appendU16(payload, cell.xf);
}

// Writes a cell that has no source record to copy. The formula kinds go out as the plain value
// they hold, in the same record types as constants.
void appendNewCell(QByteArray& out, size_t row, const Cell& cell)
{
    QByteArray payload;
    appendCellHeader(payload, row, cell);
    switch (cell.kind) {
    case CellKind::Blank:
        appendRecord(out, record_type::kBlank, payload);
        break;
    case CellKind::Number:
    case CellKind::FormulaNumber:
        appendDouble(payload, cell.number);
        appendRecord(out, record_type::kNumber, payload);
        break;
    case CellKind::SharedString:
        appendU32(payload, cell.sstIndex);
        appendRecord(out, record_type::kLabelSst, payload);
        break;
    case CellKind::InlineString:
    case CellKind::FormulaString:
        // A LABEL takes at most the first 255 UTF-16 code units of the text.
        payload.append(encodeUnicodeString(cell.text.left(255)));
        appendRecord(out, record_type::kLabel, payload);
        break;
    case CellKind::Boolean:
    case CellKind::FormulaBoolean:
        appendU8(payload, cell.code);
        // The second byte tells the two uses of BOOLERR apart: 0 for a boolean, 1 for an error
        // code.
        appendU8(payload, 0);
        appendRecord(out, record_type::kBoolErr, payload);
        break;
    case CellKind::Error:
    case CellKind::FormulaError:
        appendU8(payload, cell.code);
        appendU8(payload, 1);
        appendRecord(out, record_type::kBoolErr, payload);
        break;
    }
}

// Cells [first, last) of a row that came from one MULRK or MULBLANK.
void appendMultipleGroup(QByteArray& out, const QByteArray& stream, size_t row, const std::vector<Cell>& cells,
                         size_t first, size_t last)
{
    const Cell& head = cells[first];
    const size_t count = last - first;
    const uint16_t recordSize = readU16(stream.constData() + head.source + 2);
    const size_t width = head.origin == CellOrigin::MulRk ? 6 : 2;
    // Row, first column and last column take 6 bytes; each cell adds an XF (2 bytes) and, in a
    // MULRK, an RK value (4 more). A MULRK of 24 bytes therefore held (24 - 6) / 6 = 3 cells.
    const size_t originalCount = (recordSize - 6u) / width;
    const bool untouched = std::none_of(cells.begin() + static_cast<long>(first), cells.begin() + static_cast<long>(last),
                                        [](const Cell& c) { return c.xfChanged; });
    // The old bytes may be reused only if no cell of the record has gone and no XF has changed. A
    // run of full length is necessarily the whole record, as its columns are consecutive.
    if (untouched && count == originalCount) {
        out.append(stream.constData() + head.source, head.sourceLength);
        return;
    }
    QByteArray payload;
    // The multiple records are meant for two cells or more, so a single one left over becomes a
    // plain RK or BLANK.
    if (count == 1) {
        appendCellHeader(payload, row, head);
        if (head.origin == CellOrigin::MulRk) {
            appendU32(payload, head.rk);
            appendRecord(out, record_type::kRk, payload);
        } else {
            appendRecord(out, record_type::kBlank, payload);
        }
        return;
    }
    appendU16(payload, static_cast<uint16_t>(row));
    appendU16(payload, head.column);
    for (size_t i = first; i < last; ++i) {
        appendU16(payload, cells[i].xf);
        if (head.origin == CellOrigin::MulRk)
            appendU32(payload, cells[i].rk);
    }
    appendU16(payload, cells[last - 1].column);
    appendRecord(out, head.origin == CellOrigin::MulRk ? record_type::kMulRk : record_type::kMulBlank, payload);
}

// Expects the cells sorted by column. Copied records, regrouped runs and new cells are written in
// that one order.
void appendRowCells(QByteArray& out, const QByteArray& stream, size_t row, const std::vector<Cell>& cells)
{
    for (size_t i = 0; i < cells.size();) {
        const Cell& cell = cells[i];
        if (cell.origin == CellOrigin::MulRk || cell.origin == CellOrigin::MulBlank) {
            size_t last = i + 1;
            // A multiple record stores only its first and last column, so a run ends at a gap, at
            // a replaced cell or at another source record. If column 4 of a MULRK over columns 2
            // to 6 was replaced, the result is a MULRK for 2 and 3, the new cell, and a MULRK for
            // 5 and 6.
            while (last < cells.size() && cells[last].origin == cell.origin && cells[last].source == cell.source
                   && cells[last].column == cells[last - 1].column + 1)
                ++last;
            appendMultipleGroup(out, stream, row, cells, i, last);
            i = last;
            continue;
        }
        if (cell.origin == CellOrigin::Record) {
            const auto at = out.size();
            out.append(stream.constData() + cell.source, cell.sourceLength);
            // The XF follows row and column, 4 bytes into the payload. Patching it in the copy
            // keeps the rest of the record as it was.
            if (cell.xfChanged)
                writeU16(out.data() + at + kRecordHeaderSize + 4, cell.xf);
        } else {
            appendNewCell(out, row, cell);
        }
        ++i;
    }
}

void appendRowRecord(QByteArray& out, const QByteArray& stream, const SheetCells& sheet, size_t row)
{
    const SheetRow& data = sheet.rows[row];
    const uint16_t firstColumn = data.cells.empty() ? 0 : data.cells.front().column;
    // The end column is one past the last cell: cells in columns 1 to 4 give 1 and 5.
    const uint16_t columnEnd = data.cells.empty() ? 0 : static_cast<uint16_t>(data.cells.back().column + 1);
    if (data.hasRowRecord) {
        const auto at = out.size();
        const uint16_t size = readU16(stream.constData() + data.rowRecord + 2);
        out.append(stream.constData() + data.rowRecord, kRecordHeaderSize + size);
        // Only the column bounds are patched, so the row's height and format stay. The size test
        // keeps both writes inside the copied record.
        if (data.changed && !data.cells.empty() && size >= 6) {
            writeU16(out.data() + at + kRecordHeaderSize + 2, firstColumn);
            writeU16(out.data() + at + kRecordHeaderSize + 4, columnEnd);
        }
        return;
    }
    QByteArray payload;
    appendU16(payload, static_cast<uint16_t>(row));
    appendU16(payload, firstColumn);
    appendU16(payload, columnEnd);
    appendU16(payload, sheet.defaultRowHeight);
    appendU16(payload, 0);
    appendU16(payload, 0);
    appendU32(payload, kNewRowFlags);
    appendRecord(out, record_type::kRow, payload);
}

struct CellTableLayout {
    std::vector<uint32_t> dbCellPositions;   // within the sheet's new bytes
};

// Expects ascending row numbers. Within a block all ROW records come first, then the cells, then
// the DBCELL that measures back to them.
CellTableLayout appendCellTable(QByteArray& out, const QByteArray& stream, const SheetCells& sheet,
                                const std::vector<size_t>& rows)
{
    CellTableLayout layout;
    for (size_t begin = 0; begin < rows.size();) {
        size_t end = begin + 1;
        // Blocks follow the row number, not the number of rows present: rows 0, 5 and 31 share a
        // block, row 40 starts the next. A block without rows gets no DBCELL.
        while (end < rows.size() && rows[end] / kRowsPerBlock == rows[begin] / kRowsPerBlock)
            ++end;
        const auto firstRowAt = static_cast<uint32_t>(out.size());
        for (size_t i = begin; i < end; ++i)
            appendRowRecord(out, stream, sheet, rows[i]);
        // The format measures the first cell offset from the end of the block's first ROW record,
        // not from its start.
        const uint32_t firstRowEnd = firstRowAt + kRecordHeaderSize + readU16(out.constData() + firstRowAt + 2);
        std::vector<uint32_t> cellStarts;
        for (size_t i = begin; i < end; ++i) {
            cellStarts.push_back(static_cast<uint32_t>(out.size()));
            appendRowCells(out, stream, rows[i], sheet.rows[rows[i]].cells);
        }
        const auto dbCellAt = static_cast<uint32_t>(out.size());
        QByteArray payload;
        // Take two 20-byte ROW records at 0, followed by 28 and 14 bytes of cells. The DBCELL then
        // stands at 82 and holds 82, then 40 - 20 = 20 for the first row and 68 - 40 = 28 for the
        // second.
        appendU32(payload, dbCellAt - firstRowAt);
        uint32_t previous = firstRowEnd;
        for (uint32_t start : cellStarts) {
            appendU16(payload, static_cast<uint16_t>(start - previous));
            previous = start;
        }
        appendRecord(out, record_type::kDbCell, payload);
        layout.dbCellPositions.push_back(dbCellAt);
        begin = end;
    }
    return layout;
}

// Bounds of the rows that hold cells; a row with nothing but a ROW record does not count. Both
// ends are one past the last, so rows 2 to 9 and columns 1 to 4 give 2, 10, 1, 5. A sheet without
// cells gives zeros.
QByteArray dimensionsPayload(const SheetCells& sheet)
{
    uint32_t firstRow = 0, rowEnd = 0;
    uint16_t firstColumn = 0xFFFF, columnEnd = 0;
    bool any = false;
    for (size_t r = 0; r < sheet.rows.size(); ++r) {
        const std::vector<Cell>& cells = sheet.rows[r].cells;
        if (cells.empty())
            continue;
        if (!any)
            firstRow = static_cast<uint32_t>(r);
        any = true;
        rowEnd = static_cast<uint32_t>(r + 1);
        firstColumn = std::min(firstColumn, cells.front().column);
        columnEnd = std::max(columnEnd, static_cast<uint16_t>(cells.back().column + 1));
    }
    QByteArray payload;
    appendU32(payload, firstRow);
    appendU32(payload, rowEnd);
    appendU16(payload, any ? firstColumn : 0);
    appendU16(payload, columnEnd);
    appendU16(payload, 0);
    return payload;
}

}  // namespace

QByteArray writeEditedSheet(const QByteArray& stream, const SheetCells& sheet, uint32_t newBegin)
{
    std::vector<size_t> rows;
    // A row without cells is kept if it has a ROW record, or its height and format would be lost.
    for (size_t r = 0; r < sheet.rows.size(); ++r)
        if (sheet.rows[r].hasRowRecord || !sheet.rows[r].cells.empty())
            rows.push_back(r);
    const size_t insertAt = cellTablePosition(sheet);

    QByteArray out;
    out.reserve(static_cast<qsizetype>(sheet.end - sheet.begin) + 1024);
    qsizetype indexAt = -1;
    uint32_t defColWidthAt = 0;
    CellTableLayout layout;
    // The loop runs one step past the last record, so that a table placed at the very end is
    // written too.
    for (size_t i = 0; i <= sheet.records.size(); ++i) {
        if (i == insertAt)
            layout = appendCellTable(out, stream, sheet, rows);
        if (i == sheet.records.size())
            break;
        const SheetRecord& entry = sheet.records[i];
        if (entry.cellTable)
            continue;
        const Record& record = entry.record;
        if (!entry.nested && record.type == record_type::kIndex) {
            indexAt = out.size();
            // The fixed part is 4 zero bytes, the first row, one past the last row, and the
            // DEFCOLWIDTH position, which is filled in below.
            QByteArray payload(kIndexFixedSize, '\0');
            writeU32(payload.data() + 4, rows.empty() ? 0 : static_cast<uint32_t>(rows.front()));
            writeU32(payload.data() + 8, rows.empty() ? 0 : static_cast<uint32_t>(rows.back() + 1));
            appendRecord(out, record_type::kIndex, payload);
            continue;
        }
        if (!entry.nested && record.type == record_type::kDimensions) {
            appendRecord(out, record_type::kDimensions, dimensionsPayload(sheet));
            continue;
        }
        if (!entry.nested && record.type == record_type::kDefColWidth)
            defColWidthAt = static_cast<uint32_t>(out.size());
        out.append(stream.constData() + record.offset, kRecordHeaderSize + record.size);
    }
    if (indexAt >= 0) {
        // The INDEX comes before the blocks it points at: grow it now that
        // their positions are known, and move everything after it along.
        const auto growth = static_cast<uint32_t>(4 * layout.dbCellPositions.size());
        QByteArray positions;
        // Only what lies behind the INDEX moves when it grows. With newBegin 1000, the INDEX at 20
        // and two blocks, growth is 8, and a DBCELL at 300 ends up at 1308.
        auto shifted = [&](uint32_t at) { return newBegin + at + (at > static_cast<uint32_t>(indexAt) ? growth : 0); };
        for (uint32_t at : layout.dbCellPositions)
            appendU32(positions, shifted(at));
        // All positions are computed from the layout before this insertion. Afterwards the
        // record's size field must be raised to match, here to 16 + 8 = 24 for two blocks.
        out.insert(indexAt + kRecordHeaderSize + kIndexFixedSize, positions);
        writeU16(out.data() + indexAt + 2, static_cast<uint16_t>(kIndexFixedSize + growth));
        writeU32(out.data() + indexAt + kRecordHeaderSize + 12, defColWidthAt ? shifted(defColWidthAt) : 0);
    }
    return out;
}

QByteArray copyMovedSheet(const QByteArray& stream, const SheetCells& sheet, uint32_t newBegin)
{
    QByteArray out = stream.mid(sheet.begin, sheet.end - sheet.begin);
    // Signed, because the sheets before this one may have shrunk as well as grown.
    const int64_t delta = static_cast<int64_t>(newBegin) - static_cast<int64_t>(sheet.begin);
    if (delta == 0)
        return out;
    for (const SheetRecord& entry : sheet.records) {
        if (entry.nested || entry.record.type != record_type::kIndex || entry.record.size < kIndexFixedSize)
            continue;
        // Record offsets count from the start of the stream, while the copy starts at the sheet.
        char* payload = out.data() + (entry.record.offset - sheet.begin) + kRecordHeaderSize;
        // Zero stands for "no such record" and must stay zero. Otherwise a sheet moved from 5000
        // to 5200 turns position 5300 into 5500.
        auto move = [&](char* field) {
            const uint32_t value = readU32(field);
            if (value != 0)
                writeU32(field, static_cast<uint32_t>(value + delta));
        };
        move(payload + 12);
        for (uint32_t at = kIndexFixedSize; at + 4 <= entry.record.size; at += 4)
            move(payload + at);
    }
    return out;
}

}  // namespace nupera::xls
