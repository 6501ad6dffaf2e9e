#pragma once

#include "cli/command_line.h"
#include "cli/usage_error.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

namespace nupera::cli {

struct HelpCommand {};
struct VersionCommand {};

struct SheetsCommand {
    QString file;
};

struct DumpCommand {
    QString file;
    QString sheet;
};

struct SetCommand {
    QString file;
    QString sheet;
    int row = 0;
    int column = 0;
    QString text;
    std::optional<int> colorIndex;
    bool textFormat = false;
    std::optional<QString> output;  // in place when absent
};

using XlsCommand = std::variant<HelpCommand, VersionCommand, SheetsCommand, DumpCommand, SetCommand>;

// The arguments after the program name. Throws UsageError.
XlsCommand parseXlsArguments(const QStringList& arguments);

QString xlsUsageText();

// The options of nupera-xls set, as its usage text and manual page list them.
std::vector<OptionDefinition> setOptionDefinitions();

}  // namespace nupera::cli
