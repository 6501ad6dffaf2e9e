#pragma once

// The pieces of nupera-convert that need no workbook: the settings a command
// line stands for, its conflicts, the reference database's start checks and
// the forms of the output.

#include "base/error.h"
#include "cli/nupera_convert_options.h"
#include "engine/conflict_rules.h"
#include "engine/conversion_settings.h"
#include "engine/conversion_statistics.h"
#include "engine/postal_code_check.h"
#include "formats/workbook/workbook_file.h"
#include "refdb/reference_database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace nupera::convert {

inline QString executableName() { return QStringLiteral("nupera-convert"); }

変換設定 conversionSettingsOf(const ConvertOptions& options);

// The conflict rules, on the column numbers whichever way they were written.
std::optional<Conflict> conflictOf(const ConvertOptions& options);

// Where the database is looked for: --database alone when given, else beside
// the program, then the working directory.
QStringList databasePlacesOf(const ConvertOptions& options);
// The first of those places that holds a file, else the first place.
QString databasePathOf(const ConvertOptions& options);
QString settingsPathOf(const ConvertOptions& options);

// DatabaseNotFound naming every place tried, when none holds a file.
std::optional<Error> databaseFileMissing(const QStringList& placesTried);

// The start check: the file opens with the password and serves 北海道.
// Throws the check's failure, with its real cause; the tables are left for
// the run to load (see engine/run_opening.h).
refdb::ReferenceDatabase openCheckedDatabase(const QString& databasePath, const QByteArray& password);

// databasePath: the reference database the run used, absolute, so that the
// user sees which one it was wherever the command ran.
// An .xls workbook takes the columns the desktop program does, up to IU: the
// refusal its column checks give, else nothing.
std::optional<QString> xlsColumnRefusal(const ConvertOptions& options);

// --output whose extension names another format than the workbook's
// (an .xls saved as o.xlsx, an .xlsm as o.xlsx): what the user reads.
std::optional<QString> outputNameRefusal(const ConvertOptions& options, book::Format format);

// The column whose codes are checked: --check-postal-column, else with
// --keep-business-codes the postal column, whose codes it keeps.
std::optional<int> checkColumnOf(const ConvertOptions& options);

// A check column that is the address column, or --keep-business-codes with a
// check of another column than the one it keeps codes in: what the user reads.
std::optional<QString> postalCheckRefusal(const ConvertOptions& options);

// --check-postal-column beyond the sheet's last column (lastColumn): the
// column holds no code to check.
std::optional<QString> checkColumnOutsideSheet(const ConvertOptions& options, int lastColumn);

// checkCounts: with a check of the codes already in a column.
QString jsonReport(const 変換統計& statistics, const QString& savedPath, const QString& databasePath,
                   const std::optional<PostalCheckCounts>& checkCounts = std::nullopt);

// The closing report, the counts of the check if one ran, then the line that
// names the database used.
QString textReport(const QString& closingReport, const QString& databasePath,
                   const std::optional<PostalCheckCounts>& checkCounts = std::nullopt);

// Messages are built with CR LF (and the odd bare CR); a terminal wants LF.
QString terminalText(const QString& message);

}  // namespace nupera::convert
