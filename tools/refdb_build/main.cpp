// nupera-refdb-build: writes the reference database 2008 ヌペラ北海道.MDB from
// Japan Post's postal data, the merger list and the variant-character table.
// The password is read from the settings file (never from the command line,
// where every user of the machine could read it).
//
// With --rekey it instead gives an existing database the password of
// --new-settings: an installation draws its own password that way.

#include "base/error.h"
#include "engine/normalization.h"
#include "refdb/database_password.h"
#include "refdb/secret_memory.h"
#include "refdb_build/address_table.h"
#include "refdb_build/database_rekey.h"
#include "refdb_build/database_writer.h"
#include "refdb_build/ken_all_reader.h"
#include "refdb_build/merger_records.h"
#include "refdb_build/source_files.h"
#include "refdb_build/today_records.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace {

// Option values as typed, empty where not given. parseOptions fills the fields by position, so
// their order here must match its return statement. An empty settledReport means that no report is
// written, and rekey decides which of the two jobs runs.
struct Options {
    QString kenAll, mergers, variants, settings, output, settledReport;
    QString rekey, newSettings;
};

// Stops at the first option that is absent and ends the process with status 2, which keeps usage
// errors apart from the status 1 of a failed run. It checks presence only, not the value or the
// file it names.
void requireAll(const QCommandLineParser& parser, std::initializer_list<const QCommandLineOption*> options)
{
    for (const QCommandLineOption* required : options) {
        if (!parser.isSet(*required)) {
            QTextStream(stderr) << QStringLiteral("--%1 を指定してください。\n").arg(required->names().first());
            std::exit(2);
        }
    }
}

Options parseOptions(const QCoreApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("参照データベース（2008 ヌペラ北海道.MDB）を作ります。"));
    parser.addHelpOption();
    const QCommandLineOption kenAll(QStringLiteral("ken-all"), QStringLiteral("郵便番号データ（KEN_ALL 形式）"),
                                    QStringLiteral("file"));
    const QCommandLineOption mergers(QStringLiteral("mergers"), QStringLiteral("合併一覧 (mergers.csv)"),
                                     QStringLiteral("file"));
    const QCommandLineOption variants(QStringLiteral("variants"), QStringLiteral("異体字表 (variants.csv)"),
                                      QStringLiteral("file"));
    const QCommandLineOption settings(QStringLiteral("settings"),
                                      QStringLiteral("パスワードを持つ設定ファイル (nupera.ini)"),
                                      QStringLiteral("file"));
    const QCommandLineOption output(QStringLiteral("output"), QStringLiteral("書き出すデータベース"),
                                    QStringLiteral("file"));
    const QCommandLineOption settled(QStringLiteral("settled-report"),
                                     QStringLiteral("二つの場所が同じキーになった箇所の一覧を書くファイル"),
                                     QStringLiteral("file"));
    const QCommandLineOption rekey(QStringLiteral("rekey"),
                                   QStringLiteral("作らずに、このデータベースのパスワードを --settings のものから "
                                                  "--new-settings のものに変える"),
                                   QStringLiteral("file"));
    const QCommandLineOption newSettings(QStringLiteral("new-settings"),
                                         QStringLiteral("新しいパスワードを持つ設定ファイル（--rekey と共に）"),
                                         QStringLiteral("file"));
    parser.addOptions({kenAll, mergers, variants, settings, output, settled, rekey, newSettings});
    // Handles --help and unknown options itself by ending the process, so the code below sees only
    // a command line that parsed.
    parser.process(app);
    // The two jobs need different options. With --rekey the source files and --output are not
    // required, and rekey ignores them if given.
    if (parser.isSet(rekey))
        requireAll(parser, {&settings, &newSettings});
    else
        requireAll(parser, {&kenAll, &mergers, &variants, &settings, &output});
    return {parser.value(kenAll), parser.value(mergers), parser.value(variants), parser.value(settings),
            parser.value(output), parser.value(settled), parser.value(rekey),    parser.value(newSettings)};
}

