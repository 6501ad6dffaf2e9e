// libFuzzer target for editing and saving: a workbook whose first worksheet
// reads takes a coloured, text-format cell there and is saved; whatever the
// engine saves it must read back, with that cell as written and every other
// cell of the sheet as before. The engine may refuse the edit or the save with
// a nupera::Error; it may never crash, nor write a file it cannot read again.

#include "formats/cell/color_index.h"
#include "formats/xls/workbook.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using nupera::xls::Workbook;
using nupera::xls::Worksheet;

const QString kText = QStringLiteral("北海道札幌市中央区北一条西２丁目");
constexpr int kColorIndex = nupera::cell::color_index::kRed;

struct Cell {
    int row;
    int column;
};

[[noreturn]] void fault(const char* what)
{
    std::fprintf(stderr, "xls_edit_fuzzer: %s\n", what);
    std::abort();
}

// One scratch file a fuzzing process, rewritten for every input, in a folder
// of its own: the save looks through the folder of the file it replaces, and
// what others leave in the shared one must not change the course of a run.
QString scratchPath()
{
    static const QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("xls-edit-fuzzer-XXXXXX")));
    if (!folder.isValid())
        fault("no scratch folder");
    return folder.filePath(QStringLiteral("edited.xls"));
}

// Below the last row, so the edit also makes the sheet grow.
Cell cellToWrite(const Worksheet& sheet)
{
    return {std::min(sheet.lastRow() + 1, nupera::xls::kMaxRows), std::max(1, (sheet.lastColumn() + 1) / 2)};
}

// Larger sheets (one far-out cell makes them) take seconds to compare under
// the sanitizers: only their written cell is checked.
constexpr qint64 kMaxGridCellsToCompare = 1 << 20;

struct Edited {
    QString sheetName;
    bool compareGrids = false;
    nupera::cell::SheetGrid gridBefore;
    Cell written{};
};

bool editAndSave(Workbook& book, const QString& path, Edited& edited)
{
    const QStringList names = book.worksheetNames();
    if (names.isEmpty()) {
        return false;
    }
    try {
        edited.sheetName = names.front();
        Worksheet& sheet = book.worksheet(edited.sheetName);
        // Damage the reader already refuses is not the writer's to keep readable.
        edited.compareGrids = qint64(sheet.lastRow()) * sheet.lastColumn() <= kMaxGridCellsToCompare;
        edited.gridBefore = edited.compareGrids ? sheet.readGrid() : nupera::cell::SheetGrid();
        (void)sheet.displayText(std::max(1, sheet.lastRow()), std::max(1, sheet.lastColumn()));
        edited.written = cellToWrite(sheet);
        const Cell written = edited.written;
        sheet.setText(written.row, written.column, kText);
        sheet.setFontColorIndex(written.row, written.column, kColorIndex);
        sheet.setTextFormat(written.row, written.column);
        book.saveAs(path);
    } catch (const nupera::Error&) {
        return false;  // refused with the engine's own error: a sound answer
    }
    return true;
}

const QString& textOf(const nupera::cell::SheetGrid& grid, int row, int column)
{
    static const QString empty;
    return row <= grid.rowCount() && column <= grid.columnCount() ? grid.text(row, column) : empty;
}

void checkOtherCells(const nupera::cell::SheetGrid& before, const nupera::cell::SheetGrid& after, Cell written)
{
    if (after.rowCount() != std::max(before.rowCount(), written.row) ||
        after.columnCount() != std::max(before.columnCount(), written.column)) {
        fault("the saved sheet has another size than the edit gives it");
    }
    for (int row = 1; row <= after.rowCount(); ++row) {
        for (int column = 1; column <= after.columnCount(); ++column) {
            const bool isWritten = row == written.row && column == written.column;
            if (!isWritten && textOf(before, row, column) != textOf(after, row, column)) {
                fault("a cell the edit did not touch changed");
            }
        }
    }
}

void checkSavedCopy(const QString& path, const Edited& edited)
{
    // A nupera::Error here escapes: our own file must open and read again.
    const std::unique_ptr<Workbook> again = Workbook::open(path);
    Worksheet& sheet = again->worksheet(edited.sheetName);
    const Cell written = edited.written;
    if (sheet.displayText(written.row, written.column) != kText) {
        fault("the saved cell does not read back as written");
    }
    if (sheet.fontColorIndex(written.row, written.column) != kColorIndex) {
        fault("the saved cell lost its font colour");
    }
    if (!sheet.hasTextFormat(written.row, written.column)) {
        fault("the saved cell lost its text format");
    }
    if (edited.compareGrids) {
        checkOtherCells(edited.gridBefore, sheet.readGrid(), written);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString path = scratchPath();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::unique_ptr<Workbook> book;
    try {
        book = Workbook::openFromBytes(bytes);
    } catch (const nupera::Error&) {
        return 0;
    }
    Edited edited;
    if (editAndSave(*book, path, edited)) {
        checkSavedCopy(path, edited);
    }
    return 0;
}
