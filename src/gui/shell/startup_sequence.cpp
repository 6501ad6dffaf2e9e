#include "gui/shell/startup_sequence.h"

#include "base/program_title.h"
#include "engine/database_start_check.h"
#include "gui/shell/main_window.h"
#include "gui/shell/startup_messages.h"
#include "gui/widgets/message_box.h"
#include "gui/widgets/picture_button.h"
#include "gui/widgets/round_window.h"

#include <exception>
#include <stdexcept>

namespace nupera::ui {
namespace {

// A check that failed: its notice has been shown, the program ends.
struct Refused {};

void refuse(const QString& message)
{
    gfnMsgBox(message, button_set::kNotice, programTitle());
    throw Refused{};
}

// The keyed database is kept for the first run, which then need not derive
// the key again.
void checkDatabaseServes(c_n_gamen& mainWindow)
{
    const DesktopEnvironment& environment = mainWindow.environment();
    std::unique_ptr<KeyedDatabase> keyed = keyServingDatabase(environment.databasePath, environment.settingsPath);
    if (!keyed)
        refuse(databaseBrokenMessage(environment.databasePath));
    mainWindow.keepKeyedDatabase(std::move(keyed));
}

void roundWorkButtons(c_n_gamen& mainWindow)
{
    for (PictureButton* button :
         {mainWindow.in_file_select, mainWindow.Command3, mainWindow.Command2, mainWindow.Command4})
        gfnRoundWindow(*button, 20, 100);
}

}  // namespace

StartupSequence::StartupSequence() = default;
StartupSequence::~StartupSequence() = default;

bool StartupSequence::run(c_n_gamen& mainWindow)
{
    const DesktopEnvironment& environment = mainWindow.environment();
    try {
        if (!checkOnlyInstance(environment.instanceLockPath))
            refuse(alreadyRunningMessage());
        if (auto missing = databaseFileMissingMessage(environment.databasePath, executableName()))
            refuse(*missing);
        gfnCheckExcelRunning(mainWindow);
        checkDatabaseServes(mainWindow);
        gfnMsgBox(spreadsheetWarningMessage(), button_set::kNotice, programTitle());
        roundWorkButtons(mainWindow);
    } catch (const Refused&) {
        return false;
    } catch (...) {
        // Whatever else failed, the user is told the database is broken.
        gfnMsgBox(databaseBrokenMessage(environment.databasePath), button_set::kNotice, programTitle());
        return false;
    }
    mainWindow.move(0, 0);
    mainWindow.show();
    return true;
}

bool StartupSequence::checkOnlyInstance(const QString& lockPath)
{
    auto lock = std::make_unique<QLockFile>(lockPath);
    // Held as long as the program runs, however long: only a lock whose
    // program has gone is taken over.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_instanceLock = std::move(lock);
        return true;
    }
    if (lock->error() == QLockFile::LockFailedError)
        return false;
    throw std::runtime_error("the instance lock cannot be written");
}

void StartupSequence::gfnCheckExcelRunning(const c_n_gamen& mainWindow) const
{
    std::optional<QString> running;
    try {
        if (const auto& probe = mainWindow.environment().spreadsheetProbe)
            running = probe->runningSpreadsheetApplication();
    } catch (...) {
        // A probe that cannot look finds nothing.
    }
    if (running)
        refuse(spreadsheetRunningMessage());
}

}  // namespace nupera::ui
