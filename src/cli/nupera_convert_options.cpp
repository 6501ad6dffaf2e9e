/*
 * Turns the arguments into a ConvertOptions and writes the usage text, both from one table of
 * options. The parser is given the table's definitions; each option it hands back is looked up by
 * name, and its apply function stores the value, converting it where needed. Rules that span
 * several options, and the check of the workbook argument, run once all options are applied. The
 * workbook is not opened here, so limits that depend on its format are left to later steps.
 */
#include "cli/nupera_convert_options.h"

#include "cli/column_argument.h"
#include "cli/command_line.h"

#include <algorithm>
#include <vector>

namespace nupera::convert {
namespace {

using cli::UsageError;

// Takes the option's name without dashes, which are added only for the message. The limit is 16384
// whatever the workbook, because its format is not known yet: column 300 passes here even for an
// .xls.
int columnOf(const QString& option, const QString& value)
{
    const std::optional<int> column = cli::parseColumnArgument(value, kLastRunColumn);
    if (!column)
        throw UsageError(
            cli::columnArgumentProblem(QStringLiteral("--") + option + QStringLiteral(" の列"), value, kLastRunColumn));
    return *column;
}

// The last row of the larger format (.xlsx); an .xls sheet simply ends sooner.
constexpr int kLastFirstRow = 1048576;

int firstRowOf(const QString& value)
{
    bool isNumber = false;
    const int row = value.toInt(&isNumber);
    // toInt alone would also take a sign or surrounding spaces: "+5" converts but fails this test.
    // An empty value passes it, having no character to fail, and is caught by isNumber instead.
    // "007" is accepted as 7, while 0 and 1048577 fall outside the range.
    const bool digitsOnly = std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!isNumber || !digitsOnly || row < 1 || row > kLastFirstRow)
        throw UsageError(
            QStringLiteral("--first-row には 1 から %1 までの行番号を指定して下さい（「%2」は使えません）。")
                .arg(kLastFirstRow)
                .arg(value));
    return row;
}

ReportFormat reportFormatOf(const QString& value)
{
    if (value == QLatin1String("text"))
        return ReportFormat::Text;
    if (value == QLatin1String("json"))
        return ReportFormat::Json;
    throw UsageError(QStringLiteral("--report には text か json を指定して下さい。"));
}

// An option of the command line: what the usage text says of it, and what it
// sets. A new option is one more entry here.
struct ConvertOption {
    cli::OptionDefinition definition;
    // Only puts the option into the synopsis line. Whether it was given is tested in
    // checkRequired, so another required option needs a test there too.
    bool required = false;
    // A plain function pointer, so the lambdas in the table capture nothing and each column option
    // repeats its own name for the error message.
    void (*apply)(ConvertOptions& options, const QString& value) = nullptr;
};

const std::vector<ConvertOption>& convertOptions()
{
    // Built on the first call and kept until the program ends, which lets optionNamed return
    // references into it. The order of the entries is the order of the usage text.
    static const std::vector<ConvertOption> kOptions = {
        {{QStringLiteral("sheet"), QStringLiteral("シート名"), QStringLiteral("住所のあるワークシートの名前")},
         true,
         [](ConvertOptions& o, const QString& v) { o.sheet = v; }},
        {{QStringLiteral("address-column"), QStringLiteral("列"),
          QStringLiteral("住所の列 (1 … 16384 の番号、または A … XFD の英字。.xls のブックでは IU (255) まで)")},
         true,
         [](ConvertOptions& o, const QString& v) { o.addressColumn = columnOf(QStringLiteral("address-column"), v); }},
        {{QStringLiteral("output-column"), QStringLiteral("列"),
          QStringLiteral("変換後の住所を書き込む列 (省略すると住所のセルに上書きします)")},
         false,
         [](ConvertOptions& o, const QString& v) { o.outputColumn = columnOf(QStringLiteral("output-column"), v); }},
        {{QStringLiteral("postal-column"), QStringLiteral("列"),
          QStringLiteral("郵便番号を書き込む列 (省略すると書き込みません)")},
         false,
         [](ConvertOptions& o, const QString& v) { o.postalColumn = columnOf(QStringLiteral("postal-column"), v); }},
        {{QStringLiteral("check-postal-column"), QStringLiteral("列"),
          QStringLiteral("この列に既にある郵便番号を住所と照合し、確認用の一覧と結果に照合の種類を示します "
                         "(ブックは照合のために変わりません)")},
         false,
         [](ConvertOptions& o, const QString& v) {
             o.checkPostalColumn = columnOf(QStringLiteral("check-postal-column"), v);
         }},
        {{QStringLiteral("keep-business-codes"), QString(),
          QStringLiteral(
              "--postal-column の列に既にある番号が住所の事業所の個別番号なら、町域の番号で上書きせずに残します")},
         false,
         [](ConvertOptions& o, const QString&) { o.keepBusinessCodes = true; }},
        {{QStringLiteral("first-row"), QStringLiteral("行"),
          QStringLiteral("この行から変換します。上の行 (見出しなど) は読まず、書かず、数えません (既定: 1)")},
         false,
         [](ConvertOptions& o, const QString& v) { o.firstRow = firstRowOf(v); }},
        {{QStringLiteral("no-hyphen"), QString(), QStringLiteral("郵便番号をハイフォン無しで書き込みます")},
         false,
         [](ConvertOptions& o, const QString&) { o.withHyphen = false; }},
        {{QStringLiteral("no-prefecture"), QString(), QStringLiteral("住所に都道府県名を付けません")},
         false,
         [](ConvertOptions& o, const QString&) { o.withPrefecture = false; }},
        {{QStringLiteral("output"), QStringLiteral("ファイル"),
          QStringLiteral("変換したブックをこのファイルに保存し、元のブックは変更しません")},
         false,
         [](ConvertOptions& o, const QString& v) { o.output = v; }},
        {{QStringLiteral("database"), QStringLiteral("ファイル"),
          QStringLiteral(
              "参照データベース (既定: プログラムのフォルダ、無ければ作業フォルダの 2008 ヌペラ北海道.MDB)")},
         false,
         [](ConvertOptions& o, const QString& v) { o.database = v; }},
        {{QStringLiteral("settings"), QStringLiteral("ファイル"),
          QStringLiteral("設定ファイル (既定: プログラムと同じフォルダの nupera.ini)")},
         false,
         [](ConvertOptions& o, const QString& v) { o.settings = v; }},
        {{QStringLiteral("report"), QStringLiteral("text|json"), QStringLiteral("結果の表示形式 (既定: text)")},
         false,
         [](ConvertOptions& o, const QString& v) { o.report = reportFormatOf(v); }},
        {{QStringLiteral("review"), QStringLiteral("ファイル.csv"),
          QStringLiteral("行ごとの結果と一致した範囲 (町域、市区町村のみ、なし) の一覧を CSV で書きます")},
         false,
         [](ConvertOptions& o, const QString& v) { o.review = v; }},
    };
    return kOptions;
}

// A miss means that the table and the definitions given to the parser disagree, not that the user
// mistyped. It is therefore no UsageError, and the program reports an unexpected failure instead
// of showing the usage text.
const ConvertOption& optionNamed(const QString& name)
{
    for (const ConvertOption& option : convertOptions()) {
        if (option.definition.name == name)
            return option;
    }
    // The parser hands back only the names it was given.
    throw std::logic_error("unknown option name");
}

void checkPositional(const QStringList& positional)
{
    // An empty argument, such as a quoted shell variable that is not set, counts as no workbook.
    if (positional.isEmpty() || positional.first().isEmpty())
        throw UsageError(QStringLiteral("ブックを指定して下さい。"));
    if (positional.size() > 1)
        throw UsageError(QStringLiteral("ブックは一つだけ指定して下さい。"));
}

// Must run after all options are applied: they may come in any order, so --keep-business-codes can
// precede the --postal-column it depends on. Missing values are recognised by the defaults, an
// empty sheet name and column 0.
void checkRequired(const ConvertOptions& options)
{
    if (options.sheet.isEmpty())
        throw UsageError(QStringLiteral("--sheet でシート名を指定して下さい。"));
    if (options.addressColumn == 0)
        throw UsageError(QStringLiteral("--address-column で住所の列を指定して下さい。"));
    if (options.keepBusinessCodes && !options.postalColumn)
        throw UsageError(QStringLiteral("--keep-business-codes は --postal-column と共に指定して下さい。"));
}

}  // namespace

