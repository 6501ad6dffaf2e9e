// libFuzzer target for the workbook reader: any bytes either open as a
// workbook whose every worksheet reads, or are refused with a nupera::Error.
// Anything else (a crash, a sanitizer report, another exception, a hang, an
// exhausted memory limit) is a fault.

#include "formats/xls/workbook.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

using nupera::xls::Workbook;

// A grid this large is legitimate (one cell far out makes it) but takes
// seconds under the sanitizers; such sheets are probed at their corners only,
// so that they are not reported as hangs.
constexpr qint64 kMaxGridCellsToWalk = 1 << 20;

// Reads every cell, so that a grid that lies about its size is caught here.
void walkGrid(const nupera::cell::SheetGrid& grid)
{
    qsizetype characters = 0;
    for (int row = 1; row <= grid.rowCount(); ++row) {
        for (int column = 1; column <= grid.columnCount(); ++column) {
            characters += grid.text(row, column).size();
            (void)grid.isError(row, column);
        }
    }
    (void)characters;
}

void readEverySheet(Workbook& book)
{
    for (const QString& name : book.worksheetNames()) {
        nupera::xls::Worksheet& sheet = book.worksheet(name);
        const int lastRow = sheet.lastRow();
        const int lastColumn = sheet.lastColumn();
        if (qint64(lastRow) * lastColumn <= kMaxGridCellsToWalk) {
            walkGrid(sheet.readGrid());
        }
        if (lastRow > 0 && lastColumn > 0) {
            (void)sheet.kind(lastRow, lastColumn);
            (void)sheet.displayText(lastRow, lastColumn);
            (void)sheet.displayText(1, lastColumn);
            (void)sheet.displayText(lastRow, 1);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const std::unique_ptr<Workbook> book = Workbook::openFromBytes(bytes);
        readEverySheet(*book);
    } catch (const nupera::Error&) {
        // A refusal with the engine's own error is the expected answer to bad bytes.
    }
    return 0;
}
