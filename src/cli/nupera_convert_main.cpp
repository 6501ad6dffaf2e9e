// nupera-convert: corrects the 北海道 addresses of one column of an .xls, .xlsx or .xlsm
// workbook from the command line, as the desktop program's run does.

#include "base/memory_exhausted.h"
#include "base/program_version.h"
#include "base/save_target.h"
#include "base/trusted_links.h"
#include "cli/nupera_convert_options.h"
#include "cli/nupera_convert_progress.h"
#include "cli/nupera_convert_session.h"
#include "cli/review_list.h"
#include "cli/usage_error.h"
#include "engine/column_checks.h"
#include "engine/conversion_run.h"
#include "engine/error_report.h"
#include "engine/run_opening.h"
#include "refdb/database_password.h"
#include "refdb/secret_memory.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace nupera::convert {
namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kWrongUsage = 2;
// The workbook is saved, but the review list asked for could not be put in place.
constexpr int kSavedWithoutReview = 3;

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

// A refusal before the run starts: what the user reads, and the exit status.
struct Refusal {
    QString message;
    int status = kFailure;
};

void checkConflicts(const ConvertOptions& options)
{
    if (const std::optional<Conflict> conflict = conflictOf(options))
        throw Refusal{conflict->message, kWrongUsage};
    if (const std::optional<QString> refusal = postalCheckRefusal(options))
        throw Refusal{*refusal, kWrongUsage};
}

bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo first(a), second(b);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return first.absoluteFilePath() == second.absoluteFilePath();
}

// The list would replace the file it names once the run is done.
void checkReviewPath(const ConvertOptions& options, const QString& databasePath)
{
    if (options.review.isEmpty())
        return;
    checkLinksTrusted(options.review);
    // Opened for writing, a FIFO would wait for a reader before the run began.
    if (const QFileInfo review(options.review); review.exists() && !review.isFile())
        throw Refusal{QStringLiteral("確認用の一覧 (--review) の %1 はファイルではありません。"
                                     "新しいファイルか、普通のファイルの名前を指定して下さい。")
                          .arg(options.review),
                      kWrongUsage};
    for (const QString& other : {options.workbook, options.output, databasePath, settingsPathOf(options)}) {
        if (!other.isEmpty() && sameFile(options.review, other))
            throw Refusal{
                QStringLiteral("確認用の一覧 (--review) には、ブックやデータベースとは別のファイルを指定して下さい。"),
                kWrongUsage};
    }
}

void checkDatabaseFile(const ConvertOptions& options)
{
    if (std::optional<Error> missing = databaseFileMissing(databasePlacesOf(options)))
        throw *missing;
}

// The columns read, held against the sheet's own.
void checkReadColumns(const ConvertOptions& options, const 変換設定& settings, const book::Worksheet& sheet,
                      book::Format format)
{
    // An .xls sheet may have a 256th column, IV, which the desktop program
    // cannot choose either.
    const int lastColumn =
        format == book::Format::Xls ? std::min(sheet.lastColumn(), kLastXlsRunColumn) : sheet.lastColumn();
    if (const ColumnCheckResult check = 対象住所列チェック(settings.addressColumn, lastColumn); check.failure)
        throw Refusal{check.failure->message, kWrongUsage};
    if (const std::optional<QString> refusal = checkColumnOutsideSheet(options, lastColumn))
        throw Refusal{*refusal, kWrongUsage};
}

// The run's environment: the address cells read ahead, no preview, the
// progress bar on the terminal.
RunEnvironment environmentOf(RunOpening& opening, const ConvertOptions& options, NullPreviewSink& preview,
                             ProgressBar& progress)
{
    RunEnvironment environment;
    environment.preparedAddresses = &opening.preparedAddresses();
    environment.preview = &preview;
    environment.firstRow = options.firstRow;
    environment.hooks.afterRow = [&progress](int row, int lastRow) { progress.update(row, lastRow); };
    environment.hooks.beforeSave = [&progress] { progress.finish(); };
    return environment;
}

