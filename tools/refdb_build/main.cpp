// nupera-refdb-build: writes the reference database 2008 ヌペラ北海道.MDB from
// Japan Post's postal data, the merger list and the variant-character table.
// The password is read from the settings file (never from the command line,
// where every user of the machine could read it).
//
// With --rekey it instead gives an existing database the password of
// --new-settings: the package build gives the database the package's password
// that way.

#include "base/error.h"
#include "base/program_version.h"
#include "cli/command_line.h"
#include "engine/error_report.h"
#include "engine/normalization.h"
#include "refdb/database_password.h"
#include "refdb/secret_memory.h"
#include "refdb_build/address_table.h"
#include "refdb_build/business_codes.h"
#include "refdb_build/database_rekey.h"
#include "refdb_build/database_writer.h"
#include "refdb_build/ken_all_reader.h"
#include "refdb_build/merger_records.h"
#include "refdb_build/source_files.h"
#include "refdb_build/today_records.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <variant>
#include <vector>

namespace {

// An option that was not given stays an empty string, and emptiness is the only test made later,
// so an option given an empty value counts as absent. A non-empty rekey selects the re-keying
// mode.
struct Options {
    QString kenAll, businessCodes, mergers, variants, settings, output, settledReport;
    QString rekey, newSettings;
};

using nupera::cli::OptionDefinition;
using nupera::cli::UsageError;

// The options, as the usage text lists them and the parser reads them.
const std::vector<OptionDefinition>& optionDefinitions()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // Each name here also needs an entry in parseCommand's fields table; without one its value
    // would be dropped in silence.
    static const std::vector<OptionDefinition> kOptions = {
        {QStringLiteral("ken-all"), QStringLiteral("ファイル"), QStringLiteral("郵便番号データ（KEN_ALL 形式）")},
        {QStringLiteral("business-codes"), QStringLiteral("ファイル"),
         QStringLiteral("事業所の個別番号のデータ（JIGYOSYO 形式、省略すると入れません）")},
        {QStringLiteral("mergers"), QStringLiteral("ファイル"), QStringLiteral("合併一覧 (mergers.csv)")},
        {QStringLiteral("variants"), QStringLiteral("ファイル"), QStringLiteral("異体字表 (variants.csv)")},
        {QStringLiteral("settings"), QStringLiteral("ファイル"),
         QStringLiteral("パスワードを持つ設定ファイル (nupera.ini)")},
        {QStringLiteral("output"), QStringLiteral("ファイル"), QStringLiteral("書き出すデータベース")},
        {QStringLiteral("settled-report"), QStringLiteral("ファイル"),
         QStringLiteral("二つの場所が同じキーになった箇所の一覧を書くファイル")},
        {QStringLiteral("rekey"), QStringLiteral("ファイル"),
         QStringLiteral(
             "作らずに、このデータベースのパスワードを --settings のものから --new-settings のものに変える")},
        {QStringLiteral("new-settings"), QStringLiteral("ファイル"),
         QStringLiteral("新しいパスワードを持つ設定ファイル（--rekey と共に）")},
    };
    return kOptions;
}

// The option list comes from the same definitions as the parser's, but the two synopsis lines are
// written by hand and have to be kept in step with them and with the requireAll calls.
QString usageText()
{
    return QStringLiteral("使い方: nupera-refdb-build --ken-all ファイル --mergers ファイル --variants ファイル "
                          "--settings ファイル --output ファイル [--business-codes ファイル] "
                          "[--settled-report ファイル]\n"
                          "        nupera-refdb-build --rekey ファイル --settings ファイル --new-settings ファイル\n\n"
                          "参照データベース（2008 ヌペラ北海道.MDB）を作ります。\n\n") +
           nupera::cli::optionListText(optionDefinitions(), 2, 26);
}

// Throws for the first empty value in the order listed, so a user who left out several options is
// told of one at a time. The pointers refer to members of the caller's Options.
void requireAll(const Options& options, std::initializer_list<std::pair<const QString*, const char*>> required)
{
    for (const auto& [value, name] : required) {
        if (value->isEmpty())
            throw UsageError(QStringLiteral("--%1 を指定して下さい。").arg(QLatin1String(name)));
    }
}

// Empty tags: which alternative the Command holds is all that main needs to know. Options comes
// first in the variant, so a default-constructed Command holds an empty Options.
struct HelpRequested {};
struct VersionRequested {};
using Command = std::variant<Options, HelpRequested, VersionRequested>;

