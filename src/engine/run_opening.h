#pragma once

// The reference database and the workbook of a run, opened at once. Unlocking
// the database and loading its tables take about as long as reading the
// workbook: the database goes to a thread of the process's pool, and the workbook and
// the address column of the run's sheet are read here meanwhile. What fails
// is kept and thrown when its part is asked for, so that the failures come
// out in the order the steps come, whichever finished first: the database,
// then its tables; the workbook file, then its sheet.
//
// The desktop run asks for the reference data, then for the workbook: its
// run opens the database and loads the tables before it opens the workbook.
// nupera-convert, whose database check stands for the desktop's start-up
// check and whose reading of the workbook for the desktop's sheet preview,
// asks for the checked database, then for the workbook, and takes the tables
// when its run starts.

#include "base/worker_pool.h"
#include "engine/conversion_run.h"
#include "engine/conversion_settings.h"
#include "engine/keyed_database.h"
#include "engine/kept_workbook.h"
#include "engine/prepared_addresses.h"
#include "formats/workbook/workbook_file.h"
#include "refdb/reference_database.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace nupera {

// Opens the run's reference database and makes sure it is one to use; throws
// when it is not. Called once, on the opening's own thread.
using CheckedDatabaseOpener = std::function<refdb::ReferenceDatabase()>;

using DatabaseOpener = std::function<refdb::ReferenceDatabase(const QString& path, const QByteArray& password)>;

// The desktop run's database: reads the password of the settings file now (a
// missing one fails here, as at the start of a run) and keeps it only inside
// the opener, which opens the database at databasePath. The database the
// start-up check keyed, if given, is taken instead while both files are still
// the ones it was opened from; the password is then wiped unused.
CheckedDatabaseOpener databaseFromFiles(const QString& databasePath, const QString& settingsPath,
                                        std::unique_ptr<KeyedDatabase> keyedAtStart = nullptr,
                                        DatabaseOpener openDatabase = &refdb::ReferenceDatabase::open);

class RunOpening {
public:
    // The workbook is the one of settings.workbookPath, its sheet
    // settings.sheetName. The rows above firstRow are not read. The kept
    // workbook, if given, is taken instead of reading the file again while
    // it still stands for it.
    RunOpening(CheckedDatabaseOpener openDatabase, const 変換設定& settings, int firstRow = 1,
               std::unique_ptr<KeptWorkbook> keptWorkbook = nullptr);
    ~RunOpening();

    RunOpening(const RunOpening&) = delete;
    RunOpening& operator=(const RunOpening&) = delete;

    // Waits for the database; throws what kept it from opening or made it
    // one not to use.
    void checkDatabase();
    // Waits for the database and its tables; throws what checkDatabase
    // throws, then what kept the tables from loading. Once only.
    ReferenceData takeReference();

    // Throws what kept the workbook from opening, then what kept its sheet
    // from being read.
    book::Workbook& workbook();
    // The workbook, for the run to edit and save. Once only.
    std::unique_ptr<book::Workbook> takeWorkbook();
    // The address cells of the run's sheet read ahead; empty when the sheet
    // could not be read. The run empties them once its rows are done.
    PreparedAddresses& preparedAddresses() { return m_addresses; }

private:
    struct LoadedReference {
        std::exception_ptr databaseFailure;
        std::exception_ptr tablesFailure;
        std::optional<ReferenceData> data;
    };

    static LoadedReference load(const CheckedDatabaseOpener& openDatabase);
    LoadedReference& loaded();

    // Written by the pool's thread; read once m_loading is waited for.
    std::optional<LoadedReference> m_loaded;
    // After m_loaded, so that the load is waited for before its result goes.
    PooledTask m_loading;
    std::unique_ptr<book::Workbook> m_workbook;
    std::exception_ptr m_workbookFailure;
    std::exception_ptr m_sheetFailure;
    PreparedAddresses m_addresses;
};

}  // namespace nupera
