/*
 * Keeps a shared formula alive when the cell that carries its body is about to lose it. The body
 * is taken from that cell's records, the cells still pointing at it are gathered, and the first of
 * them becomes the new carrier while the others are pointed at it. The results go into the sheet's
 * replaced records, which cellRecords prefers to the stream, so a later hand-over finds the body
 * in its new place.
 */
#include "formats/xls/shared_formula.h"

#include "formats/xls/byte_io.h"

#include <algorithm>

namespace nupera::xls {
namespace {

constexpr int kFormulaTokensOffset = 22;  // of the FORMULA payload: the token array after its size
constexpr uint8_t kPtgExp = 0x01;

struct Range {
    uint16_t firstRow, lastRow;
    uint8_t firstColumn, lastColumn;
};

// The SHRFMLA among the records of a cell: its offset and length in `records`, or none.
bool findSharedBody(const QByteArray& records, qsizetype& at, qsizetype& length)
{
    qsizetype position = 0;
    while (position + kRecordHeaderSize <= records.size()) {
        const uint16_t type = readU16(records.constData() + position);
        const qsizetype size = kRecordHeaderSize + readU16(records.constData() + position + 2);
        if (type == record_type::kShrFmla) {
            at = position;
            length = size;
            // CONTINUE records right after the body belong to it and have to move with it.
            while (at + length + kRecordHeaderSize <= records.size() &&
                   readU16(records.constData() + at + length) == record_type::kContinue)
                length += kRecordHeaderSize + readU16(records.constData() + at + length + 2);
            // A body whose stated length runs past the cell's records is treated as none.
            return at + length <= records.size();
        }
        position += size;
    }
    return false;
}

// Whether a cell's FORMULA only points at the shared formula of the cell anchorRow, anchorColumn.
bool pointsAt(const QByteArray& records, size_t anchorRow, uint16_t anchorColumn)
{
    // Five bytes are needed: the token, then two each for the row and the column of the carrier.
    if (records.size() < kRecordHeaderSize + kFormulaTokensOffset + 5 ||
        readU16(records.constData()) != record_type::kFormula)
        return false;
    const char* tokens = records.constData() + kRecordHeaderSize + kFormulaTokensOffset;
    return readU8(tokens) == kPtgExp && readU16(tokens + 1) == anchorRow && readU16(tokens + 3) == anchorColumn;
}

}  // namespace

QByteArray cellRecords(const QByteArray& stream, const SheetCells& sheet, size_t row, const Cell& cell)
{
    const auto replaced = sheet.replacedRecords.find(cellKey(row, cell.column));
    if (replaced != sheet.replacedRecords.end())
        return replaced->second;
    // No copy is made here, so the result is valid only while the stream's bytes are. Callers that
    // keep or change the records need their own copy.
    return QByteArray::fromRawData(stream.constData() + cell.source, cell.sourceLength);
}

void handOverSharedFormula(const QByteArray& stream, SheetCells& sheet, size_t row, uint16_t column)
{
    const auto& cells = sheet.rows[row].cells;
    const auto cell = std::find_if(cells.begin(), cells.end(), [&](const Cell& c) { return c.column == column; });
    // The cell must still be in its row with its file records when this is called; once it has
    // been removed or given another origin, there is no body to find and nothing happens.
    if (cell == cells.end() || cell->origin != CellOrigin::Record)
        return;
    const QByteArray records = cellRecords(stream, sheet, row, *cell);
    qsizetype bodyAt = 0, bodyLength = 0;
    // Eight payload bytes reach up to the user count at byte 7, which is rewritten below.
    if (!findSharedBody(records, bodyAt, bodyLength) || bodyLength < kRecordHeaderSize + 8)
        return;
    QByteArray body = records.mid(bodyAt, bodyLength);
    const char* range = body.constData() + kRecordHeaderSize;
    const Range shared{readU16(range), readU16(range + 2), readU8(range + 4), readU8(range + 5)};

    struct User {
        size_t row;
        uint16_t column;
        QByteArray records;
    };
    std::vector<User> users;
    // The stated range may reach below the rows that were read, so the loop also stops at the end
    // of the sheet. Lying inside the range is not enough: a cell counts as a user only if its
    // formula points at this carrier.
    for (size_t r = shared.firstRow; r <= shared.lastRow && r < sheet.rows.size(); ++r) {
        for (const Cell& other : sheet.rows[r].cells) {
            if (other.column < shared.firstColumn || other.column > shared.lastColumn ||
                other.origin != CellOrigin::Record || (r == row && other.column == column))
                continue;
            QByteArray otherRecords = cellRecords(stream, sheet, r, other);
            if (pointsAt(otherRecords, row, column))
                users.push_back({r, other.column, QByteArray(otherRecords.constData(), otherRecords.size())});
        }
    }
    // The body was taken out above, so dropping the old carrier's entry does not lose it.
    sheet.replacedRecords.erase(cellKey(row, column));
    if (users.empty())
        return;  // nobody uses the body any more

    const User& anchor = users.front();
    // Rows were walked downwards, so the first user has the lowest row. Columns may come in any
    // order, so they start at 255 and 0 for the first user to set both. If a carrier in row 0
    // leaves users in rows 1 to 3 of column 0, the range becomes rows 1 to 3, column 0, with a
    // count of 3.
    Range moved{static_cast<uint16_t>(anchor.row), static_cast<uint16_t>(anchor.row), 255, 0};
    for (const User& user : users) {
        moved.lastRow = std::max<uint16_t>(moved.lastRow, static_cast<uint16_t>(user.row));
        moved.firstColumn = std::min<uint8_t>(moved.firstColumn, static_cast<uint8_t>(user.column));
        moved.lastColumn = std::max<uint8_t>(moved.lastColumn, static_cast<uint8_t>(user.column));
    }
    char* bodyRange = body.data() + kRecordHeaderSize;
    writeU16(bodyRange, moved.firstRow);
    writeU16(bodyRange + 2, moved.lastRow);
    bodyRange[4] = static_cast<char>(moved.firstColumn);
    bodyRange[5] = static_cast<char>(moved.lastColumn);
    // The count is a single byte, so it stops at 255 however many users there are.
    bodyRange[7] = static_cast<char>(std::min<size_t>(users.size(), 255));

    for (User& user : users) {
        char* tokens = user.records.data() + kRecordHeaderSize + kFormulaTokensOffset;
        // Done before the body is inserted, because the insertion may move the bytes `tokens`
        // points into.
        writeU16(tokens + 1, static_cast<uint16_t>(anchor.row));
        writeU16(tokens + 3, anchor.column);
        if (&user == &users.front()) {
            // The body goes directly behind the FORMULA and ahead of any records that followed it.
            // A FORMULA with 27 payload bytes puts it at 4 + 27 = 31.
            const qsizetype formulaEnd = kRecordHeaderSize + readU16(user.records.constData() + 2);
            user.records.insert(formulaEnd, body);
        }
        sheet.replacedRecords[cellKey(user.row, user.column)] = user.records;
        sheet.rows[user.row].changed = true;
    }
}

}  // namespace nupera::xls
