#include "cli/nupera_xls_arguments.h"

#include "cli/nupera_xls_columns.h"
#include "formats/xls/workbook.h"

namespace nupera::cli {

namespace {

// The highest ColorIndex of the 56-entry palette.
constexpr int kMaxColorIndex = 56;

struct SplitArguments {
    QStringList positional;
    QStringList options;  // the option names given, in order
    std::optional<QString> colorValue;
    std::optional<QString> outputValue;
    bool textFormat = false;
};

QString takeOptionValue(const QString& name, const QStringList& arguments, qsizetype& index)
{
    if (index + 1 >= arguments.size()) {
        throw UsageError(QStringLiteral("%1 の後に値がありません。").arg(name));
    }
    ++index;
    return arguments.at(index);
}

void rejectRepeated(const std::optional<QString>& previous, const QString& name)
{
    if (previous) {
        throw UsageError(QStringLiteral("%1 が2回指定されています。").arg(name));
    }
}

// Options may stand anywhere; "--" ends them, so a text may itself begin with "--".
SplitArguments splitArguments(const QStringList& arguments)
{
    SplitArguments split;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (optionsEnded || !argument.startsWith(QLatin1String("--"))) {
            split.positional.append(argument);
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        const qsizetype equals = argument.indexOf(u'=');
        const QString name = equals < 0 ? argument : argument.left(equals);
        const auto value = [&]() {
            return equals < 0 ? takeOptionValue(name, arguments, i) : argument.mid(equals + 1);
        };
        if (name == QLatin1String("--color")) {
            rejectRepeated(split.colorValue, name);
            split.colorValue = value();
        } else if (name == QLatin1String("--output")) {
            rejectRepeated(split.outputValue, name);
            split.outputValue = value();
        } else if (argument == QLatin1String("--text-format")) {
            split.textFormat = true;
        } else if (argument != QLatin1String("--help")) {
            throw UsageError(QStringLiteral("知らないオプションです: %1").arg(argument));
        }
        split.options.append(name);
    }
    return split;
}

void requireCount(const QStringList& positional, qsizetype count, const QString& command)
{
    // The command name itself is the first positional argument.
    if (positional.size() != count + 1) {
        throw UsageError(QStringLiteral("%1 の引数の数が違います（%2 個必要です）。").arg(command).arg(count));
    }
}

void rejectOptions(const SplitArguments& split, const QString& command)
{
    if (!split.options.isEmpty()) {
        throw UsageError(QStringLiteral("%1 にはオプション %2 は使えません。").arg(command, split.options.front()));
    }
}

SetCommand parseSet(const SplitArguments& split)
{
    requireCount(split.positional, 5, QStringLiteral("set"));
    SetCommand command;
    command.file = split.positional.at(1);
    command.sheet = split.positional.at(2);
    const auto row = parseBoundedNumber(split.positional.at(3), 1, xls::kMaxRows);
    if (!row) {
        throw UsageError(QStringLiteral("行は 1 から %1 までの数で指定してください: %2")
                             .arg(xls::kMaxRows)
                             .arg(split.positional.at(3)));
    }
    const auto column = parseColumnSpec(split.positional.at(4));
    if (!column) {
        throw UsageError(QStringLiteral("列は 1 から %1 までの数か、A から IV までの英字で指定してください: %2")
                             .arg(xls::kMaxColumns)
                             .arg(split.positional.at(4)));
    }
    command.row = *row;
    command.column = *column;
    command.text = split.positional.at(5);
    if (split.colorValue) {
        command.colorIndex = parseBoundedNumber(*split.colorValue, 0, kMaxColorIndex);
        if (!command.colorIndex) {
            throw UsageError(QStringLiteral("色番号は 0 から %1 までの数で指定してください: %2")
                                 .arg(kMaxColorIndex)
                                 .arg(*split.colorValue));
        }
    }
    if (split.outputValue && split.outputValue->isEmpty()) {
        throw UsageError(QStringLiteral("--output の出力先が空です。"));
    }
    command.output = split.outputValue;
    command.textFormat = split.textFormat;
    return command;
}

}  // namespace

XlsCommand parseXlsArguments(const QStringList& arguments)
{
    const SplitArguments split = splitArguments(arguments);
    if (split.options.contains(QLatin1String("--help"))) {
        return HelpCommand{};
    }
    if (split.positional.isEmpty()) {
        throw UsageError(QStringLiteral("コマンドがありません。"));
    }
    const QString& name = split.positional.front();
    if (name == QLatin1String("sheets")) {
        rejectOptions(split, name);
        requireCount(split.positional, 1, name);
        return SheetsCommand{split.positional.at(1)};
    }
    if (name == QLatin1String("dump")) {
        rejectOptions(split, name);
        requireCount(split.positional, 2, name);
        return DumpCommand{split.positional.at(1), split.positional.at(2)};
    }
    if (name == QLatin1String("set")) {
        return parseSet(split);
    }
    throw UsageError(QStringLiteral("知らないコマンドです: %1").arg(name));
}

QString xlsUsageText()
{
    return QStringLiteral(
        "使い方:\n"
        "  nupera-xls sheets ファイル\n"
        "      ブックのワークシート名を、ブックの順に1行に1つずつ書き出します。\n"
        "  nupera-xls dump ファイル シート名\n"
        "      1行目に「行数<タブ>列数」、続けてシートの1行を1行に、セルの内容をタブで区切って書き出します。\n"
        "      セルの中のタブ・改行・復帰・\\ は \\t、\\n、\\r、\\\\ と書きます。\n"
        "  nupera-xls set ファイル シート名 行 列 文字列 [--color 色番号] [--text-format] [--output 出力先]\n"
        "      1つのセルに文字列を書き込んで保存します（--output が無ければ元のファイルに上書きします）。\n"
        "      行は 1 から 65536 まで、列は 1 から 256 までの数か A から IV までの英字です。\n"
        "      文字列が空のときはセルの値を消します（書式は残ります）。\n"
        "      --color 色番号    文字の色（0 自動、1 黒、3 赤、5 青、10 緑 … 56 まで）\n"
        "      --text-format     表示形式を文字列（@）にします\n"
        "      --output 出力先   元のファイルは変えず、出力先に保存します\n"
        "      文字列やシート名が -- で始まるときは、その前に -- を置いてください（-- より後ろはオプションとして読みません）。\n"
        "\n"
        "終了コード: 0 成功、1 失敗（エラー番号と説明を標準エラーに書きます。ファイルは変わりません）、"
        "2 使い方の誤り、3 プログラム内部の誤り\n");
}

}  // namespace nupera::cli
