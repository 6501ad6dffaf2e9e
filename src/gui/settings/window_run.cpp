#include "gui/settings/window_run.h"

#include "base/program_title.h"
#include "engine/book_run_workbook.h"
#include "engine/conversion_run.h"
#include "engine/keyed_database.h"
#include "engine/sheet_read_ahead.h"
#include "gui/settings/run_progress.h"
#include "gui/shell/main_window.h"
#include "gui/shell/processing_window.h"
#include "gui/widgets/message_box.h"
#include "gui/workbook/preview_grid.h"

#include <QCoreApplication>

#include <exception>
#include <future>
#include <memory>

namespace nupera::ui {
namespace {

RunHooks windowHooks(c_n_gamen& mainWindow, RunProgress& progress)
{
    RunHooks hooks;
    hooks.showProgress = [&progress](const QString& text) { progress.showProgress(text); };
    hooks.afterRow = [&progress](int, int) { progress.afterRow(); };
    // The grid is finished; the main window comes back before the save.
    hooks.beforeSave = [&mainWindow, &progress] {
        progress.showLatest();
        mainWindow.処理中画面消去();
    };
    return hooks;
}

// Unlocking and loading the database and reading the workbook take about as
// long as each other: the database on a thread of its own, the workbook and
// its address column here meanwhile. The run then takes them in its own
// order, and their failures come out in that order, the database's first.
class OpenedTogether {
public:
    OpenedTogether(ReferenceLoader loadReference, const 変換設定& settings)
        : m_reference(std::async(std::launch::async, std::move(loadReference)))
    {
        try {
            m_workbook = book::openWorkbook(settings.workbookPath);
            m_readAhead = readSheetAhead(*m_workbook, settings);
        } catch (...) {
            m_workbookFailure = std::current_exception();
        }
    }

    ReferenceData reference() { return m_reference.get(); }

    std::unique_ptr<RunWorkbook> workbook()
    {
        if (m_workbookFailure)
            std::rethrow_exception(m_workbookFailure);
        if (m_readAhead.sheetFailure)
            std::rethrow_exception(m_readAhead.sheetFailure);
        return std::make_unique<BookRunWorkbook>(std::move(m_workbook));
    }

    PreparedAddresses* preparedAddresses() { return &m_readAhead.addresses; }

private:
    std::future<ReferenceData> m_reference;
    std::unique_ptr<book::Workbook> m_workbook;
    std::exception_ptr m_workbookFailure;
    SheetReadAhead m_readAhead;
};

}  // namespace

void ヌペラ処理(c_n_gamen& mainWindow, const 変換設定& settings)
{
    mainWindow.処理中画面表示();
    QCoreApplication::processEvents();

    RunEnvironment environment;
    OpenedTogether opened(referenceFromFiles(mainWindow.environment().databasePath,
                                             mainWindow.environment().settingsPath, mainWindow.takeKeyedDatabase()),
                          settings);
    environment.loadReference = [&opened] { return opened.reference(); };
    environment.openWorkbook = [&opened](const QString&) { return opened.workbook(); };
    environment.preparedAddresses = opened.preparedAddresses();
    environment.preview = mainWindow.MSFlexGrid1;
    RunProgress progress(*mainWindow.処理中画面().Text1);
    environment.hooks = windowHooks(mainWindow, progress);

    const RunOutcome outcome = runConversion(settings, mainWindow.グリッド行数, environment);
    gfnMsgBox(outcome.report, button_set::kNotice, programTitle());
}

}  // namespace nupera::ui
