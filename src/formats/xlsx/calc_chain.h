#pragma once

// The calculation chain (`calcChain.xml`) lists formula cells; an entry for a
// cell that is no longer a formula makes the application repair the file. An
// entry without `i` belongs to the sheet of the entry before it, so taking one
// out can hand its sheet to the next: that one then says its sheet itself.

#include "formats/xlsx/cell_reference.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <set>
#include <utility>

namespace nupera::xlsx {

// The cells by sheetId and position (row, column).
using CellsBySheet = std::set<std::pair<int, std::pair<int, int>>>;

// The part without the entries of these cells; nullopt when no entry is left.
std::optional<QByteArray> calcChainWithout(const QByteArray& bytes, const CellsBySheet& cells, const QString& partName);

}  // namespace nupera::xlsx
