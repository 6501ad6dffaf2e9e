#pragma once

// Whether a spreadsheet application is running beside us, which could hold
// the workbook we are about to rewrite.

#include <QByteArray>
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
// Wine; on Windows a running Excel. It only looks: nothing is attached to
// or stopped.
class SystemSpreadsheetProbe final : public SpreadsheetProbe {
public:
    std::optional<QString> runningSpreadsheetApplication() const override;
};

// The spreadsheet application a process is, from its short name (comm) and
// its command line (arguments separated by NUL bytes); nullopt for others.
std::optional<QString> spreadsheetApplicationOf(const QByteArray& shortName, const QByteArray& commandLine);

// The first spreadsheet application among the current user's processes of a
// process table laid out as /proc is (a folder per process with comm and
// cmdline).
std::optional<QString> spreadsheetApplicationInProcessTable(const QString& processTable);

}  // namespace nupera