// Both passwords come from settings files, the old one from --settings and the new one from
// --new-settings. The database is changed in place, with nothing rebuilt from the sources.
int rekey(const Options& options)
{
    QByteArray oldPassword = nupera::refdb::readDatabasePassword(options.settings);
    // Each guard is declared after its password and so is destroyed before it, while the buffer
    // still exists. This also holds when an Error is thrown, as main catches it.
    const nupera::refdb::WipedAtScopeEnd oldWiped(oldPassword);
    QByteArray newPassword = nupera::refdb::readDatabasePassword(options.newSettings);
    const nupera::refdb::WipedAtScopeEnd newWiped(newPassword);
    nupera::refdb_build::rekeyReferenceDatabase(options.rekey, oldPassword, newPassword);
    QTextStream(stdout)
        << QStringLiteral("%1: パスワードを %2 のものに変えました。\n").arg(options.rekey, options.newSettings);
    return 0;
}

// The keys settled by priority, the written forms left to a shorter key
// because they name two places, and the count of keys by why they are there.
void writeSettled(const QString& path, const nupera::refdb_build::AddressTable& table, const QStringList& unreadNotes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw nupera::Error(nupera::ErrorCode::DatabaseOpenFailed, QStringLiteral("%1 を書けません。").arg(path));
    // Declared after the file, so the stream is destroyed first and flushes its buffer before the
    // file closes.
    QTextStream out(&file);
    // The section headings are written even when a section has no lines, so the report has the
    // same four parts each time.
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
    // The map runs in the order of the enumerators. A kind without a kept key has no entry and so
    // no line.
    for (const auto& [kind, count] : table.keysByKind)
        out << nupera::refdb_build::keyKindLabel(kind) << u'\t' << count << u'\n';
}

// Reads all sources and settles all keys before it touches the output, so a damaged source or a
// key collision ends the run with the old database still in place.
int build(const Options& options)
{
    using namespace nupera::refdb_build;
    QByteArray password = nupera::refdb::readDatabasePassword(options.settings);
    const nupera::refdb::WipedAtScopeEnd wiped(password);
    const nupera::VariantTable variants = readVariants(options.variants);
    const std::vector<PostalRow> rows = readKenAll(options.kenAll, nupera::kTargetPrefecture.toString());
    // A well-formed file of other prefectures parses without an error and gives no rows, so it has
    // to be caught here.
    if (rows.empty())
        throw nupera::Error(nupera::ErrorCode::DatabaseDamaged,
                            QStringLiteral("%1 に北海道の行がありません。").arg(options.kenAll));
    std::vector<PlaceRecord> records = todayRecords(rows);
    // The old municipalities are matched against today's records alone, so the result goes into
    // its own vector and is joined on afterwards.
    const std::vector<PlaceRecord> mergers = mergerRecords(readMergers(options.mergers), records);
    // Today's records stay in front. The stable sort in buildAddressTable keeps this order among
    // records of equal priority, so it can decide who gets a key.
    records.insert(records.end(), mergers.begin(), mergers.end());
    // records is moved from here and must not be used below.
    const AddressTable table = buildAddressTable(std::move(records), variants);
    writeReferenceDatabase(options.output, password, {nupera::kTargetPrefecture.toString(), variants, table.rows});
    // The report is optional and comes after the database is in place: if it cannot be written,
    // the run ends with status 1 but the new database stays.
    if (!options.settledReport.isEmpty())
        writeSettled(options.settledReport, table, unreadNotes(rows));

    // Counts the merger rows that kept their key; old names that lost it to a record of better
    // priority are not included.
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
    // These counts add up to the number of rows printed above, since each key that is not
    // ambiguous has exactly one row.
    for (const auto& [kind, count] : table.keysByKind)
        QTextStream(stdout) << QStringLiteral("  %1: %2 件\n").arg(keyKindLabel(kind)).arg(count);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Outside the try block because usage errors do not throw: parsing ends the process itself.
    const Options options = parseOptions(app);
    try {
        // Returns 0 on success from either job. An Error from any depth ends up in the handler
        // below, which prints its number and text and returns 1.
        return options.rekey.isEmpty() ? build(options) : rekey(options);
    } catch (const nupera::Error& error) {
        QTextStream(stderr) << QStringLiteral("エラーNoは %1 です。%2\n").arg(error.number()).arg(error.description());
        return 1;
    }
}