// Help and version return before any other check here, so --help works without the required
// options.
Command parseCommand(const QStringList& arguments)
{
    const nupera::cli::ParsedArguments parsed = nupera::cli::parseArguments(arguments, optionDefinitions());
    if (parsed.helpRequested)
        return HelpRequested{};
    if (parsed.versionRequested)
        return VersionRequested{};
    if (!parsed.positional.isEmpty())
        throw UsageError(QStringLiteral("余分な引数があります: %1").arg(parsed.positional.front()));
    Options options;
    // Pairs each option name with the member that takes its value. The pointers lead into the
    // local options, so the table is of use only until the return.
    const std::pair<const char*, QString*> fields[] = {
        {"ken-all", &options.kenAll},
        {"business-codes", &options.businessCodes},
        {"mergers", &options.mergers},
        {"variants", &options.variants},
        {"settings", &options.settings},
        {"output", &options.output},
        {"settled-report", &options.settledReport},
        {"rekey", &options.rekey},
        {"new-settings", &options.newSettings},
    };
    for (const auto& [name, value] : parsed.options) {
        for (const auto& [field, target] : fields) {
            if (name == QLatin1String(field))
                *target = value;
        }
    }
    // Re-keying needs only the two settings files besides the database itself; build options given
    // along with it are ignored. For a build, business-codes and settled-report are missing from
    // the list because they are optional.
    if (!options.rekey.isEmpty())
        requireAll(options, {{&options.settings, "settings"}, {&options.newSettings, "new-settings"}});
    else
        requireAll(options, {{&options.kenAll, "ken-all"},
                             {&options.mergers, "mergers"},
                             {&options.variants, "variants"},
                             {&options.settings, "settings"},
                             {&options.output, "output"}});
    return options;
}

// Messages are built with CR LF; a terminal wants LF.
void print(std::FILE* stream, QString text)
{
    // text is taken by value, so the replacement does not touch the caller's string. A line feed
    // is added only where the text does not already end in one.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QByteArray utf8 = (text.endsWith(u'\n') ? text : text + u'\n').toUtf8();
    std::fwrite(utf8.constData(), 1, std::size_t(utf8.size()), stream);
}

// Changes the password of an existing database and reads none of the build's source files.
int rekey(const Options& options)
{
    QByteArray oldPassword = nupera::refdb::readDatabasePassword(options.settings);
    // Each guard directly follows the read it covers, so the old password is already guarded if
    // reading the new one throws. Locals are destroyed in reverse order, so a guard always goes
    // before the array it refers to.
    const nupera::refdb::WipedAtScopeEnd oldWiped(oldPassword);
    QByteArray newPassword = nupera::refdb::readDatabasePassword(options.newSettings);
    const nupera::refdb::WipedAtScopeEnd newWiped(newPassword);
    nupera::refdb_build::rekeyReferenceDatabase(options.rekey, oldPassword, newPassword);
    // Both names go into one arg call, so a "%2" inside the first path is not taken for the second
    // placeholder.
    QTextStream(stdout)
        << QStringLiteral("%1: パスワードを %2 のものに変えました。\n").arg(options.rekey, options.newSettings);
    return 0;
}

// The keys settled by priority, the written forms left to a shorter key
// because they name two places, and the count of keys by why they are there.
void writeSettled(const QString& path, const nupera::refdb_build::AddressTable& table, const QStringList& unreadNotes)
{
    // Truncate discards an earlier report at the same path. The stream is declared after the file
    // and so is destroyed first, writing out its buffer while the file is still open.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw nupera::Error(nupera::ErrorCode::DatabaseOpenFailed, QStringLiteral("%1 を書けません。").arg(path));
    QTextStream out(&file);
    out << QStringLiteral("# 優先順で決めたキー\n");
    for (const QString& line : table.settled)
        out << line << u'\n';
    out << QStringLiteral("# 二つの場所を指すため入れなかった書き方（短いキーが決める）\n");
    for (const QString& line : table.ambiguous)
        out << line << u'\n';
    out << QStringLiteral("# 部分を決められない注記（町域の行だけがキーになる）\n");
    for (const QString& line : unreadNotes)
        out << line << u'\n';
    out << QStringLiteral("# 種類ごとのキーの数\n");
    for (const auto& [kind, count] : table.keysByKind)
        out << nupera::refdb_build::keyKindLabel(kind) << u'\t' << count << u'\n';
}

// Counts codes, not businesses, since several may share one: three businesses with two codes
// between them give 2.
qsizetype distinctCodes(const std::vector<nupera::refdb_build::BusinessCode>& businesses)
{
    QSet<QString> codes;
    for (const nupera::refdb_build::BusinessCode& business : businesses)
        codes.insert(business.postalCode);
    return codes.size();
}

