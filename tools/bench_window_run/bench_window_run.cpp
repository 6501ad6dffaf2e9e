// The desktop program's whole road on one workbook, as one process: the
// start with its checks, the sheet listed and loaded into the preview, then
// the whole run from the run command with the processing window, the pending
// events let through after every row, the preview mirrored, up to the
// closing report. run.sh times the process from outside; the two phases it
// prints here show where the time inside goes. Messages are answered on
// standard error.
//
//   bench_window_run WORKBOOK SHEET DATABASE SETTINGS

#include "gui/settings/column_settings_panel.h"
#include "gui/settings/run_command.h"
#include "gui/shell/main_window.h"
#include "gui/shell/startup_sequence.h"
#include "gui/widgets/message_test_aid.h"
#include "gui/workbook/workbook_selection.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_window_run WORKBOOK SHEET DATABASE SETTINGS\n");
        return 2;
    }
    nupera::ui::answerMessagesOnStandardError();
    nupera::ui::DesktopEnvironment environment;
    environment.databasePath = QString::fromLocal8Bit(argv[3]);
    environment.settingsPath = QString::fromLocal8Bit(argv[4]);
    environment.instanceLockPath = QString::fromLocal8Bit(argv[1]) + QStringLiteral(".lock");
    nupera::ui::c_n_gamen window(environment);
    nupera::ui::StartupSequence startup;
    if (!startup.run(window))
        return 1;

    QElapsedTimer clock;
    clock.start();
    window.Text_in_file->setText(QString::fromLocal8Bit(argv[1]));
    window.workbookSelection().gfnListSheets();
    window.Combo1->hidePopup();
    window.Combo1->setEditText(QString::fromLocal8Bit(argv[2]));
    window.workbookSelection().Command3_Click();
    const double loadSeconds = clock.nsecsElapsed() / 1e9;

    // Address in B, the postal code into C, as the converter's benchmark does.
    nupera::ui::ColumnSettingsPanel& panel = window.settingsPanel();
    panel.Text1->setText(QStringLiteral("2"));
    panel.Option3->click();
    panel.Text3->setText(QStringLiteral("3"));
    clock.restart();
    window.runCommand().Command2_Click();
    const double runSeconds = clock.nsecsElapsed() / 1e9;

    std::printf("sheet_rows=%d\nload_seconds=%.3f\nrun_seconds=%.3f\n", window.グリッド行数 - 1, loadSeconds,
                runSeconds);
    return 0;
}
