#include "engine/conversion_run.h"

#include "base/error.h"
#include "engine/closing_report.h"
#include "engine/column_letters.h"
#include "engine/column_text.h"
#include "engine/released_meanwhile.h"
#include "engine/row_conversion.h"
#include "engine/variant_map.h"
#include "refdb/reference_database.h"

#include <algorithm>
#include <malloc.h>
#include <optional>

namespace nupera {
namespace {

constexpr int kProgressInterval = 50;
constexpr int kBlankRunWithoutProgress = 10;
constexpr int kTwipsPerByte = 110;
constexpr int kPostalColumnTwips = 900;
constexpr int kWidthLimit = 32767;

// The allocator's free pages, of every thread's arena, back to the system.
void giveFreedPagesBack() { ::malloc_trim(0); }

// The grid needs a column for every output column: the column number + 1.
int widenedColumnCount(int columns, const QString& columnText)
{
    if (columnText.isEmpty())
        return columns;
    const std::optional<double> value = numericValue(columnText);
    if (!value)
        throw Error(ErrorCode::ColumnInvalid, QStringLiteral("列の設定「%1」は数字ではありません。").arg(columnText));
    return std::max(columns, roundToColumnNumber(*value) + 1);
}

void finishGrid(PreviewSink& preview, const RowConverter& rows, const 変換設定& settings, int columnsBefore,
                int columnsAfter)
{
    if (rows.widestText() > 0)
        preview.setColumnWidth(rows.columns().target, std::min(rows.widestText() * kTwipsPerByte, kWidthLimit));
    if (settings.writePostalCode)
        preview.setColumnWidth(rows.columns().postal, kPostalColumnTwips);
    if (columnsBefore < columnsAfter) {
        for (int column = 1; column < columnsAfter; ++column)
            preview.setColumnHeading(column, columnHeading(column));
    }
    preview.finishGrid();
}

template <typename Hook, typename... Args>
void call(const Hook& hook, Args&&... args)
{
    if (hook)
        hook(std::forward<Args>(args)...);
}

// Rows firstRow … lastRow, with the progress text and the event hook between rows.
void convertRows(RowConverter& rows, int firstRow, int lastRow, const RunHooks& hooks)
{
    int blankRun = 0;
    if (firstRow > lastRow)
        return;
    for (int row = firstRow;; ++row) {
        const bool wasEmpty = rows.行変換(row);
        blankRun = wasEmpty ? blankRun + 1 : 0;
        if (row >= lastRow)
            return;
        const QString progress = progressText(row + 1, blankRun);
        if (!progress.isEmpty())
            call(hooks.showProgress, progress);
        call(hooks.afterRow, row, lastRow);
    }
}

}  // namespace

ReferenceData loadReferenceData(refdb::ReferenceDatabase database)
{
    VariantMap variants(database.loadVariantTable());
    refdb::AddressIndex addresses = database.loadAddressIndex();
    // The batches that carried the records between the load's threads are
    // freed; give their pages back rather than keep them through the run.
    giveFreedPagesBack();
    return ReferenceData{std::move(database), std::move(variants), std::move(addresses)};
}

QString progressText(int row, int blankRun)
{
    if (row % kProgressInterval != 0 || blankRun >= kBlankRunWithoutProgress)
        return QString();
    return QString::number(row) + QStringLiteral(" 行まで終了しています。");
}

RunOutcome runConversion(const 変換設定& settings, int グリッド行数, ReferenceData reference,
                         std::unique_ptr<book::Workbook> openedWorkbook, RunEnvironment& environment)
{
    NullPreviewSink noPreview(1);
    PreviewSink& preview = environment.preview ? *environment.preview : noPreview;
    const int columnsBefore = preview.columnCount();
    int columnsAfter = widenedColumnCount(columnsBefore, settings.outputColumn);
    columnsAfter = widenedColumnCount(columnsAfter, settings.postalColumn);
    preview.setColumnCount(columnsAfter);

    std::shared_ptr<book::Workbook> workbook = std::move(openedWorkbook);
    book::Worksheet& sheet = workbook->worksheet(settings.sheetName);
    std::optional<RowConverter> rows(std::in_place, settings, sheet, reference.variants, reference.addresses, preview,
                                     environment.preparedAddresses);
    std::optional<MatchDepthClassifier> depth;
    if (environment.review || environment.postalCheck)
        depth.emplace(reference.database.loadReviewTables());
    if (environment.review)
        rows->setReview(environment.review, &*depth);
    std::optional<PostalCodeJudge> judge;
    if (environment.postalCheck) {
        judge.emplace(reference.database.loadPostalCheckTables());
        rows->setPostalCheck(
            PostalCheckSetup{environment.postalCheck->column, environment.postalCheck->keepBusinessCodes, &*judge},
            &*depth);
    }

    // An .xls sheet ends at row 65,536; an .xlsx sheet is run to its last used
    // row, so that no row past the .xls limit is silently left out.
    convertRows(*rows, std::max(environment.firstRow, 1), std::clamp(グリッド行数 - 1, 1, sheet.maxRows()),
                environment.hooks);

    finishGrid(preview, *rows, settings, columnsBefore, columnsAfter);
    const 変換統計 statistics = rows->statistics();
    std::optional<PostalCheckCounts> checkCounts;
    if (judge)
        checkCounts = rows->postalCheckCounts();
    // The address index and the addresses read ahead are done with: they
    // make room for the new file the save assembles.
    rows.reset();
    reference.addresses = refdb::AddressIndex();
    if (environment.preparedAddresses)
        *environment.preparedAddresses = PreparedAddresses();
    call(environment.hooks.beforeSave);
    {
        // Their many small pieces would otherwise stay with the allocator,
        // where the save's large buffers cannot use them. Giving them back
        // walks every thread's arena: it is done beside the save's start, as
        // the save needs the room only nearer its end.
        const ReleasedMeanwhile trimmed(giveFreedPagesBack);
        if (environment.saveAsPath.isEmpty())
            workbook->save();
        else
            workbook->saveAs(environment.saveAsPath);
    }
    reference.database.close();
    return RunOutcome{statistics, closingReport(statistics), checkCounts, std::move(workbook)};
}

}  // namespace nupera
