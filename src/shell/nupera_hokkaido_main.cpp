/*
 * Starts the desktop program: the startup sequence decides whether the event loop is entered.
 */
#include "shell/desktop_environment.h"
#include "shell/main_window.h"
#include "shell/message_test_aid.h"
#include "shell/startup_sequence.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Qt needs the application object before any widget is constructed.
    QApplication application(argc, argv);
    if (qEnvironmentVariable(nupera::ui::kMessagesToStandardErrorVariable) == QLatin1String("1"))
        nupera::ui::answerMessagesOnStandardError();

    nupera::ui::c_n_gamen mainWindow(nupera::ui::DesktopEnvironment::standard());
    nupera::ui::StartupSequence startup;
    // A refused start ends with exit code 1.
    if (!startup.run(mainWindow))
        return 1;
    return application.exec();
}
