#pragma once

// A workbook of either format opened behind one interface
// (formats/cell/workbook_interface.h).
// The format is told from the file's content, never from its name: an OLE2
// compound file goes to the .xls engine (which also tells an encrypted
// Office Open XML package, 1006), a ZIP package to the .xlsx engine (which
// refuses an .xlsb, 1019); anything else is NotCompoundFile (1003).

#include "formats/cell/workbook_interface.h"

#include <QString>

#include <memory>

namespace nupera::book {

// Opens the file with the engine its content calls for.
std::unique_ptr<Workbook> openWorkbook(const QString& path);

}  // namespace nupera::book
