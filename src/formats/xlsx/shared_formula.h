#pragma once

// A shared formula's text as it reads from another cell of its group: every
// relative reference moves by the distance between the two cells ($-anchored
// parts stay), as the application does when it fills a formula. A reference
// moved off the sheet becomes #REF!.

#include <QString>

namespace nupera::xlsx {

QString shiftFormula(const QString& formula, int rowOffset, int columnOffset);

}  // namespace nupera::xlsx
