/*
 * Turns the arguments of nupera-xls into one XlsCommand, or throws UsageError with a message for
 * the user. Options are split from positional arguments first; help and version win over
 * everything else, then the first positional argument picks the command and the rest fill its
 * fields. The options of set live in one table that pairs each definition with the function
 * applying it, and the parser, the usage text and applyOptions all draw on it. No workbook is
 * opened here, so an unknown sheet shows up only when the command runs.
 */
#include "cli/nupera_xls_arguments.h"

#include "cli/column_argument.h"
#include "cli/command_line.h"
#include "formats/workbook/largest_sheet.h"

#include <vector>

namespace nupera::cli {

namespace {

// The highest ColorIndex of the 56-entry palette.
constexpr int kMaxColorIndex = 56;

// Both ends are accepted: 0 (automatic) and 56 pass, while 57 or text that is not a plain number
// throws.
int colorIndexOf(const QString& value)
{
    const std::optional<int> index = parseBoundedNumber(value, 0, kMaxColorIndex);
    if (!index)
        throw UsageError(
            QStringLiteral("色番号は 0 から %1 までの数で指定してください: %2").arg(kMaxColorIndex).arg(value));
    return *index;
}

// An option of set: what the usage text says of it, and what it sets. A new
// option is one more entry here.
struct SetOption {
    OptionDefinition definition;
    // A plain function pointer, so an entry's lambda can capture nothing and works only through
    // the command and the value it is handed. An option without a value, such as text-format,
    // ignores the second argument.
    void (*apply)(SetCommand& command, const QString& value) = nullptr;
};

const std::vector<SetOption>& setOptions()
{
    static const std::vector<SetOption> kOptions = {
        {{QStringLiteral("color"), QStringLiteral("色番号"),
          QStringLiteral("文字の色（0 自動、1 黒、3 赤、5 青、10 緑 … 56 まで）")},
         [](SetCommand& c, const QString& v) { c.colorIndex = colorIndexOf(v); }},
        {{QStringLiteral("text-format"), QString(), QStringLiteral("表示形式を文字列（@）にします")},
         [](SetCommand& c, const QString&) { c.textFormat = true; }},
        {{QStringLiteral("output"), QStringLiteral("出力先"),
          QStringLiteral("元のファイルは変えず、出力先に保存します")},
         [](SetCommand& c, const QString& v) { c.output = v; }},
    };
    return kOptions;
}

// count leaves the command name out: dump asks for 2, so a list of 3 passes. Callers index
// positional with at() right afterwards and rely on this having thrown for a shorter list.
void requireCount(const QStringList& positional, qsizetype count, const QString& command)
{
    // The command name itself is the first positional argument.
    if (positional.size() != count + 1)
        throw UsageError(QStringLiteral("%1 の引数の数が違います（%2 個必要です）。").arg(command).arg(count));
}

// The parser knows the options of set whichever command is given, so sheets with --color gets
// through parsing and is refused here. The message names the first option only.
void rejectOptions(const ParsedArguments& parsed, const QString& command)
{
    if (!parsed.options.empty()) {
        throw UsageError(
            QStringLiteral("%1 にはオプション --%2 は使えません。").arg(command, parsed.options.front().first));
    }
}

void applyOptions(const ParsedArguments& parsed, SetCommand& command)
{
    // Values are applied in the order of parsed.options, so where a name occurs twice the later
    // value replaces the earlier one.
    for (const auto& [name, value] : parsed.options) {
        for (const SetOption& option : setOptions()) {
            if (option.definition.name == name)
                option.apply(command, value);
        }
    }
}

SetCommand parseSet(const ParsedArguments& parsed)
{
    const QStringList& positional = parsed.positional;
    // An empty text still counts as the fifth argument; it is how the user asks for the cell to be
    // emptied.
    requireCount(positional, 5, QStringLiteral("set"));
    SetCommand command;
    command.file = positional.at(1);
    command.sheet = positional.at(2);
    // The largest sheet either format has; an .xls workbook refuses a cell
    // past its own rows and columns with CellOutOfRange.
    const auto row = parseBoundedNumber(positional.at(3), 1, book::kLargestSheetRows);
    if (!row) {
        throw UsageError(QStringLiteral("行は 1 から %1 までの数で指定してください: %2")
                             .arg(book::kLargestSheetRows)
                             .arg(positional.at(3)));
    }
    const auto column = parseColumnArgument(positional.at(4), book::kLargestSheetColumns);
    if (!column)
        throw UsageError(columnArgumentProblem(QStringLiteral("列"), positional.at(4), book::kLargestSheetColumns));
    command.row = *row;
    command.column = *column;
    command.text = positional.at(5);
    // This can still throw, for a colour outside the palette; the half-filled command is then
    // dropped.
    applyOptions(parsed, command);
    return command;
}

}  // namespace

std::vector<OptionDefinition> setOptionDefinitions()
{
    std::vector<OptionDefinition> definitions;
    for (const SetOption& option : setOptions())
        definitions.push_back(option.definition);
    return definitions;
}

XlsCommand parseXlsArguments(const QStringList& arguments)
{
    const ParsedArguments parsed = parseArguments(arguments, setOptionDefinitions());
    // Help and version are answered before the check for a missing command, so that --help works
    // on its own.
    if (parsed.helpRequested) {
        return HelpCommand{};
    }
    if (parsed.versionRequested)
        return VersionCommand{};
    if (parsed.positional.isEmpty())
        throw UsageError(QStringLiteral("コマンドがありません。"));
    const QString& name = parsed.positional.front();
    if (name == QLatin1String("sheets")) {
        rejectOptions(parsed, name);
        requireCount(parsed.positional, 1, name);
        return SheetsCommand{parsed.positional.at(1)};
    }
    if (name == QLatin1String("dump")) {
        rejectOptions(parsed, name);
        requireCount(parsed.positional, 2, name);
        return DumpCommand{parsed.positional.at(1), parsed.positional.at(2)};
    }
    if (name == QLatin1String("set"))
        return parseSet(parsed);
    throw UsageError(QStringLiteral("知らないコマンドです: %1").arg(name));
}

// The synopsis and the option list come from the table of set options, so a new entry there
// appears in both. The row and column limits are written out in the text and have to be kept in
// step with kLargestSheetRows and kLargestSheetColumns by hand.
QString xlsUsageText()
{
    QString setSynopsis;
    for (const OptionDefinition& option : setOptionDefinitions())
        setSynopsis += QStringLiteral(" [") + optionSynopsis(option) + u']';
    return QStringLiteral(
               "使い方（ブックは Excel 97-2003 の .xls、Excel 2007 以降の .xlsx と .xlsm）:\n"
               "  nupera-xls sheets ファイル\n"
               "      ブックのワークシート名を、ブックの順に1行に1つずつ書き出します。\n"
               "  nupera-xls dump ファイル シート名\n"
               "      1行目に「行数<タブ>列数」、続けてシートの1行を1行に、セルの内容をタブで区切って書き出します。\n"
               "      セルの中のタブ・改行・復帰・\\ は \\t、\\n、\\r、\\\\ と書きます。\n"
               "  nupera-xls set ファイル シート名 行 列 文字列") +
           setSynopsis +
           QStringLiteral(
               "\n"
               "      1つのセルに文字列を書き込んで保存します（--output が無ければ元のファイルに上書きします）。\n"
               "      行は 1 から 1048576 まで、列は 1 から 16384 までの数か A から XFD までの英字です\n"
               "      （.xls のブックでは 65536 行、256 列 (IV) までです）。\n"
               "      文字列が空のときはセルの値を消します（書式は残ります）。\n") +
           optionListText(setOptionDefinitions(), 6, 16) +
           QStringLiteral(
               "      文字列やシート名が - で始まるときは、その前に -- を置いてください（-- より後ろはオプションとして読みません）。\n"
               "\n"
               "終了コード: 0 成功、1 失敗（エラー番号と説明を標準エラーに書きます。ファイルは変わりません）、"
               "2 使い方の誤り、3 プログラム内部の誤り\n");
}

}  // namespace nupera::cli
