/*
 * Answers the terminal options or starts the windows. The exit status is 0 for an answered option,
 * 2 for an unknown one, 1 when the start-up checks refuse, and otherwise what the event loop
 * returns.
 */
#include "base/program_version.h"
#include "gui/shell/main_window.h"
#include "gui/shell/standard_environment.h"
#include "gui/shell/startup_sequence.h"
#include "gui/widgets/message_test_aid.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

const char kUsage[] =
    "使い方: nupera-hokkaido [--help] [--version]\n"
    "\n"
    "  画面のプログラム「2008 ヌペラ北海道」を起動します。作業フォルダでファイル選択の画面が開きます。\n"
    "  参照データベースはプログラムのフォルダから、無いときだけ作業フォルダから読みます。\n"
    "\n"
    "  --help     この使い方を表示します\n"
    "  --version  版と参照データの日付を表示します\n";

// --help and --version are answered on the terminal, before any window or
// display is needed; the status to end with, or nothing to start the windows.
std::optional<int> answeredOnTheTerminal(int argc, char* argv[])
{
    // The first deciding argument wins: "--version --foo" prints the version and returns 0, while
    // "--foo --version" returns 2.
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argument, "--version") == 0) {
            std::printf("%s\n", nupera::versionText(QStringLiteral("nupera-hokkaido")).toUtf8().constData());
            return 0;
        }
        // Single-dash arguments are Qt's own (-platform, -style).
        if (std::strncmp(argument, "--", 2) == 0) {
            // Qt's options spelled with two dashes, such as --style, end here as well.
            std::fprintf(stderr, "不明なオプションです: %s\n\n%s", argument, kUsage);
            return 2;
        }
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[])
{
    // Tests whether a status is present, not its value, so 0 ends the program too.
    if (const std::optional<int> status = answeredOnTheTerminal(argc, argv))
        return *status;
    QApplication application(argc, argv);
    // Set before the start-up sequence, whose checks may already show messages.
    if (qEnvironmentVariable(nupera::ui::kMessagesToStandardErrorVariable) == QLatin1String("1"))
        nupera::ui::answerMessagesOnStandardError();

    // Widgets need the application object, and Shutdown installs its event filter on it, so the
    // window is created after it.
    nupera::ui::c_n_gamen mainWindow(nupera::ui::standardEnvironment());
    // Lives until main returns, because it owns the instance lock, which is released on
    // destruction.
    nupera::ui::StartupSequence startup;
    if (!startup.run(mainWindow))
        return 1;
    return application.exec();
}
