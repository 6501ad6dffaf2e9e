// The desktop program's whole road on one workbook, as one process: the
// start with its checks, the sheet listed and loaded into the preview, then
// the whole run from the run command with the processing window, the pending
// events let through after every row, the preview mirrored, up to the
// closing report. run.sh times the process from outside; the two phases it
// prints here show where the time inside goes. Messages are answered on
// standard error.
//
//   bench_window_run WORKBOOK SHEET DATABASE SETTINGS
//   bench_window_run --runs RUNS ORIGINAL WORKBOOK SHEET DATABASE SETTINGS
//
// A session is RUNS whole roads in the one process, as a user who corrects
// one workbook after another without closing the program: before each, a
// fresh copy of ORIGINAL is put at WORKBOOK (the run saves in place). After
// each it prints the process's resident memory and its threads.

#include "gui/settings/column_settings_panel.h"
#include "gui/settings/run_command.h"
#include "gui/shell/main_window.h"
#include "gui/shell/startup_sequence.h"
#include "gui/widgets/message_test_aid.h"
#include "gui/workbook/workbook_selection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

struct RoadSeconds {
    double load = 0;
    double run = 0;
};

RoadSeconds wholeRoad(nupera::ui::c_n_gamen& window, const QString& workbook, const QString& sheet)
{
    RoadSeconds seconds;
    QElapsedTimer clock;
    clock.start();
    window.Text_in_file->setText(workbook);
    window.workbookSelection().gfnListSheets();
    window.Combo1->hidePopup();
    window.Combo1->setEditText(sheet);
    window.workbookSelection().Command3_Click();
    seconds.load = clock.nsecsElapsed() / 1e9;

    // Address in B, the postal code into C, as the converter's benchmark does.
    nupera::ui::ColumnSettingsPanel& panel = window.settingsPanel();
    panel.Text1->setText(QStringLiteral("2"));
    panel.Option3->click();
    panel.Text3->setText(QStringLiteral("3"));
    clock.restart();
    window.runCommand().Command2_Click();
    seconds.run = clock.nsecsElapsed() / 1e9;
    return seconds;
}

// A figure of /proc/self/status ("VmRSS", "Threads"), as written there.
long statusFigure(const char* name)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(name) + ":";
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

int session(nupera::ui::c_n_gamen& window, int runs, const QString& original, const QString& workbook,
            const QString& sheet)
{
    for (int run = 1; run <= runs; ++run) {
        QFile::remove(workbook);
        if (!QFile::copy(original, workbook)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(original));
            return 1;
        }
        const RoadSeconds seconds = wholeRoad(window, workbook, sheet);
        std::printf("run=%d resident_kib=%ld threads=%ld load_seconds=%.3f run_seconds=%.3f\n", run,
                    statusFigure("VmRSS"), statusFigure("Threads"), seconds.load, seconds.run);
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const bool isSession = argc == 8 && std::strcmp(argv[1], "--runs") == 0;
    if (argc != 5 && !isSession) {
        std::fprintf(stderr,
                     "usage: bench_window_run WORKBOOK SHEET DATABASE SETTINGS\n"
                     "       bench_window_run --runs RUNS ORIGINAL WORKBOOK SHEET DATABASE SETTINGS\n");
        return 2;
    }
    char** places = isSession ? argv + 3 : argv;  // places[1] is the workbook the window opens
    nupera::ui::answerMessagesOnStandardError();
    nupera::ui::DesktopEnvironment environment;
    environment.databasePath = QString::fromLocal8Bit(places[3]);
    environment.settingsPath = QString::fromLocal8Bit(places[4]);
    environment.instanceLockPath = QString::fromLocal8Bit(places[1]) + QStringLiteral(".lock");
    nupera::ui::c_n_gamen window(environment);
    nupera::ui::StartupSequence startup;
    if (!startup.run(window))
        return 1;

    const QString workbook = QString::fromLocal8Bit(places[1]);
    const QString sheet = QString::fromLocal8Bit(places[2]);
    if (isSession)
        return session(window, std::atoi(argv[2]), QString::fromLocal8Bit(argv[3]), workbook, sheet);

    const RoadSeconds seconds = wholeRoad(window, workbook, sheet);
    std::printf("sheet_rows=%d\nload_seconds=%.3f\nrun_seconds=%.3f\n", window.グリッド行数 - 1, seconds.load,
                seconds.run);
    return 0;
}
