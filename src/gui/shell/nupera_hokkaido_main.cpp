#include "gui/shell/main_window.h"
#include "gui/shell/standard_environment.h"
#include "gui/shell/startup_sequence.h"
#include "gui/widgets/message_test_aid.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (qEnvironmentVariable(nupera::ui::kMessagesToStandardErrorVariable) == QLatin1String("1"))
        nupera::ui::answerMessagesOnStandardError();

    nupera::ui::c_n_gamen mainWindow(nupera::ui::standardEnvironment());
    nupera::ui::StartupSequence startup;
    if (!startup.run(mainWindow))
        return 1;
    return application.exec();
}
