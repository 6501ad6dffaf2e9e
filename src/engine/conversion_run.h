#pragma once

// The whole conversion of one sheet: the reference database and the
// workbook opened, every row converted, the preview grid finished, the
// workbook saved once at the very end, the closing report built. Windows
// plug in through the hooks; nothing here knows of them.

#include "engine/conversion_settings.h"
#include "engine/conversion_statistics.h"
#include "engine/keyed_database.h"
#include "engine/prepared_addresses.h"
#include "engine/preview_sink.h"
#include "engine/row_review.h"
#include "engine/sheet_access.h"
#include "engine/variant_map.h"
#include "refdb/reference_database.h"

#include <QString>

#include <functional>
#include <memory>

namespace nupera {

using WorkbookOpener = std::function<std::unique_ptr<RunWorkbook>(const QString& path)>;
// The reference database of a run, open, with its two tables in memory.
struct ReferenceData {
    refdb::ReferenceDatabase database;
    VariantMap variants;
    refdb::AddressIndex addresses;
};

// Loads the variant table and the address table of an open database.
ReferenceData loadReferenceData(refdb::ReferenceDatabase database);

using ReferenceLoader = std::function<ReferenceData()>;

struct RunHooks {
    // A new progress text; the caller lets pending window events through.
    std::function<void(const QString& text)> showProgress;
    // After every row but the last (the window system's pending events are
    // processed here): the row just converted and the last row of the run.
    std::function<void(int row, int lastRow)> afterRow;
    // The rows are done and the grid finished; the workbook is saved next.
    std::function<void()> beforeSave;
};

using DatabaseOpener = std::function<refdb::ReferenceDatabase(const QString& path, const QByteArray& password)>;

// Reads the password of the settings file now (a missing one fails here, as
// at the start of a run) and keeps it only inside the loader, which opens the
// database at databasePath when the run asks for its tables. The database
// the start-up check keyed, if given, is taken instead while both files are
// still the ones it was opened from; the password is then wiped unused.
ReferenceLoader referenceFromFiles(const QString& databasePath, const QString& settingsPath,
                                   std::unique_ptr<KeyedDatabase> keyedAtStart = nullptr,
                                   DatabaseOpener openDatabase = &refdb::ReferenceDatabase::open);

struct RunEnvironment {
    // The run's reference data: referenceFromFiles, or data the caller loaded
    // already (while it read the workbook, say).
    ReferenceLoader loadReference;
    WorkbookOpener openWorkbook;
    // Address cells of the run's sheet read ahead, if the caller did (it has
    // to wait for the database anyway); not owned. The run empties them once
    // its rows are done, before the save needs room for the new file.
    PreparedAddresses* preparedAddresses = nullptr;
    PreviewSink* preview = nullptr;
    // Told every row the run converts, with how far its address was matched;
    // not owned.
    RowReviewSink* review = nullptr;
    RunHooks hooks;
};

struct RunOutcome {
    変換統計 statistics;
    QString report;  // the closing report
    // The workbook, saved and done with: only its memory is left. Dropping
    // the outcome frees it; a caller that ends the process right after may
    // keep it and let the end of the process take the memory back at once.
    std::shared_ptr<RunWorkbook> savedWorkbook;
};

// The run without windows, which the main window's ヌペラ処理 and
// nupera-convert both call. The rows are 1 … グリッド行数 − 1: at least row 1, at
// most the format's last row (65,536 for .xls, 1,048,576 for .xlsx). Every
// failure is a nupera::Error, and then the workbook file is left as it was.
RunOutcome runConversion(const 変換設定& settings, int グリッド行数, RunEnvironment& environment);

// The progress text shown when row j is about to be converted, if any.
QString progressText(int row, int blankRun);

}  // namespace nupera
