/*
 * Turns the arguments of a command into positional values and checked options, and lays out the
 * option list for the help text. QCommandLineParser does the splitting; what it refuses is
 * examined again here, so that the user gets a Japanese UsageError. Accepted arguments are then
 * tested for repeated options and empty values, which the parser lets through. The same option
 * definitions drive both the parsing and the help text.
 */
#include "cli/command_line.h"

#include <QCommandLineParser>

#include <algorithm>

namespace nupera::cli {
namespace {

const QString kHelp = QStringLiteral("help");
const QString kVersion = QStringLiteral("version");

// h becomes -h, and help becomes --help.
QString dashed(const QString& name) { return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name; }

// The result points into the caller's definitions, and is null for a name not among them.
const OptionDefinition* findDefinition(std::span<const OptionDefinition> options, const QString& name)
{
    const auto found =
        std::find_if(options.begin(), options.end(), [&](const OptionDefinition& o) { return o.name == name; });
    return found == options.end() ? nullptr : &*found;
}

// QCommandLineParser says only in English what went wrong; the arguments
// themselves tell which of its refusals it was.
[[noreturn]] void refuse(const QCommandLineParser& parser, const QStringList& arguments,
                         std::span<const OptionDefinition> options)
{
    if (!parser.unknownOptionNames().isEmpty())
        throw UsageError(QStringLiteral("不明なオプションです: %1").arg(dashed(parser.unknownOptionNames().front())));
    for (const QString& argument : arguments) {
        // Whatever follows a bare -- is positional, even if it looks like an option.
        if (argument == QLatin1String("--"))
            break;
        const qsizetype equals = argument.indexOf(u'=');
        if (!argument.startsWith(QLatin1String("--")) || equals < 0)
            continue;
        // For --out=x the equals sign is at 5, so mid(2, 3) gives out.
        const OptionDefinition* definition = findDefinition(options, argument.mid(2, equals - 2));
        if (definition && !definition->takesValue())
            throw UsageError(QStringLiteral("%1 には値を付けられません。").arg(dashed(definition->name)));
    }
    // The remaining refusal is a missing value. An option takes the argument after it as its
    // value, so only the last argument can lack one.
    throw UsageError(
        QStringLiteral("%1 の後に値がありません。").arg(arguments.isEmpty() ? QString() : arguments.back()));
}

void rejectRepeated(const QStringList& names)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        // indexOf gives -1 when the name does not come again. For o, s, o the search from 1 finds
        // the first name at 2, and the command is refused.
        if (names.indexOf(names.at(i), i + 1) > i)
            throw UsageError(QStringLiteral("%1 が2回指定されています。").arg(dashed(names.at(i))));
    }
}

// An empty value would stand for no value at all: a file to save to that
// is no file, a sheet without a name.
QString valueOf(const QCommandLineParser& parser, const OptionDefinition& option)
{
    // A flag has an empty value too, so only options that take a value are tested.
    const QString value = parser.value(option.name);
    if (option.takesValue() && value.isEmpty())
        throw UsageError(QStringLiteral("%1 の値が空です。").arg(dashed(option.name)));
    return value;
}

// Columns on a terminal: kana, kanji and full-width forms take two.
qsizetype displayWidth(const QString& text)
{
    qsizetype width = 0;
    for (const QChar c : text) {
        // Goes by UTF-16 units: a character beyond U+FFFF is two surrogates of one column each,
        // which makes two in all.
        const char16_t u = c.unicode();
        const bool wide = (u >= 0x2E80 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                          (u >= 0xFF00 && u <= 0xFF60) || (u >= 0xFFE0 && u <= 0xFFE6);
        width += wide ? 2 : 1;
    }
    return width;
}

}  // namespace

ParsedArguments parseArguments(const QStringList& arguments, std::span<const OptionDefinition> options)
{
    QCommandLineParser parser;
    // Reads -out as --out, not as the three flags o, u and t.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), kHelp}));
    parser.addOption(QCommandLineOption(kVersion));
    for (const OptionDefinition& option : options)
        parser.addOption(QCommandLineOption(option.name, option.description, option.valueName));
    // The parser takes the program name first.
    if (!parser.parse(QStringList{QString()} + arguments))
        refuse(parser, arguments, options);

    ParsedArguments parsed;
    parsed.positional = parser.positionalArguments();
    QStringList names = parser.optionNames();
    // Must come before the check for repeats, so that -h together with --help counts as the same
    // option given twice.
    std::replace(names.begin(), names.end(), QStringLiteral("h"), kHelp);
    rejectRepeated(names);
    for (const QString& name : names) {
        // Help and version are not in the caller's definitions and have to be sorted out first.
        // The parser accepts no other names than those registered from the definitions, so the
        // lookup in the last branch finds one.
        if (name == kHelp)
            parsed.helpRequested = true;
        else if (name == kVersion)
            parsed.versionRequested = true;
        else
            parsed.options.emplace_back(name, valueOf(parser, *findDefinition(options, name)));
    }
    return parsed;
}

QString optionSynopsis(const OptionDefinition& option)
{
    return option.takesValue() ? dashed(option.name) + u' ' + option.valueName : dashed(option.name);
}

QString optionListText(std::span<const OptionDefinition> options, qsizetype indent, qsizetype synopsisWidth)
{
    QString text;
    for (const OptionDefinition& option : options) {
        const QString synopsis = optionSynopsis(option);
        // Padded by columns on the terminal, not by characters. The synopsis --out ファイル takes 6 +
        // 8 = 14 columns, so with a width of 20 it gets 7 spaces. A synopsis wider than the column
        // still gets one.
        const qsizetype padding = std::max<qsizetype>(synopsisWidth - displayWidth(synopsis), 0) + 1;
        text += QString(indent, u' ') + synopsis + QString(padding, u' ') + option.description + u'\n';
    }
    return text;
}

}  // namespace nupera::cli
