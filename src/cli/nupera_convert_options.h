#pragma once

// The command line of nupera-convert.

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace nupera::convert {

enum class ReportFormat { Text, Json };

struct ConvertOptions {
    QString workbook;
    QString sheet;
    int addressColumn = 0;
    std::optional<int> outputColumn;  // the corrected address goes there instead of over the address
    std::optional<int> postalColumn;
    bool withHyphen = true;
    bool withPrefecture = true;
    QString output;    // empty: the workbook is saved in place
    QString database;  // empty: the reference database in the working directory
    QString settings;  // empty: nupera.ini beside the executable
    ReportFormat report = ReportFormat::Text;
};

struct UsageError {
    QString message;
};

struct HelpRequested {};

using ParseResult = std::variant<ConvertOptions, UsageError, HelpRequested>;

// arguments without the program name
ParseResult parseConvertArguments(const QStringList& arguments);

// 1 … 255, or its letters A … IU (either case).
std::optional<int> parseColumnArgument(const QString& text);

QString usageText();

}  // namespace nupera::convert
