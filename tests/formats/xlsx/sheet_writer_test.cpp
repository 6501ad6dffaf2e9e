// A large sheet's edits are made a part at a time, each part cut where a row
// begins: the parts in order must be the bytes of one pass over all rows,
// whatever their size, with new rows between parts and after the last, and
// a removed cell.

#include "formats/xlsx/sheet_writer.h"

#include <gtest/gtest.h>

#include <climits>

namespace nupera::xlsx {
namespace {

// Original rows 1, 3, 5, …: a new row can go between any two.
QByteArray sheetWithOddRows(int rows)
{
    QByteArray data;
    for (int row = 1; row <= 2 * rows; row += 2)
        data += "<row r=\"" + QByteArray::number(row) + "\" spans=\"1:3\"><c r=\"A" + QByteArray::number(row) +
                "\"><v>" + QByteArray::number(row) + "</v></c><c r=\"C" + QByteArray::number(row) +
                "\"><v>1</v></c></row>";
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><dimension ref=\"A1:C" +
           QByteArray::number(2 * rows - 1) + "\"/><sheetData>" + data + "</sheetData></worksheet>";
}

Cell newTextCell(SheetCells& sheet, int column, const QString& text)
{
    Cell cell;
    cell.column = column;
    cell.type = CellType::InlineString;
    sheet.holdText(cell, text);
    cell.valueChanged = true;
    return cell;
}

// Every third row's first cell rewritten, a cell added to every fifth, the
// last cell of row 7 removed, and new rows after every 100th row and past the end.
SheetCells edited(SheetCells sheet)
{
    std::vector<Row> rows;
    for (size_t i = 0; i < sheet.rows.size(); ++i) {
        Row& row = sheet.rows[i];
        if (i % 3 == 0) {
            row.cells[0].type = CellType::InlineString;
            sheet.holdText(row.cells[0], QStringLiteral("北海道札幌市 %1").arg(i));
            row.cells[0].valueChanged = row.changed = true;
        }
        if (i % 5 == 0) {
            row.cells.push_back(newTextCell(sheet, 4, QStringLiteral("〒%1").arg(i)));
            row.changed = true;
        }
        if (row.number == 7) {
            sheet.removedCells.push_back({row.cells.back().begin, row.cells.back().end});
            row.cells.pop_back();
            row.changed = true;
        }
        const int number = row.number;
        rows.push_back(std::move(row));
        if (i % 100 == 99 || i + 1 == sheet.rows.size()) {
            Row added;
            added.number = number + 1;
            added.changed = true;
            added.cells.push_back(newTextCell(sheet, 2, QStringLiteral("新しい行 %1").arg(number + 1)));
            rows.push_back(std::move(added));
        }
    }
    sheet.rows = std::move(rows);
    sheet.editedRange = CellRange{{1, 1}, {sheet.rows.back().number, 4}};
    return sheet;
}

QByteArray allParts(const SheetParts& parts)
{
    QByteArray whole;
    for (size_t i = 0; i < parts.count(); ++i) {
        const std::unique_ptr<EntrySource> part = parts.part(i);
        QByteArray bytes(part->size(), Qt::Uninitialized);
        EXPECT_EQ(part->readAt(0, bytes.data(), bytes.size()), bytes.size());
        whole += bytes;
    }
    return whole;
}

TEST(SheetWriter, PartsOfAnySizeTogetherAreTheBytesOfOnePass)
{
    const QByteArray original = sheetWithOddRows(3000);
    const SheetCells sheet = edited(parseSheetCells(original, QStringLiteral("xl/worksheets/sheet1.xml")));
    const SheetParts whole(original, sheet, LLONG_MAX, LLONG_MAX);
    ASSERT_EQ(whole.count(), 1u);
    const QByteArray onePass = allParts(whole);
    ASSERT_TRUE(onePass.contains("<c r=\"A7\" t=\"inlineStr\"><is><t>北海道札幌市 3</t></is></c></row>"));
    ASSERT_TRUE(onePass.contains("<row r=\"6000\"><c r=\"B6000\" t=\"inlineStr\">"));
    ASSERT_TRUE(onePass.contains("<dimension ref=\"A1:D6000\"/>"));
    for (qint64 partBytes : {1, 100, 4000, 65536}) {
        SCOPED_TRACE(partBytes);
        const SheetParts parts(original, sheet, partBytes, 0);
        EXPECT_GT(parts.count(), 1u);
        EXPECT_EQ(allParts(parts), onePass);
    }
}

}  // namespace
}  // namespace nupera::xlsx
