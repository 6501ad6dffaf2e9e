#include "gui/settings/window_run.h"

#include "base/program_title.h"
#include "engine/conversion_run.h"
#include "engine/released_meanwhile.h"
#include "engine/run_opening.h"
#include "gui/settings/run_progress.h"
#include "gui/shell/main_window.h"
#include "gui/shell/processing_window.h"
#include "gui/widgets/message_box.h"
#include "gui/workbook/preview_grid.h"

#include <QCoreApplication>

#include <malloc.h>
#include <memory>

namespace nupera::ui {
namespace {

// The allocator's own first bound (128 KiB), kept fixed.
constexpr int kArenaTopKept = 128 * 1024;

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

// The run from its opening to its save; what it opened is gone when this returns.
RunOutcome windowRun(c_n_gamen& mainWindow, const 変換設定& settings)
{
    mainWindow.処理中画面表示();
    QCoreApplication::processEvents();

    const DesktopEnvironment& desktop = mainWindow.environment();
    RunOpening opening(databaseFromFiles(desktop.databasePath, desktop.settingsPath, mainWindow.takeKeyedDatabase()),
                       settings, 1, mainWindow.takeKeptWorkbook());
    // The database and its tables first, then the workbook, as the run opens them.
    ReferenceData reference = opening.takeReference();
    std::unique_ptr<book::Workbook> workbook = opening.takeWorkbook();

    RunEnvironment environment;
    environment.preparedAddresses = &opening.preparedAddresses();
    environment.preview = mainWindow.MSFlexGrid1;
    RunProgress progress(*mainWindow.処理中画面().Text1);
    environment.hooks = windowHooks(mainWindow, progress);

    return runConversion(settings, mainWindow.グリッド行数, std::move(reference), std::move(workbook), environment);
}

}  // namespace

void ヌペラ処理(c_n_gamen& mainWindow, const 変換設定& settings)
{
    // The free room at the top of a thread's arena goes back to the system
    // once it passes this; malloc_trim below reaches only the main arena's
    // top. Left to the allocator, the bound rises with the largest block the
    // run freed (a workbook's stream: megabytes), and every pool thread's
    // arena keeps up to twice that after each run, so that a session of runs
    // sits one such top higher for every thread that served one.
    ::mallopt(M_TRIM_THRESHOLD, kArenaTopKept);
    // The saved workbook and the reference data are freed here, before the report.
    const QString report = windowRun(mainWindow, settings).report;
    // The run's threads freed their memory into allocator arenas of their
    // own, which keep it: without giving it back, the program grows by an
    // arena's worth with every run of a session. It is given back while the
    // report is read, not in the way of the run.
    const ReleasedMeanwhile trimmed([] { ::malloc_trim(0); });
    gfnMsgBox(report, button_set::kNotice, programTitle());
}

}  // namespace nupera::ui
