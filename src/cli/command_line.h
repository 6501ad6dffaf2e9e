#pragma once

// The one command-line convention of the tools: options are written
// --name value or --name=value and may stand anywhere, "--" ends them so that
// a later argument may itself begin with "-", an option given twice is
// refused, --help (-h) asks for the usage text and --version for the
// program's version.

#include "cli/usage_error.h"

#include <QString>
#include <QStringList>

#include <span>
#include <utility>
#include <vector>

namespace nupera::cli {

struct OptionDefinition {
    QString name;         // without the dashes
    QString valueName;    // as the usage text shows the value; empty for an option without one
    QString description;  // one line of the usage text

    bool takesValue() const { return !valueName.isEmpty(); }
};

struct ParsedArguments {
    bool helpRequested = false;
    bool versionRequested = false;
    QStringList positional;
    // The options given, in the order given; a flag has an empty value.
    std::vector<std::pair<QString, QString>> options;
};

// The arguments after the program name. Throws UsageError.
ParsedArguments parseArguments(const QStringList& arguments, std::span<const OptionDefinition> options);

// "--name value" as the usage text shows an option.
QString optionSynopsis(const OptionDefinition& option);

// One line per option, indented, its synopsis padded to the terminal width
// given, then its description.
QString optionListText(std::span<const OptionDefinition> options, qsizetype indent, qsizetype synopsisWidth);

}  // namespace nupera::cli
