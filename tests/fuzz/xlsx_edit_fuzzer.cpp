// libFuzzer target for editing and saving .xlsx packages: a package whose
// first worksheet reads takes a coloured, text-format cell below its last row
// and is saved; whatever the engine saves it must read back, with that cell as
// written and every other cell of the sheet as before. The engine may refuse
// the edit with a nupera::Error; it may never crash, nor write a package it
// cannot read again.

#include "formats/xlsx/workbook.h"
#include "xlsx_fuzz_package.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using nupera::xlsx::SheetGrid;
using nupera::xlsx::Workbook;
using nupera::xlsx::Worksheet;

const QString kText = QStringLiteral("北海道札幌市中央区北一条西２丁目");
constexpr int kColorIndex = 3;
constexpr qint64 kMaxGridCellsToCompare = 1 << 20;

[[noreturn]] void fault(const char* what)
{
    std::fprintf(stderr, "xlsx_edit_fuzzer: %s\n", what);
    std::abort();
}

const QString& textOf(const SheetGrid& grid, int row, int column)
{
    static const QString empty;
    return row <= grid.rowCount() && column <= grid.columnCount() ? grid.text(row, column) : empty;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<Workbook> book;
    QString name;
    SheetGrid before;
    bool compare = false;
    int row = 0, column = 0;
    QByteArray saved;
    try {
        book = Workbook::openFromBytes(nupera::xlsx::fuzz::packageOf(data, size));
        if (book->worksheetNames().isEmpty())
            return 0;
        name = book->worksheetNames().front();
        Worksheet& sheet = book->worksheet(name);
        compare = qint64(sheet.lastRow()) * std::min(sheet.lastColumn(), 256) <= kMaxGridCellsToCompare;
        if (compare)
            before = sheet.readGrid(256);
        row = std::min(sheet.lastRow() + 1, nupera::xlsx::kMaxRows);
        column = std::max(1, std::min((sheet.lastColumn() + 1) / 2, 256));
        sheet.setText(row, column, kText);
        sheet.setFontColorIndex(row, column, kColorIndex);
        sheet.setTextFormat(row, column);
        saved = book->savedBytes();
    } catch (const nupera::Error&) {
        return 0;
    }
    // A nupera::Error from here on escapes: our own package must open and read again.
    const auto again = Workbook::openFromBytes(saved);
    Worksheet& sheet = again->worksheet(name);
    if (sheet.displayText(row, column) != kText)
        fault("the saved cell does not read back as written");
    if (sheet.fontColorIndex(row, column) != kColorIndex)
        fault("the saved cell lost its font colour");
    if (!sheet.hasTextFormat(row, column))
        fault("the saved cell lost its text format");
    if (compare) {
        const SheetGrid after = sheet.readGrid(256);
        for (int r = 1; r <= std::max(after.rowCount(), before.rowCount()); ++r)
            for (int c = 1; c <= std::max(after.columnCount(), before.columnCount()); ++c)
                if (!(r == row && c == column) && textOf(before, r, c) != textOf(after, r, c))
                    fault("a cell the edit did not touch changed");
    }
    return 0;
}
