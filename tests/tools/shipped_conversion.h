#pragma once

// One address converted as the run converts a row, over the reference
// database this build put beside the programs.

#include <QString>

namespace nupera::testing {

struct ConvertedAddress {
    QString text;        // the corrected address, without 北海道
    QString postalCode;  // seven digits, empty when not found
    int colorIndex = -1;
};

ConvertedAddress convertWithShippedDatabase(const QString& address);

}  // namespace nupera::testing
