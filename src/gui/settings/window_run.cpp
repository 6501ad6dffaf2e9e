#include "gui/settings/window_run.h"

#include "base/program_title.h"
#include "engine/conversion_run.h"
#include "engine/xls_run_workbook.h"
#include "gui/shell/main_window.h"
#include "gui/shell/processing_window.h"
#include "gui/widgets/message_box.h"
#include "gui/workbook/preview_grid.h"
#include "refdb/database_password.h"

#include <QCoreApplication>

namespace nupera::ui {
namespace {

RunHooks windowHooks(c_n_gamen& mainWindow)
{
    RunHooks hooks;
    hooks.showProgress = [&mainWindow](const QString& text) {
        mainWindow.処理中画面().Text1->setText(text);
        QCoreApplication::processEvents();
    };
    hooks.afterRow = [](int, int) { QCoreApplication::processEvents(); };
    // The grid is finished; the main window comes back before the save.
    hooks.beforeSave = [&mainWindow] { mainWindow.処理中画面消去(); };
    return hooks;
}

}  // namespace

void ヌペラ処理(c_n_gamen& mainWindow, const 変換設定& settings)
{
    mainWindow.処理中画面表示();
    QCoreApplication::processEvents();

    RunEnvironment environment;
    environment.databasePath = mainWindow.environment().databasePath;
    environment.databasePassword = refdb::readDatabasePassword(mainWindow.environment().settingsPath);
    environment.openWorkbook = [](const QString& path) { return XlsRunWorkbook::open(path); };
    environment.preview = mainWindow.MSFlexGrid1;
    environment.hooks = windowHooks(mainWindow);

    const RunOutcome outcome = runConversion(settings, mainWindow.グリッド行数, environment);
    gfnMsgBox(outcome.report, button_set::kNotice, programTitle());
}

}  // namespace nupera::ui
