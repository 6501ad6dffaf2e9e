#pragma once

// The command line of nupera-convert.

#include "cli/command_line.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

namespace nupera::convert {

// The columns a run may use: the address column and the two it writes, up
// to XFD as an .xlsx or .xlsm sheet has them. An .xls workbook keeps the
// desktop program's limit of IU, checked once the workbook is open.
constexpr int kLastRunColumn = 16384;
constexpr int kLastXlsRunColumn = 255;

enum class ReportFormat { Text, Json };

struct ConvertOptions {
    QString workbook;
    QString sheet;
    int addressColumn = 0;            // 0 until --address-column is read
    std::optional<int> outputColumn;  // the corrected address goes there instead of over the address
    std::optional<int> postalColumn;
    // The codes already in this column are checked against the addresses.
    std::optional<int> checkPostalColumn;
    // With postalColumn: a business's own code found there is left in place.
    bool keepBusinessCodes = false;
    int firstRow = 1;  // rows above it are left alone
    bool withHyphen = true;
    bool withPrefecture = true;
    QString output;    // empty: the workbook is saved in place
    QString database;  // empty: the reference database beside the program, else in the working directory
    QString settings;  // empty: nupera.ini beside the executable
    ReportFormat report = ReportFormat::Text;
    QString review;  // empty: no review list
};

struct HelpRequested {};
struct VersionRequested {};

using ConvertCommand = std::variant<ConvertOptions, HelpRequested, VersionRequested>;

// The arguments without the program name. Throws cli::UsageError.
ConvertCommand parseConvertArguments(const QStringList& arguments);

QString usageText();

// The options, as the usage text and the manual page list them.
std::vector<cli::OptionDefinition> convertOptionDefinitions();

}  // namespace nupera::convert
