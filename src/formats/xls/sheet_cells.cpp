/*
 * Turns one sheet's substream into rows of cells in two steps. scanSheet walks the records from
 * the BOF to its matching EOF, notes the extent and a few sheet-wide values and, with
 * SheetScan::Records, keeps the records with two marks: nested and cellTable. parseCells then goes
 * by those marks to fill rows, texts and columnFormats, so it has to follow a scan that kept the
 * records; after an extent scan it finds nothing to read. Cells hold stream positions rather than
 * copies of their records, so they mean something only together with the stream that was scanned.
 */
#include "formats/xls/sheet_cells.h"

#include "formats/xls/biff_strings.h"
#include "formats/xls/byte_io.h"
#include "formats/xls/xls_errors.h"

#include <algorithm>
#include <cstring>

namespace nupera::xls {
namespace {

constexpr uint16_t kDialogSheetBit = 0x0010;
// Found in the last two of the result's eight bytes, it says that the result is not a number. Read
// as a double those bits would be a NaN, so no finite number is mistaken for it.
constexpr uint16_t kFormulaResultMarker = 0xFFFF;

// spare: the room a row keeps for cells a run adds (see parseCells).
Cell& placeCell(SheetCells& sheet, uint16_t row, Cell cell, size_t spare)
{
    // rows is indexed by row number, so a first record for row 9 makes rows 0 to 9, the empty ones
    // included. The size is counted in size_t: row 65535 plus one would not fit in uint16_t.
    // Resizing can move the rows, so a reference to a cell does not outlive the next call.
    if (sheet.rows.size() <= row)
        sheet.rows.resize(static_cast<size_t>(row) + 1);
    std::vector<Cell>& cells = sheet.rows[row].cells;
    if (cells.capacity() == 0) {
        // Rows are mostly alike: room for as many cells as the row before
        // holds, so that a row is allocated once rather than grown.
        const size_t before = row > 0 ? sheet.rows[row - 1u].cells.size() : 0;
        cells.reserve(std::max<size_t>(before, 1) + spare);
    }
    // Cells that come in column order end here without a search; this also takes the first cell of
    // a row.
    if (cells.empty() || cells.back().column < cell.column) {
        cells.push_back(std::move(cell));
        return cells.back();
    }
    // The row's last column is at or past the new one here, so the search stops at a cell: an
    // equal column is replaced, a greater one gets the new cell in front of it. With columns 0, 2
    // and 5, a new 3 goes before the 5, which keeps the row sorted for the next search.
    auto at = std::lower_bound(cells.begin(), cells.end(), cell.column,
                               [](const Cell& c, uint16_t column) { return c.column < column; });
    if (at != cells.end() && at->column == cell.column) {
        *at = std::move(cell);  // a second record for the same cell: the later one holds
        return *at;
    }
    return *cells.insert(at, std::move(cell));
}

struct CellStart {
    uint16_t row;
    Cell cell;
};

// Row, column and format, common to every single-cell record.
bool readCellHeader(const Record& record, uint32_t minimumSize, CellStart& start)
{
    // minimumSize includes the bytes the caller reads after this header, so the callers need no
    // check of their own: NUMBER asks for 14, 6 for the header and 8 for its double.
    if (record.size < minimumSize)
        throwDamaged(
            QStringLiteral("セルのレコードが短すぎます（種類 0x%1）").arg(record.type, 4, 16, QLatin1Char('0')));
    start.row = readU16(record.payload);
    start.cell.column = readU16(record.payload + 2);
    start.cell.xf = readU16(record.payload + 4);
    start.cell.origin = CellOrigin::Record;
    start.cell.source = record.offset;
    // Covers this one record; the LABEL and FORMULA branches of parseCells widen it to the records
    // that follow.
    start.cell.sourceLength = kRecordHeaderSize + record.size;
    return start.cell.column < 256;  // cells past the last column are not part of the sheet
}

// Returns the text's index in sheet.texts, which goes into the cell's sstIndex. The cell's kind
// tells it from an index into the shared string table. Equal texts are not merged.
uint32_t keepText(SheetCells& sheet, QString text)
{
    sheet.texts.push_back(std::move(text));
    return static_cast<uint32_t>(sheet.texts.size() - 1);
}

void readFormulaResult(SheetCells& sheet, const char* value, const QString& cachedString, Cell& cell)
{
    // The result is eight bytes: a plain double, or, with the marker in bytes 6 and 7, a type in
    // byte 0 and for booleans and errors the value in byte 2.
    if (readU16(value + 6) != kFormulaResultMarker) {
        cell.kind = CellKind::FormulaNumber;
        cell.number = readDouble(value);
        return;
    }
    switch (readU8(value)) {
    case 0:
        cell.kind = CellKind::FormulaString;
        cell.sstIndex = keepText(sheet, cachedString);
        break;
    case 1:
        cell.kind = CellKind::FormulaBoolean;
        cell.code = readU8(value + 2) ? 1 : 0;
        break;
    case 2:
        cell.kind = CellKind::FormulaError;
        cell.code = readU8(value + 2);
        break;
    default:
        cell.kind = CellKind::FormulaString;  // an empty string result
        cell.sstIndex = keepText(sheet, QLatin1String(""));
        break;
    }
}

// The string records of a STRING, LABEL or RSTRING record and its CONTINUEs.
std::vector<Record> continuedPieces(const std::vector<SheetRecord>& records, size_t first, size_t& last)
{
    // The pieces start with the record at first, and last comes back as the index of the final one
    // taken, so that the caller can go on after it. A CONTINUE of an embedded substream ends the
    // run: it belongs to the chart's records, not to this string.
    std::vector<Record> pieces{records[first].record};
    last = first;
    while (last + 1 < records.size() && records[last + 1].record.type == record_type::kContinue &&
           !records[last + 1].nested) {
        ++last;
        pieces.push_back(records[last].record);
    }
    return pieces;
}

QString stringOfPieces(std::vector<Record> pieces, uint32_t skipBytes)
{
    // skipBytes is what precedes the string in the first record: 6 for LABEL and RSTRING (row,
    // column, format), 0 for STRING. The skip must end within that first record.
    if (pieces.front().size < skipBytes)
        throwDamaged(QStringLiteral("文字列のレコードが短すぎます"));
    PieceReader reader(pieces);
    reader.skip(skipBytes);
    return reader.unicodeString(false);
}

void parseMulRk(SheetCells& sheet, const Record& record, size_t spare)
{
    // Six bytes are fixed: row and first column in front, the last column at the end. Between them
    // stand six bytes per cell, a format and an RK value. A size of 24 gives (24 - 6) / 6 = 3
    // cells, with formats at 4, 10 and 16 and values at 6, 12 and 18. The count comes from the
    // size; the last column is not read.
    if (record.size < 6 || (record.size - 6) % 6 != 0)
        throwDamaged(QStringLiteral("MULRK レコードの長さが合いません"));
    const uint16_t row = readU16(record.payload);
    const uint16_t firstColumn = readU16(record.payload + 2);
    const int count = (record.size - 6) / 6;
    for (int i = 0; i < count && firstColumn + i < 256; ++i) {
        Cell cell;
        cell.column = static_cast<uint16_t>(firstColumn + i);
        cell.xf = readU16(record.payload + 4 + 6 * i);
        cell.number = rkNumber(readU32(record.payload + 6 + 6 * i));
        cell.kind = CellKind::Number;
        cell.origin = CellOrigin::MulRk;
        // The cells of one MULRK share its position and length, so the bytes at source stand for
        // all of them; the origin tells this from a record of the cell's own.
        cell.source = record.offset;
        cell.sourceLength = kRecordHeaderSize + record.size;
        placeCell(sheet, row, std::move(cell), spare);
    }
}

void parseMulBlank(SheetCells& sheet, const Record& record, size_t spare)
{
    // Laid out like MULRK but with a two-byte format per cell: a size of 10 gives (10 - 6) / 2 = 2
    // cells, with formats at 4 and 6.
    if (record.size < 6 || record.size % 2 != 0)
        throwDamaged(QStringLiteral("MULBLANK レコードの長さが合いません"));
    const uint16_t row = readU16(record.payload);
    const uint16_t firstColumn = readU16(record.payload + 2);
    const int count = (record.size - 6) / 2;
    for (int i = 0; i < count && firstColumn + i < 256; ++i) {
        Cell cell;
        cell.column = static_cast<uint16_t>(firstColumn + i);
        cell.xf = readU16(record.payload + 4 + 2 * i);
        cell.origin = CellOrigin::MulBlank;
        cell.source = record.offset;
        cell.sourceLength = kRecordHeaderSize + record.size;
        placeCell(sheet, row, std::move(cell), spare);
    }
}

void noteRow(SheetCells& sheet, const Record& record)
{
    if (record.size < 2)
        throwDamaged(QStringLiteral("ROW レコードが短すぎます"));
    const uint16_t row = readU16(record.payload);
    if (sheet.rows.size() <= row)
        sheet.rows.resize(static_cast<size_t>(row) + 1);
    // The first ROW record of a row holds, unlike a repeated cell, where placeCell lets the later
    // one win.
    if (!sheet.rows[row].hasRowRecord) {
        sheet.rows[row].hasRowRecord = true;
        sheet.rows[row].rowRecord = record.offset;
    }
}

}  // namespace

double rkNumber(uint32_t rk)
{
    double value;
    // Bit 1 chooses between a 30-bit signed integer and the upper 30 bits of a double; bit 0
    // divides the result by 100. 0x0000134B has both set: 0x134B >> 2 is 1234, so the value is
    // 12.34.
    if (rk & 0x02) {
        value = static_cast<double>(static_cast<int32_t>(rk) >> 2);
    } else {
        // The two flag bits are masked off, as they are not part of the number, and the lower 32
        // bits of the double are zero: 0x3FF00000 becomes 0x3FF0000000000000, which is 1.0.
        const uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

// The highest cell format index one record refers to, -1 for none.
int highestXfOf(const Record& record)
{
    constexpr uint16_t kRowHasFormat = 0x0080;
    int highest = -1;
    // A record too short for the field adds nothing here rather than throwing, so a sheet can
    // still be scanned for its extent; parseCells is where short cell records are refused.
    auto note = [&](size_t offset) {
        if (offset + 2 <= record.size)
            highest = std::max<int>(highest, readU16(record.payload + offset));
    };
    switch (record.type) {
    case record_type::kMulRk:
        for (size_t offset = 4; offset + 6 <= record.size; offset += 6)
            note(offset);
        break;
    case record_type::kMulBlank:
        // Offset + 4 rather than + 2 leaves out the last two bytes, which hold the last column and
        // would otherwise count as a format. With a size of 10, offsets 4 and 6 are read and 8 is
        // not.
        for (size_t offset = 4; offset + 4 <= record.size; offset += 2)
            note(offset);
        break;
    case record_type::kRow:
        // A row's format counts only when its flag is set, and it fills just the low 12 bits of
        // its field.
        if (record.size >= 16 && (readU16(record.payload + 12) & kRowHasFormat))
            highest = readU16(record.payload + 14) & 0x0FFF;
        break;
    case record_type::kColInfo:
        note(6);
        break;
    default:
        if (isCellRecordType(record.type))
            note(4);
        break;
    }
    return highest;
}

SheetCells scanSheet(const QByteArray& stream, uint32_t begin, SheetScan scan, size_t recordsExpected)
{
    const bool keepRecords = scan == SheetScan::Records;
    if (begin >= static_cast<uint32_t>(stream.size()))
        throwDamaged(QStringLiteral("シートの位置がストリームの外です"));
    SheetCells sheet;
    sheet.begin = begin;
    RecordReader reader(stream, begin, static_cast<uint32_t>(stream.size()));
    Record record;
    if (!reader.next(record) || record.type != record_type::kBof || record.size < 4)
        throwDamaged(QStringLiteral("シートの先頭に BOF レコードがありません"));
    sheet.substreamType = readU16(record.payload + 2);
    if (keepRecords) {
        // A sheet holds hundreds of thousands of records: grown by doubling,
        // they would be copied and their pages touched twice over.
        sheet.records.reserve(recordsExpected);
        sheet.records.push_back({record, false, false});
    }
    // The BOF read above is counted here, outside the loop, so the total can serve as
    // recordsExpected for a later scan.
    sheet.recordCount = 1;
    int depth = 1;
    bool afterCell = false;
    // Ends at the EOF that matches the sheet's BOF, or where the reader has no further record; a
    // substream without its EOF then extends to that point.
    while (depth > 0 && reader.next(record)) {
        // Taken before depth changes, so that an embedded BOF and its EOF both count as nested
        // while the sheet's own EOF does not: the inner BOF comes at depth 1 and raises it to 2,
        // the inner EOF comes at 2, the sheet's EOF at 1.
        const bool nested = depth > 1 || record.type == record_type::kBof;
        SheetRecord entry{record, nested, false};
        if (record.type == record_type::kBof)
            ++depth;
        else if (record.type == record_type::kEof)
            --depth;
        // Formats, row height and INDEX records of an embedded chart must not pass for the sheet's
        // own.
        if (!entry.nested) {
            const bool cell = isCellRecordType(record.type);
            // CONTINUE and the other attachment types belong to the cell table only in an unbroken
            // run after a cell. afterCell carries through FORMULA, SHRFMLA, STRING, and a ROW or
            // any other record of the sheet clears it, so a CONTINUE of, say, a drawing record
            // stays outside.
            entry.cellTable = cell || record.type == record_type::kRow || record.type == record_type::kDbCell ||
                              (afterCell && isCellAttachmentType(record.type));
            afterCell = cell || (afterCell && isCellAttachmentType(record.type));
            if (record.type == record_type::kWsBool && record.size >= 2)
                sheet.isDialog = (readU16(record.payload) & kDialogSheetBit) != 0;
            if (record.type == record_type::kDefaultRowHeight && record.size >= 4)
                sheet.defaultRowHeight = readU16(record.payload + 2);
            sheet.highestXf = std::max(sheet.highestXf, highestXfOf(record));
            if (record.type == record_type::kIndex)
                sheet.indexRecords.push_back(record);
        }
        if (keepRecords)
            sheet.records.push_back(entry);
        ++sheet.recordCount;
    }
    sheet.end = reader.position();
    return sheet;
}

namespace {
// A row's cells grow by doubling as they are read: a row of 19 cells would
// keep room for 32 for the rest of the run. Trimmed after each block of rows
// to its cells and the spare room asked for.
void trimRows(SheetCells& sheet, size_t& trimmedUpTo, size_t spare)
{
    for (size_t r = trimmedUpTo; r < sheet.rows.size(); ++r) {
        std::vector<Cell>& cells = sheet.rows[r].cells;
        // A row without cells gives up its room altogether, the spare included.
        const size_t wanted = cells.empty() ? 0 : cells.size() + spare;
        if (cells.capacity() == wanted)
            continue;
        std::vector<Cell> fitted;
        fitted.reserve(wanted);
        // Assigning within the reserved room does not allocate again, so the spare room survives
        // the copy.
        fitted.assign(cells.begin(), cells.end());
        cells.swap(fitted);
    }
    // Rows below this mark are not looked at again: a cell that arrives late for one of them is
    // still placed, but the row keeps the capacity it grew to.
    trimmedUpTo = sheet.rows.size();
}

// The rows the cell table reaches, so that the row list is sized once.
size_t rowsReached(const std::vector<SheetRecord>& records)
{
    size_t rows = 0;
    for (const SheetRecord& entry : records) {
        // Attachments are left out because their first two bytes are not a row number; reading
        // them as one could ask for far too many rows. The + 1 turns the 0-based row into a count.
        if (entry.cellTable && entry.record.size >= 2 &&
            (entry.record.type == record_type::kRow || isCellRecordType(entry.record.type)))
            rows = std::max<size_t>(rows, size_t{readU16(entry.record.payload)} + 1);
    }
    return rows;
}
}  // namespace

void parseCells(SheetCells& sheet, int spareCellsPerRow)
{
    std::vector<SheetRecord>& records = sheet.records;
    const auto spare = static_cast<size_t>(std::max(spareCellsPerRow, 0));
    // Reserves without creating rows: rows.size() still grows with the records, and trimRows
    // depends on it to tell how far the reading has come.
    sheet.rows.reserve(rowsReached(records));
    size_t trimmedUpTo = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].nested)
            continue;
        const Record& record = records[i].record;
        // COLINFO is not marked as part of the cell table, so it has to be read before the test
        // below passes over it.
        if (record.type == record_type::kColInfo && record.size >= 8)
            sheet.columnFormats.push_back(
                {readU16(record.payload), readU16(record.payload + 2), readU16(record.payload + 6)});
        if (!records[i].cellTable)
            continue;
        CellStart start{};
        switch (record.type) {
        case record_type::kRow:
            noteRow(sheet, record);
            break;
        case record_type::kBlank:
            if (readCellHeader(record, 6, start))
                placeCell(sheet, start.row, std::move(start.cell), spare);
            break;
        case record_type::kNumber:
            if (readCellHeader(record, 14, start)) {
                start.cell.kind = CellKind::Number;
                start.cell.number = readDouble(record.payload + 6);
                placeCell(sheet, start.row, std::move(start.cell), spare);
            }
            break;
        case record_type::kRk:
            if (readCellHeader(record, 10, start)) {
                start.cell.kind = CellKind::Number;
                start.cell.number = rkNumber(readU32(record.payload + 6));
                placeCell(sheet, start.row, std::move(start.cell), spare);
            }
            break;
        case record_type::kLabelSst:
            if (readCellHeader(record, 10, start)) {
                start.cell.kind = CellKind::SharedString;
                start.cell.sstIndex = readU32(record.payload + 6);
                placeCell(sheet, start.row, std::move(start.cell), spare);
            }
            break;
        case record_type::kLabel:
        case record_type::kRString: {
            // A cell past the last column is dropped, but its CONTINUE records are still walked,
            // so that i ends up behind them.
            const bool inSheet = readCellHeader(record, 9, start);
            size_t last = i;
            std::vector<Record> pieces = continuedPieces(records, i, last);
            start.cell.sourceLength = records[last].record.end() - record.offset;
            if (inSheet) {
                start.cell.kind = CellKind::InlineString;
                start.cell.sstIndex = keepText(sheet, stringOfPieces(std::move(pieces), 6));
                placeCell(sheet, start.row, std::move(start.cell), spare);
            }
            i = last;
            break;
        }
        case record_type::kBoolErr:
            if (readCellHeader(record, 8, start)) {
                // Byte 7 tells an error from a boolean and byte 6 holds the value: an error code
                // is kept as it is, a boolean becomes 0 or 1.
                const bool isError = readU8(record.payload + 7) != 0;
                start.cell.kind = isError ? CellKind::Error : CellKind::Boolean;
                start.cell.code = readU8(record.payload + 6);
                if (!isError)
                    start.cell.code = start.cell.code ? 1 : 0;
                placeCell(sheet, start.row, std::move(start.cell), spare);
            }
            break;
        case record_type::kFormula:
        case record_type::kOldFormula:
        case record_type::kOlderFormula: {
            // The older formula records may be two bytes shorter, but the eight bytes of the
            // result start at 6 in all three, within either minimum.
            const bool inSheet = readCellHeader(record, record.type == record_type::kFormula ? 20 : 18, start);
            QString cachedString;
            size_t last = i;
            // Takes in whatever belongs to the formula. A shared formula's body, an array or a
            // table only lengthens the cell's source; a STRING also supplies the text of the
            // result, together with its CONTINUE records, which are stepped over as one.
            while (last + 1 < records.size() && records[last + 1].cellTable &&
                   isCellAttachmentType(records[last + 1].record.type)) {
                ++last;
                if (records[last].record.type == record_type::kString) {
                    size_t stringLast = last;
                    cachedString = stringOfPieces(continuedPieces(records, last, stringLast), 0);
                    last = stringLast;
                }
            }
            // Reaches to the end of the last attachment, so that copying the cell's source bytes
            // takes its STRING and SHRFMLA along.
            start.cell.sourceLength = records[last].record.end() - record.offset;
            if (inSheet) {
                readFormulaResult(sheet, record.payload + 6, cachedString, start.cell);
                placeCell(sheet, start.row, std::move(start.cell), spare);
            }
            // The attachments are used up; the loop's ++i goes on with the record after them.
            i = last;
            break;
        }
        case record_type::kMulRk:
            parseMulRk(sheet, record, spare);
            break;
        case record_type::kMulBlank:
            parseMulBlank(sheet, record, spare);
            break;
        // DBCELL closes a block of rows, so the rows read since the last one can be trimmed.
        case record_type::kDbCell:
            trimRows(sheet, trimmedUpTo, spare);
            break;
        default:
            break;  // attachments without their cell
        }
    }
    // Trims the rows after the last DBCELL, or all of them in a sheet that has none.
    trimRows(sheet, trimmedUpTo, spare);
}

}  // namespace nupera::xls
