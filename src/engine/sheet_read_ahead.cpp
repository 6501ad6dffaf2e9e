#include "engine/sheet_read_ahead.h"

#include "engine/row_conversion.h"

namespace nupera {
namespace {

// A row's own address cell is there already when the address is
// overwritten; another output column and the postal code may be new cells.
void reserveForTheRun(book::Worksheet& sheet, const 変換設定& settings)
{
    const int texts = settings.writePostalCode ? 2 : 1;
    const int newCells = texts - (settings.writeToOtherColumn ? 0 : 1);
    sheet.reserveForWrites(texts, newCells);
}

PreparedAddresses readAddresses(book::Worksheet& sheet, const 変換設定& settings, int firstRow)
{
    try {
        return PreparedAddresses::read(sheet, rowColumnsOf(settings).address, sheet.lastRow(), firstRow);
    } catch (...) {
        // The run reads the cells itself and reports what it finds.
        return PreparedAddresses();
    }
}

}  // namespace

SheetReadAhead readSheetAhead(book::Workbook& workbook, const 変換設定& settings, int firstRow)
{
    SheetReadAhead ahead;
    book::Worksheet* sheet = nullptr;
    try {
        sheet = &workbook.worksheet(settings.sheetName);
        reserveForTheRun(*sheet, settings);
    } catch (...) {
        ahead.sheetFailure = std::current_exception();
        return ahead;
    }
    ahead.addresses = readAddresses(*sheet, settings, firstRow);
    return ahead;
}

}  // namespace nupera