void printReport(const RunOutcome& outcome, const ConvertOptions& options, const QString& databasePath)
{
    const QString savedPath = options.output.isEmpty() ? options.workbook : options.output;
    const QString database = QFileInfo(databasePath).absoluteFilePath();
    print(stdout, options.report == ReportFormat::Json
                      ? jsonReport(outcome.statistics, savedPath, database, outcome.postalCheck)
                      : textReport(outcome.report, database, outcome.postalCheck));
}

// Ends the process when the run succeeded; throws when it did not.
[[noreturn]] void convert(const ConvertOptions& options)
{
    checkConflicts(options);
    // A read-only workbook, or one open in another program, is refused before any work.
    checkSaveTarget(options.output.isEmpty() ? options.workbook : options.output);
    const QString databasePath = databasePathOf(options);
    checkDatabaseFile(options);
    checkReviewPath(options, databasePath);
    QByteArray password = refdb::readDatabasePassword(settingsPathOf(options));
    const 変換設定 settings = conversionSettingsOf(options);
    RunOpening opening(
        [&] {
            const refdb::WipedAtScopeEnd wiped(password);  // the database is keyed
            return openCheckedDatabase(databasePath, password);
        },
        settings, options.firstRow);
    // The start check first, then the workbook and its sheet as the desktop's
    // preview reads them; the tables when the run starts.
    opening.checkDatabase();
    const book::Format format = opening.workbook().format();
    if (std::optional<QString> refusal = outputNameRefusal(options, format))
        throw Refusal{*refusal, kWrongUsage};
    const book::Worksheet& sheet = opening.workbook().worksheet(options.sheet);
    const int sheetRows = sheet.lastRow();
    if (format == book::Format::Xls) {
        if (std::optional<QString> refusal = xlsColumnRefusal(options))
            throw Refusal{*refusal, kWrongUsage};
    }
    checkReadColumns(options, settings, sheet, format);

    std::optional<ReviewList> review;
    if (!options.review.isEmpty()) {
        review.emplace(options.review);
        if (!review->openProblem().isEmpty())
            throw Refusal{review->openProblem()};
    }

    NullPreviewSink preview(sheet.lastColumn() + 1);
    ProgressBar progress;
    RunEnvironment environment = environmentOf(opening, options, preview, progress);
    environment.saveAsPath = options.output;
    if (const std::optional<int> checked = checkColumnOf(options))
        environment.postalCheck = RunEnvironment::PostalCheck{*checked, options.keepBusinessCodes};
    if (review) {
        environment.review = &*review;
        // The list is on disk before the workbook is saved: a list that
        // cannot be written stops the run with the workbook as it was.
        environment.hooks.beforeSave = [&progress, &review] {
            progress.finish();
            if (const QString problem = review->finishWriting(); !problem.isEmpty())
                throw Refusal{problem};
        };
    }
    ReferenceData reference = opening.takeReference();
    const RunOutcome outcome =
        runConversion(settings, sheetRows + 1, std::move(reference), opening.takeWorkbook(), environment);
    const QString reviewProblem = review ? review->putInPlace() : QString();
    printReport(outcome, options, databasePath);
    if (!reviewProblem.isEmpty()) {
        print(stderr, reviewProblem);
        endWithoutFreeing(kSavedWithoutReview);
    }
    endWithoutFreeing(kSuccess);
}

int run(const QStringList& arguments)
{
    try {
        const ConvertCommand command = parseConvertArguments(arguments);
        if (std::holds_alternative<HelpRequested>(command)) {
            print(stdout, usageText());
            return kSuccess;
        }
        if (std::holds_alternative<VersionRequested>(command)) {
            print(stdout, versionText(QStringLiteral("nupera-convert")));
            return kSuccess;
        }
        convert(std::get<ConvertOptions>(command));
    } catch (const cli::UsageError& usage) {
        print(stderr, cli::usageErrorText(usage, usageText()));
        return kWrongUsage;
    } catch (const Refusal& refusal) {
        print(stderr, refusal.message);
        return refusal.status;
    } catch (const Error& error) {
        return fail(error);
    } catch (const std::bad_alloc&) {
        return fail(memoryExhausted());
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
