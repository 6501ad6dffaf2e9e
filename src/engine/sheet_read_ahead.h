#pragma once

// What a run can do with the workbook while the reference database is still
// being unlocked on another thread: the sheet's cells parsed, room made for
// what the run writes into every row (the converted address, the postal
// code), and the address cells read and normalised as far as they can be
// without the database. Only a saving of time: failures are kept for the run
// to report where reading the sheet would have reported them.

#include "engine/conversion_settings.h"
#include "engine/prepared_addresses.h"
#include "formats/workbook/workbook_file.h"

#include <exception>

namespace nupera {

struct SheetReadAhead {
    // The sheet could not be parsed (or is not there): to be rethrown by the
    // run in its turn. The addresses are then empty.
    std::exception_ptr sheetFailure;
    PreparedAddresses addresses;
};

// The rows from firstRow on; those above are not read.
SheetReadAhead readSheetAhead(book::Workbook& workbook, const 変換設定& settings, int firstRow = 1);

}  // namespace nupera