std::vector<cli::OptionDefinition> convertOptionDefinitions()
{
    std::vector<cli::OptionDefinition> definitions;
    for (const ConvertOption& option : convertOptions())
        definitions.push_back(option.definition);
    return definitions;
}

QString usageText()
{
    QString synopsis = QStringLiteral("使い方: nupera-convert ブック");
    for (const ConvertOption& option : convertOptions()) {
        if (option.required)
            synopsis += u' ' + cli::optionSynopsis(option.definition);
    }
    // The workbook's line is spaced by hand, so a change of the indent 2 or the width 22 has to be
    // matched in its spaces.
    return synopsis +
           QStringLiteral(" [オプション]\n\n"
                          "  ブック                 変換する Excel のブック (.xls、.xlsx、.xlsm)\n") +
           cli::optionListText(convertOptionDefinitions(), 2, 22);
}

ConvertCommand parseConvertArguments(const QStringList& arguments)
{
    const cli::ParsedArguments parsed = cli::parseArguments(arguments, convertOptionDefinitions());
    // Answered before the workbook and the required options are looked for, so --help works alone.
    // If both are given, help wins over the version.
    if (parsed.helpRequested)
        return HelpRequested{};
    if (parsed.versionRequested)
        return VersionRequested{};
    ConvertOptions options;
    for (const auto& [name, value] : parsed.options)
        optionNamed(name).apply(options, value);
    checkPositional(parsed.positional);
    options.workbook = parsed.positional.first();
    checkRequired(options);
    return options;
}

}  // namespace nupera::convert