// Reads the sources, builds the address table, resolves the business codes against it and writes
// the database. The reports come last.
int build(const Options& options)
{
    using namespace nupera::refdb_build;
    QByteArray password = nupera::refdb::readDatabasePassword(options.settings);
    const nupera::refdb::WipedAtScopeEnd wiped(password);
    const nupera::VariantTable variants = readVariants(options.variants);
    // Only rows of the target prefecture come back, so a well-formed file that has none of them is
    // refused here and no empty database is written.
    const std::vector<PostalRow> rows = readKenAll(options.kenAll, nupera::kTargetPrefecture.toString());
    if (rows.empty())
        throw nupera::Error(nupera::ErrorCode::DatabaseDamaged,
                            QStringLiteral("%1 に北海道の行がありません。").arg(options.kenAll));
    std::vector<PlaceRecord> records = todayRecords(rows);
    // The merger records are derived from today's records, so they are made before the two lists
    // are joined. The insert then puts them behind today's.
    const std::vector<PlaceRecord> mergers = mergerRecords(readMergers(options.mergers), records);
    records.insert(records.end(), mergers.begin(), mergers.end());
    // records is moved from and must not be used after this line.
    const AddressTable table = buildAddressTable(std::move(records), variants);
    // Stays empty without --business-codes: the database then gets no business rows, and the last
    // line of the summary counts 0.
    std::vector<BusinessCode> businesses;
    if (!options.businessCodes.isEmpty()) {
        businesses = readBusinessCodes(options.businessCodes, nupera::kTargetPrefecture.toString());
        // Needs the finished address rows, because each business's town code is looked up among
        // their keys.
        resolveTownCodes(businesses, table.rows, variants);
    }
    writeReferenceDatabase(options.output, password,
                           {nupera::kTargetPrefecture.toString(), variants, table.rows, rows, businesses});
    // Written after the database is in place, so a report that cannot be written ends the run with
    // exit code 1 although the new database is already there.
    if (!options.settledReport.isEmpty())
        writeSettled(options.settledReport, table, unreadNotes(rows));

    // Only the rows flagged 1 are counted as coming from mergers; this number is the fifth value
    // of the summary.
    const auto merged =
        std::count_if(table.rows.begin(), table.rows.end(), [](const AddressRow& row) { return row.mergerFlag == 1; });
    QTextStream(stdout) << QStringLiteral("%1: 郵便番号データ %2 行、異体 %3 組、大合併 %4 件（うち合併 %5 件、"
                                          "同じキーを優先順で決めた箇所 %6）\n")
                               .arg(options.output)
                               .arg(rows.size())
                               .arg(variants.size())
                               .arg(table.rows.size())
                               .arg(merged)
                               .arg(table.settled.size());
    for (const auto& [kind, count] : table.keysByKind)
        QTextStream(stdout) << QStringLiteral("  %1: %2 件\n").arg(keyKindLabel(kind)).arg(count);
    QTextStream(stdout) << QStringLiteral("  事業所の個別番号: %1 件（%2 事業所）\n")
                               .arg(distinctCodes(businesses))
                               .arg(businesses.size());
    return 0;
}

}  // namespace

// Exit codes: 0 for success, help and version, 1 for a failed build or re-key, 2 for a command
// line that cannot be used.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    // The first argument is the program's own name, which would otherwise be parsed as a
    // positional argument and rejected.
    arguments.removeFirst();
    Command command;
    // Parsing has a try of its own, so that a usage error is answered with the usage text, while
    // an error of the work itself gives only its report.
    try {
        command = parseCommand(arguments);
    } catch (const UsageError& error) {
        print(stderr, nupera::cli::usageErrorText(error, usageText()));
        return 2;
    }
    if (std::holds_alternative<HelpRequested>(command)) {
        print(stdout, usageText());
        return 0;
    }
    if (std::holds_alternative<VersionRequested>(command)) {
        print(stdout, nupera::versionText(QStringLiteral("nupera-refdb-build")));
        return 0;
    }
    const Options& options = std::get<Options>(command);
    try {
        // Because the error is caught here, the stack is unwound first: the password guards and
        // the temporary file's object in the functions below have been destroyed before the report
        // is printed.
        return options.rekey.isEmpty() ? build(options) : rekey(options);
    } catch (const nupera::Error& error) {
        print(stderr, nupera::errorReport(error));
        return 1;
    }
}
