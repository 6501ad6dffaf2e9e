#include "cli/nupera_convert_options.h"

#include <QRegularExpression>

namespace nupera::convert {
namespace {

constexpr int kLastColumn = 255;

std::optional<int> columnFromLetters(const QString& letters)
{
    int number = 0;
    for (QChar letter : letters) {
        const char16_t upper = letter.toUpper().unicode();
        if (upper < u'A' || upper > u'Z')
            return std::nullopt;
        number = number * 26 + (upper - u'A' + 1);
        if (number > kLastColumn)
            return std::nullopt;
    }
    return number;
}

UsageError usage(const QString& problem) { return UsageError{problem + QStringLiteral("\n\n") + usageText()}; }

}  // namespace

std::optional<int> parseColumnArgument(const QString& text)
{
    static const QRegularExpression kDigits(QStringLiteral("^[0-9]{1,3}$"));
    static const QRegularExpression kLetters(QStringLiteral("^[A-Za-z]{1,2}$"));
    std::optional<int> number;
    if (kDigits.match(text).hasMatch())
        number = text.toInt();
    else if (kLetters.match(text).hasMatch())
        number = columnFromLetters(text);
    if (!number || *number < 1 || *number > kLastColumn)
        return std::nullopt;
    return number;
}

QString usageText()
{
    return QStringLiteral(
        "使い方: nupera-convert ブック --sheet シート名 --address-column 列\n"
        "                      [--output-column 列] [--postal-column 列] [--no-hyphen] [--no-prefecture]\n"
        "                      [--output ファイル] [--database ファイル] [--settings ファイル] [--report text|json]\n"
        "\n"
        "  ブック                   変換する Excel 97-2003 ブック (.xls)\n"
        "  --sheet シート名         住所のあるワークシートの名前\n"
        "  --address-column 列      住所の列 (1 … 255 の番号、または A … IU の英字)\n"
        "  --output-column 列       変換後の住所を書き込む列 (省略すると住所のセルに上書きします)\n"
        "  --postal-column 列       郵便番号を書き込む列 (省略すると書き込みません)\n"
        "  --no-hyphen              郵便番号をハイフォン無しで書き込みます\n"
        "  --no-prefecture          住所に都道府県名を付けません\n"
        "  --output ファイル        変換したブックをこのファイルに保存し、元のブックは変更しません\n"
        "  --database ファイル      参照データベース (既定: 作業フォルダ、無ければプログラムのフォルダの\n"
        "                           2008 ヌペラ北海道.MDB)\n"
        "  --settings ファイル      設定ファイル (既定: プログラムと同じフォルダの nupera.ini)\n"
        "  --report text|json       結果の表示形式 (既定: text)\n");
}

ParseResult parseConvertArguments(const QStringList& arguments)
{
    ConvertOptions options;
    bool addressGiven = false;
    QStringList positional;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return HelpRequested{};
        if (argument == QLatin1String("--no-hyphen")) {
            options.withHyphen = false;
            continue;
        }
        if (argument == QLatin1String("--no-prefecture")) {
            options.withPrefecture = false;
            continue;
        }
        if (!argument.startsWith(QLatin1String("--"))) {
            positional.append(argument);
            continue;
        }
        static const QStringList kWithValue = {"--sheet",  "--address-column", "--output-column", "--postal-column",
                                               "--output", "--database",       "--settings",      "--report"};
        if (!kWithValue.contains(argument))
            return usage(QStringLiteral("不明なオプションです: %1").arg(argument));
        if (i + 1 >= arguments.size())
            return usage(QStringLiteral("%1 の値がありません。").arg(argument));
        const QString value = arguments.at(++i);
        if (argument.endsWith(QLatin1String("-column"))) {
            const std::optional<int> column = parseColumnArgument(value);
            if (!column)
                return usage(QStringLiteral("%1 の列「%2」は 1 … 255 の番号か A … IU の英字で指定して下さい。")
                                 .arg(argument, value));
            if (argument == QLatin1String("--address-column")) {
                options.addressColumn = *column;
                addressGiven = true;
            } else if (argument == QLatin1String("--output-column")) {
                options.outputColumn = column;
            } else {
                options.postalColumn = column;
            }
        } else if (argument == QLatin1String("--sheet")) {
            options.sheet = value;
        } else if (argument == QLatin1String("--output")) {
            options.output = value;
        } else if (argument == QLatin1String("--database")) {
            options.database = value;
        } else if (argument == QLatin1String("--settings")) {
            options.settings = value;
        } else if (value == QLatin1String("text") || value == QLatin1String("json")) {
            options.report = value == QLatin1String("json") ? ReportFormat::Json : ReportFormat::Text;
        } else {
            return usage(QStringLiteral("--report には text か json を指定して下さい。"));
        }
    }
    if (positional.size() != 1)
        return usage(positional.isEmpty() ? QStringLiteral("ブックを指定して下さい。")
                                          : QStringLiteral("ブックは一つだけ指定して下さい。"));
    options.workbook = positional.first();
    if (options.sheet.isEmpty())
        return usage(QStringLiteral("--sheet でシート名を指定して下さい。"));
    if (!addressGiven)
        return usage(QStringLiteral("--address-column で住所の列を指定して下さい。"));
    if (options.workbook.isEmpty())
        return usage(QStringLiteral("ブックを指定して下さい。"));
    return options;
}

}  // namespace nupera::convert
