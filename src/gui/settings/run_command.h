#pragma once

// Command2, the run command: the column checks, the preconditions and the
// conflict rules, the confirmation, then the run in the window. It is the
// error boundary of a whole conversion: an error is reported and ends the
// program, leaving the workbook file as it was.

#include "engine/conversion_settings.h"

#include <QString>

namespace nupera {
class Error;
}

namespace nupera::ui {

class c_n_gamen;

class RunCommand {
public:
    explicit RunCommand(c_n_gamen& mainWindow);

    void Command2_Click();

    // The choices of the last acknowledged confirmation.
    const 変換設定& settings() const { return m_settings; }

private:
    // Steps of one click; false where the click ends without a run.
    bool columnChecksPass();
    bool preconditionsHold();
    bool noConflict(const 変換設定& choices);
    // After the checks of the settings: the workbook is not read-only, has
    // no second name and is not open in another program. The refusal is a
    // notice with its number; the program goes on, so that the user can
    // close the other program and try again.
    bool workbookMayBeSaved();
    void highlightAddressColumn();
    void confirmAndRun();

    // The panel's texts and options as they stand, with the workbook and sheet.
    変換設定 currentChoices() const;
    void reportErrorAndEnd(const Error& error);

    c_n_gamen& m_mainWindow;
    変換設定 m_settings;
};

}  // namespace nupera::ui
