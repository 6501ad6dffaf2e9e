#include "shell/desktop_environment.h"
#include "shell/main_window.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    nupera::ui::c_n_gamen mainWindow(nupera::ui::DesktopEnvironment::standard());
    mainWindow.show();
    return application.exec();
}
