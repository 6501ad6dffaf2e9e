#include "platform/spreadsheet_probe.h"

namespace nupera {

// Placeholder until the process scan is built.
std::optional<QString> SystemSpreadsheetProbe::runningSpreadsheetApplication() const
{
    return std::nullopt;
}

}  // namespace nupera
