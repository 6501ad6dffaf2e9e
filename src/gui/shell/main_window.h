#pragma once

// The main window c_n_gamen: the workbook path, the sheet list, the preview
// grid, the column settings and the three work buttons. The window holds the
// controls and the state the handlers share; the handlers themselves live
// with their parts (the chooser and the sheet load in gui/workbook/, the panel
// and the run command in gui/settings/, the start and the end in gui/shell/).
//
// This window is the hub of the three window folders, which form one layer.
// The handlers that may reach into it, its controls, グリッド行数 and the
// parts below, are: WorkbookSelection (in_file_select, the sheet list and
// Command3), RunCommand and the window run (Command2), Shutdown (Command4 and
// the close box) and the start-up sequence. Nothing below gui/ includes this
// header, and the shared widgets of gui/widgets/ know nothing of it.

#include "system/desktop_environment.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <memory>

namespace nupera {
class KeyedDatabase;
class KeptWorkbook;
}

namespace nupera::ui {

class ColumnSettingsPanel;
class PictureButton;
class PreviewGrid;
class ProcessingWindow;
class RunCommand;
class Shutdown;
class WorkbookSelection;

class c_n_gamen : public QWidget {
    Q_OBJECT
public:
    explicit c_n_gamen(DesktopEnvironment environment, QWidget* parent = nullptr);
    ~c_n_gamen() override;

    const DesktopEnvironment& environment() const { return m_environment; }

    // The workbook (the file chooser's part).
    QLabel* Label1 = nullptr;
    QLineEdit* Text_in_file = nullptr;
    PictureButton* in_file_select = nullptr;

    // The sheet list and the sheet load.
    QLabel* Label2 = nullptr;
    QComboBox* Combo1 = nullptr;
    PictureButton* Command3 = nullptr;

    // The preview: row 0 headings, column 0 row numbers, rows 1 … 5 the sheet.
    PreviewGrid* MSFlexGrid1 = nullptr;
    // The grid's row count right after the whole sheet was read, heading
    // row included: the sheet has グリッド行数 − 1 rows.
    int グリッド行数 = 0;

    // The run and the end.
    PictureButton* Command2 = nullptr;
    PictureButton* Command4 = nullptr;

    ColumnSettingsPanel& settingsPanel() { return *m_settingsPanel; }
    WorkbookSelection& workbookSelection() { return *m_workbookSelection; }
    RunCommand& runCommand() { return *m_runCommand; }

    // Long operations are bracketed: the work buttons are disabled before
    // and enabled after, whatever state they had.
    void 事前処理();
    void 事後処理();

    // The processing window replaces the main window during a run.
    void 処理中画面表示();
    void 処理中画面消去();
    // Created on first use, then only hidden and shown.
    ProcessingWindow& 処理中画面();
    bool has処理中画面() const { return m_processingWindow != nullptr; }

    // The column settings reset, and the part of the panel a loaded sheet shows.
    void c_n_gamen_cls();
    void gfnShowSettings();

    // Hides the sheet list, the preview and the settings; disables Command2.
    void シート表示初期化();

    // Discards the open, unsaved workbook of a failed run; never touches
    // another program.
    void gfnReleaseExcel();

    // Takes the close box off a window (flag 0) or gives it back (any other flag).
    void gfnEnableCloseButton(QWidget& window, int flag);

    // The reference database the start-up check keyed, held until the first
    // run takes it (a later run opens its own).
    void keepKeyedDatabase(std::unique_ptr<KeyedDatabase> database);
    std::unique_ptr<KeyedDatabase> takeKeyedDatabase();

    // The workbook the sheet list opened, held for the preview and then the
    // run; nullptr lets go of it.
    void keepWorkbook(std::unique_ptr<KeptWorkbook> workbook);
    std::unique_ptr<KeptWorkbook> takeKeptWorkbook();

    // The end by the program itself (after a failed run): every other window
    // closed, then this one, asking nothing.
    void closeByProgram();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createFileControls();
    void createSheetListControls();
    void createWorkButtons();

    DesktopEnvironment m_environment;
    std::unique_ptr<ColumnSettingsPanel> m_settingsPanel;
    std::unique_ptr<WorkbookSelection> m_workbookSelection;
    std::unique_ptr<RunCommand> m_runCommand;
    std::unique_ptr<Shutdown> m_shutdown;
    std::unique_ptr<ProcessingWindow> m_processingWindow;
    std::unique_ptr<KeyedDatabase> m_keyedDatabase;
    std::unique_ptr<KeptWorkbook> m_keptWorkbook;
};

}  // namespace nupera::ui
