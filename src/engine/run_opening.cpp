/*
 * Loads the reference database in a pool task that fills m_loaded, while the constructing thread
 * opens the workbook and reads its addresses ahead. Failures caught on either side are kept as
 * exception pointers, and the accessor for that part rethrows them. The database accessors go
 * through loaded(), which waits for the task; the workbook accessors use only what the constructor
 * itself wrote, so they don't wait.
 */
#include "engine/run_opening.h"

#include "base/worker_pool.h"
#include "engine/sheet_read_ahead.h"
#include "refdb/database_password.h"
#include "refdb/secret_memory.h"

#include <stdexcept>

namespace nupera {

CheckedDatabaseOpener databaseFromFiles(const QString& databasePath, const QString& settingsPath,
                                        std::unique_ptr<KeyedDatabase> keyedAtStart, DatabaseOpener openDatabase)
{
    // A std::function must be copyable: the keyed database rides in a shared
    // holder, and the opener, called once, moves it out.
    auto keyed = std::make_shared<std::unique_ptr<KeyedDatabase>>(std::move(keyedAtStart));
    // The password is read while the captures are built, on the caller's thread, not when the
    // opener runs.
    return [databasePath, settingsPath, keyed, openDatabase = std::move(openDatabase),
            password = refdb::readDatabasePassword(settingsPath)]() mutable {
        const refdb::WipedAtScopeEnd wiped(password);  // the database is keyed: the password goes
        std::unique_ptr<KeyedDatabase> atStart = std::move(*keyed);
        // A keyed database that no longer stands for both files is passed over, and the file is
        // opened with the password.
        if (atStart && atStart->stillStandsFor(databasePath, settingsPath))
            return std::move(*atStart).takeDatabase();
        return openDatabase(databasePath, password);
    };
}

// The task holds this and writes m_loaded, which is declared before m_loading and so exists before
// the task can start.
RunOpening::RunOpening(CheckedDatabaseOpener openDatabase, const 変換設定& settings, int firstRow,
                       std::unique_ptr<KeptWorkbook> keptWorkbook)
    : m_loading(WorkerPool::process().start(
          [this, openDatabase = std::move(openDatabase)] { m_loaded.emplace(load(openDatabase)); }))
{
    try {
        if (keptWorkbook && keptWorkbook->stillStandsFor(settings.workbookPath)) {
            m_workbook = std::move(*keptWorkbook).takeWorkbook();
        } else {
            keptWorkbook.reset();  // its memory goes before the file is read again
            m_workbook = book::openWorkbook(settings.workbookPath);
        }
    } catch (...) {
        // Kept rather than thrown, so that a database failure can still be reported first;
        // m_workbook stays null.
        m_workbookFailure = std::current_exception();
        return;
    }
    SheetReadAhead ahead = readSheetAhead(*m_workbook, settings, firstRow);
    m_sheetFailure = ahead.sheetFailure;
    m_addresses = std::move(ahead.addresses);
}

// The database's thread is waited for, whatever became of the workbook.
RunOpening::~RunOpening() = default;

RunOpening::LoadedReference RunOpening::load(const CheckedDatabaseOpener& openDatabase)
{
    LoadedReference loaded;
    // Outside the first try, so that opening and loading the tables fail into separate fields.
    std::optional<refdb::ReferenceDatabase> database;
    try {
        database.emplace(openDatabase());
    } catch (...) {
        loaded.databaseFailure = std::current_exception();
        return loaded;
    }
    try {
        loaded.data.emplace(loadReferenceData(std::move(*database)));
    } catch (...) {
        loaded.tablesFailure = std::current_exception();
    }
    return loaded;
}

RunOpening::LoadedReference& RunOpening::loaded()
{
    m_loading.wait();
    return *m_loaded;
}

void RunOpening::checkDatabase()
{
    if (loaded().databaseFailure)
        std::rethrow_exception(loaded().databaseFailure);
}

ReferenceData RunOpening::takeReference()
{
    checkDatabase();
    LoadedReference& reference = loaded();
    if (reference.tablesFailure)
        std::rethrow_exception(reference.tablesFailure);
    if (!reference.data)
        throw std::logic_error("the run's reference data was taken already");
    ReferenceData data = std::move(*reference.data);
    // A moved-from optional still counts as filled; without the reset a second call would hand out
    // emptied data instead of throwing.
    reference.data.reset();
    return data;
}

book::Workbook& RunOpening::workbook()
{
    if (m_workbookFailure)
        std::rethrow_exception(m_workbookFailure);
    if (m_sheetFailure)
        std::rethrow_exception(m_sheetFailure);
    if (!m_workbook)
        throw std::logic_error("the run's workbook was taken already");
    return *m_workbook;
}

std::unique_ptr<book::Workbook> RunOpening::takeWorkbook()
{
    // Called for its checks alone; the move then leaves m_workbook null, which a later call
    // reports as taken.
    workbook();
    return std::move(m_workbook);
}

}  // namespace nupera
