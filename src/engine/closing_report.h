#pragma once

#include "engine/conversion_statistics.h"

#include <QString>

namespace nupera {

// The message that ends a run: the counts that are not zero, then the notice
// that the workbook was saved. Lines end in CR LF.
QString closingReport(const 変換統計& statistics);

}  // namespace nupera
