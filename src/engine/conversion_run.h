#pragma once

// The whole conversion of one sheet, on the reference database and the
// workbook opened: every row converted, the preview grid finished, the
// workbook saved once at the very end, the closing report built. Windows
// plug in through the hooks; nothing here knows of them.

#include "engine/conversion_settings.h"
#include "engine/conversion_statistics.h"
#include "engine/postal_code_check.h"
#include "engine/prepared_addresses.h"
#include "engine/preview_sink.h"
#include "engine/row_review.h"
#include "engine/variant_map.h"
#include "formats/cell/workbook_interface.h"
#include "refdb/reference_database.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace nupera {

// The reference database of a run, open, with its two tables in memory.
struct ReferenceData {
    refdb::ReferenceDatabase database;
    VariantMap variants;
    refdb::AddressIndex addresses;
};

// Loads the variant table and the address table of an open database.
ReferenceData loadReferenceData(refdb::ReferenceDatabase database);

struct RunHooks {
    // A new progress text; the caller lets pending window events through.
    std::function<void(const QString& text)> showProgress;
    // After every row but the last (the window system's pending events are
    // processed here): the row just converted and the last row of the run.
    std::function<void(int row, int lastRow)> afterRow;
    // The rows are done and the grid finished; the workbook is saved next.
    std::function<void()> beforeSave;
};

struct RunEnvironment {
    // Address cells of the run's sheet read ahead, if the caller did (it has
    // to wait for the database anyway); not owned. The run empties them once
    // its rows are done, before the save needs room for the new file.
    PreparedAddresses* preparedAddresses = nullptr;
    PreviewSink* preview = nullptr;
    // Told every row the run converts, with how far its address was matched;
    // not owned.
    RowReviewSink* review = nullptr;
    // The rows above it are neither read, written nor counted (a heading);
    // the window program's run starts at row 1.
    int firstRow = 1;
    RunHooks hooks;
    // Where the edited workbook is saved: empty for in place; another path
    // leaves the original file untouched.
    QString saveAsPath;
    // The codes already in this column are judged against what each row's
    // address gives (the window program's run has no such check).
    struct PostalCheck {
        int column = 0;
        bool keepBusinessCodes = false;  // then the column is the postal column
    };
    std::optional<PostalCheck> postalCheck;
};

struct RunOutcome {
    変換統計 statistics;
    QString report;                                // the closing report
    std::optional<PostalCheckCounts> postalCheck;  // with RunEnvironment::postalCheck
    // The workbook, saved and done with: only its memory is left. Dropping
    // the outcome frees it; a caller that ends the process right after may
    // keep it and let the end of the process take the memory back at once.
    std::shared_ptr<book::Workbook> savedWorkbook;
};

// The run without windows, which the main window's ヌペラ処理 and
// nupera-convert both call, on the reference data and the workbook they
// opened (see run_opening.h); the run closes the one and saves the other.
// The rows are 1 … グリッド行数 − 1: at least row 1, at most the format's last
// row (65,536 for .xls, 1,048,576 for .xlsx); with a later first row, from
// there on, and none when the sheet ends above it. Every failure is a
// nupera::Error, and then the workbook file is left as it was.
RunOutcome runConversion(const 変換設定& settings, int グリッド行数, ReferenceData reference,
                         std::unique_ptr<book::Workbook> workbook, RunEnvironment& environment);

// The progress text shown when row j is about to be converted, if any.
QString progressText(int row, int blankRun);

}  // namespace nupera
