#pragma once

// The checks before the user may work: the only instance, the reference
// database file present, no spreadsheet application running, the database
// opening and serving 北海道; then the warning, the rounded buttons and the
// main window at the top-left. A failed check is told and ends the program
// at once, without the exit question.

#include <QLockFile>

#include <memory>

namespace nupera::ui {

class c_n_gamen;

class StartupSequence {
public:
    StartupSequence();
    ~StartupSequence();

    // True when the main window has been shown; false when the program is
    // to end now.
    bool run(c_n_gamen& mainWindow);

private:
    bool checkOnlyInstance(const QString& lockPath);
    void gfnCheckExcelRunning(const c_n_gamen& mainWindow) const;

    // Held for the program's life: it keeps a second instance out.
    std::unique_ptr<QLockFile> m_instanceLock;
};

}  // namespace nupera::ui
