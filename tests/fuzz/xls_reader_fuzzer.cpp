// libFuzzer target for the workbook reader: any bytes either open as a
// workbook whose every worksheet reads, or are refused with a nupera::Error.
// Anything else (a crash, a sanitizer report, another exception, a hang, an
// exhausted memory limit) is a fault.

#include "platform/xls/workbook.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

using nupera::xls::Workbook;

// Reads every cell, so that a grid that lies about its size is caught here.
void readEverySheet(Workbook& book)
{
    for (const QString& name : book.worksheetNames()) {
        nupera::xls::Worksheet& sheet = book.worksheet(name);
        const nupera::xls::SheetGrid grid = sheet.readGrid();
        qsizetype characters = 0;
        for (int row = 1; row <= grid.rowCount(); ++row) {
            for (int column = 1; column <= grid.columnCount(); ++column) {
                characters += grid.text(row, column).size();
                (void)grid.isError(row, column);
            }
        }
        (void)characters;
        if (sheet.lastRow() > 0 && sheet.lastColumn() > 0) {
            (void)sheet.kind(sheet.lastRow(), sheet.lastColumn());
            (void)sheet.displayText(sheet.lastRow(), sheet.lastColumn());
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
