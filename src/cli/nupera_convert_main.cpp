// nupera-convert: corrects the 北海道 addresses of one column of an .xls
// workbook from the command line, as the desktop program's run does.

#include "cli/nupera_convert_options.h"
#include "cli/nupera_convert_progress.h"
#include "cli/nupera_convert_session.h"
#include "engine/column_checks.h"
#include "engine/conversion_run.h"
#include "engine/error_report.h"
#include "engine/prepared_addresses.h"
#include "engine/row_conversion.h"
#include "engine/xls_run_workbook.h"
#include "refdb/database_password.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>

namespace nupera::convert {
namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kWrongUsage = 2;

void print(std::FILE* stream, const QString& text)
{
    const QByteArray utf8 = terminalText(text).toUtf8();
    std::fwrite(utf8.constData(), 1, std::size_t(utf8.size()), stream);
    if (!text.endsWith(QChar(u'\n')))
        std::fputc('\n', stream);
    std::fflush(stream);
}

// The workbook is on disk, flushed and renamed into place, and the report
// is out: freeing the workbook's many small pieces one by one would only
// delay the end, which takes all the memory back at once.
[[noreturn]] void endWithoutFreeing(int code)
{
    std::fflush(nullptr);
    std::_Exit(code);
}

int fail(const Error& error)
{
    print(stderr, errorReport(error));
    return kFailure;
}

// The open workbook, handed to the run instead of opening the file again.
WorkbookOpener openedWorkbook(std::unique_ptr<xls::Workbook>& workbook, const QString& saveAsPath)
{
    return [&workbook, saveAsPath](const QString&) -> std::unique_ptr<RunWorkbook> {
        return std::make_unique<XlsRunWorkbook>(std::move(workbook), saveAsPath);
    };
}

// While the database is still being unlocked: the sheet's cells parsed and
// room made for what the run writes into every row (the converted address,
// the postal code). A failure is handed back to be reported where reading the
// sheet would have reported it.
std::exception_ptr prepareSheet(xls::Workbook& workbook, const ConvertOptions& options)
{
    try {
        // A row's own address cell is there already when the address is overwritten.
        const int texts = options.postalColumn ? 2 : 1;
        const int newCells = texts - (options.outputColumn ? 0 : 1);
        workbook.worksheet(options.sheet).reserveForWrites(texts, newCells);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Also while waiting: the address cells read and normalised as far as they can
// be without the database. Only a saving of time: should anything go wrong,
// the run reads the cells itself and reports what it finds.
PreparedAddresses prepareAddresses(xls::Workbook& workbook, const ConvertOptions& options)
{
    try {
        xls::Worksheet& sheet = workbook.worksheet(options.sheet);
        const XlsSheet cells(sheet);
        const int column = rowColumnsOf(conversionSettingsOf(options)).address;
        return PreparedAddresses::read(cells, column, sheet.lastRow());
    } catch (...) {
        return PreparedAddresses();
    }
}

int convert(const ConvertOptions& options)
{
    if (const std::optional<Conflict> conflict = conflictOf(options)) {
        print(stderr, conflict->message);
        return kWrongUsage;
    }
    const QString databasePath = databasePathOf(options);
    if (const std::optional<QString> message = databaseFileMissingMessage(databasePath)) {
        print(stderr, *message);
        return kFailure;
    }
    const QByteArray password = refdb::readDatabasePassword(settingsPathOf(options));
    // Unlocking and loading the database and reading the workbook take about
    // as long as each other: do both at once, then report failures in the
    // order the steps come in.
    std::future<CheckedReference> checking =
        std::async(std::launch::async, [&] { return checkAndLoadReference(databasePath, password); });
    std::unique_ptr<xls::Workbook> workbook;
    std::exception_ptr workbookFailure;
    std::exception_ptr sheetFailure;
    PreparedAddresses preparedAddresses;
    try {
        workbook = xls::Workbook::open(options.workbook);
        sheetFailure = prepareSheet(*workbook, options);
        if (!sheetFailure)
            preparedAddresses = prepareAddresses(*workbook, options);
    } catch (...) {
        workbookFailure = std::current_exception();
    }
    CheckedReference checked = checking.get();
    if (checked.refusal) {
        print(stderr, *checked.refusal);
        return kFailure;
    }
    if (workbookFailure)
        std::rethrow_exception(workbookFailure);
    if (sheetFailure)
        std::rethrow_exception(sheetFailure);
    const xls::Worksheet& sheet = workbook->worksheet(options.sheet);
    const int sheetRows = sheet.lastRow();
    const int sheetColumns = sheet.lastColumn();
    const 変換設定 settings = conversionSettingsOf(options);
    if (const ColumnCheckResult check = 対象住所列チェック(settings.addressColumn, sheetColumns); check.failure) {
        print(stderr, check.failure->message);
        return kWrongUsage;
    }

    NullPreviewSink preview(sheetColumns + 1);
    ProgressBar progress;
    RunEnvironment environment;
    environment.databasePath = databasePath;
    environment.databasePassword = password;
    environment.loadReference = [&checked] {
        if (checked.loadFailure)
            std::rethrow_exception(checked.loadFailure);
        return std::move(*checked.data);
    };
    environment.openWorkbook = openedWorkbook(workbook, options.output);
    environment.preparedAddresses = &preparedAddresses;
    environment.preview = &preview;
    environment.hooks.afterRow = [&progress](int row, int lastRow) { progress.update(row, lastRow); };
    environment.hooks.beforeSave = [&progress] { progress.finish(); };
    const RunOutcome outcome = ヌペラ処理(settings, sheetRows + 1, environment);

    const QString savedPath = options.output.isEmpty() ? options.workbook : options.output;
    print(stdout, options.report == ReportFormat::Json ? jsonReport(outcome.statistics, savedPath) : outcome.report);
    endWithoutFreeing(kSuccess);
}

int run(const QStringList& arguments)
{
    const ParseResult parsed = parseConvertArguments(arguments);
    if (std::holds_alternative<HelpRequested>(parsed)) {
        print(stdout, usageText());
        return kSuccess;
    }
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        print(stderr, usage->message);
        return kWrongUsage;
    }
    try {
        return convert(std::get<ConvertOptions>(parsed));
    } catch (const Error& error) {
        return fail(error);
    } catch (const std::exception& error) {
        return fail(
            Error(ErrorCode::RunFailedUnexpectedly, QStringLiteral("予期しない理由で変換を続けられませんでした（%1）。")
                                                        .arg(QString::fromLocal8Bit(error.what()))));
    }
}

}  // namespace
}  // namespace nupera::convert

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return nupera::convert::run(arguments);
}
