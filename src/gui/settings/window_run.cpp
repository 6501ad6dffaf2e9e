#include "gui/settings/window_run.h"

#include "base/program_title.h"
#include "engine/conversion_run.h"
#include "engine/run_opening.h"
#include "gui/settings/run_progress.h"
#include "gui/shell/main_window.h"
#include "gui/shell/processing_window.h"
#include "gui/widgets/message_box.h"
#include "gui/workbook/preview_grid.h"

#include <QCoreApplication>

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

}  // namespace

void ヌペラ処理(c_n_gamen& mainWindow, const 変換設定& settings)
{
    mainWindow.処理中画面表示();
    QCoreApplication::processEvents();

    const DesktopEnvironment& desktop = mainWindow.environment();
    RunOpening opening(databaseFromFiles(desktop.databasePath, desktop.settingsPath, mainWindow.takeKeyedDatabase()),
                       settings);
    // The database and its tables first, then the workbook, as the run opens them.
    ReferenceData reference = opening.takeReference();
    std::unique_ptr<book::Workbook> workbook = opening.takeWorkbook();

    RunEnvironment environment;
    environment.preparedAddresses = &opening.preparedAddresses();
    environment.preview = mainWindow.MSFlexGrid1;
    RunProgress progress(*mainWindow.処理中画面().Text1);
    environment.hooks = windowHooks(mainWindow, progress);

    const RunOutcome outcome =
        runConversion(settings, mainWindow.グリッド行数, std::move(reference), std::move(workbook), environment);
    gfnMsgBox(outcome.report, button_set::kNotice, programTitle());
}

}  // namespace nupera::ui
