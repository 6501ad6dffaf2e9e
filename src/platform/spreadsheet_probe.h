#pragma once

// Whether a spreadsheet application is running beside us, which could hold
// the workbook we are about to rewrite.

#include <QString>

#include <optional>

namespace nupera {

class SpreadsheetProbe {
public:
    virtual ~SpreadsheetProbe() = default;
    // The running application's name, or nullopt when none runs.
    virtual std::optional<QString> runningSpreadsheetApplication() const = 0;
};

// The probe of this platform: on Linux a running LibreOffice (soffice.bin,
// whatever document it shows), Gnumeric, the WPS spreadsheet or Excel under
// Wine; on Windows a running Excel.
class SystemSpreadsheetProbe final : public SpreadsheetProbe {
public:
    std::optional<QString> runningSpreadsheetApplication() const override;
};

}  // namespace nupera
