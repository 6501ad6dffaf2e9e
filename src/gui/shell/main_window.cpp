/*
 * Builds the main window's controls at fixed twips positions, with the sheet controls and the
 * preview hidden, and then the objects that handle the work. Requests on the window pass on to
 * these objects: settings calls to the panel, closing to Shutdown. During a run the window trades
 * places with the processing window. It also holds a keyed database and an open workbook, each
 * handed over once to whoever takes it.
 */
#include "gui/shell/main_window.h"

#include "base/program_title.h"
#include "engine/keyed_database.h"
#include "engine/kept_workbook.h"
#include "gui/settings/column_settings_panel.h"
#include "gui/settings/run_command.h"
#include "gui/shell/processing_window.h"
#include "gui/shell/shutdown.h"
#include "gui/widgets/drawn_window.h"
#include "gui/widgets/picture_button.h"
#include "gui/widgets/twips.h"
#include "gui/widgets/window_style.h"
#include "gui/workbook/preview_grid.h"
#include "gui/workbook/workbook_selection.h"

#include <QCloseEvent>

namespace nupera::ui {
namespace {

QString mainWindowCaption()
{
    // The full-width spaces push the text away from the caption's left edge; the program title
    // follows in angle brackets.
    return QString(24, QChar(0x3000)) + QStringLiteral("北海道の住所を郵政の表記に") + QString(5, QLatin1Char(' ')) +
           QStringLiteral("<") + programTitle() + QStringLiteral(">");
}

}  // namespace

c_n_gamen::c_n_gamen(DesktopEnvironment environment, QWidget* parent)
    : QWidget(parent),
      m_environment(std::move(environment))
{
    setObjectName(QStringLiteral("c_n_gamen"));
    setWindowTitle(mainWindowCaption());
    setBackgroundColor(*this, window_color::kLightViolet);
    setFont(programFont());
    resize(pixels(8820), pixels(7200));
    move(0, 0);

    createFileControls();
    createSheetListControls();
    MSFlexGrid1 = new PreviewGrid(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    placeAt(*MSFlexGrid1, 120, 2040, 8535, 1335);
    MSFlexGrid1->hide();
    m_settingsPanel = std::make_unique<ColumnSettingsPanel>(*this);
    createWorkButtons();

    // The handlers come after the controls: Shutdown connects to Command4 in its constructor, so
    // createWorkButtons must already have run.
    m_workbookSelection = std::make_unique<WorkbookSelection>(*this);
    m_runCommand = std::make_unique<RunCommand>(*this);
    m_shutdown = std::make_unique<Shutdown>(*this);
}

// Defined here, where the types the header only declares are complete, as the unique_ptr members
// need for deletion. These members are destroyed before QWidget deletes the child controls, so the
// handlers go while their controls still exist.
c_n_gamen::~c_n_gamen() = default;

void c_n_gamen::createFileControls()
{
    Label1 = new QLabel(QStringLiteral("対象エクセル名選択して下さい"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    placeAt(*Label1, 240, 120, 5295, 255);

    Text_in_file = new QLineEdit(this);
    Text_in_file->setObjectName(QStringLiteral("Text_in_file"));
    // Only the chooser writes the path; the user can still select and copy it.
    Text_in_file->setReadOnly(true);
    // Left, top, width and height in twips: the box ends at 120 + 6900 = 7020, which leaves a gap
    // of 60 before the button at 7080.
    placeAt(*Text_in_file, 120, 360, 6900, 735);

    in_file_select = new PictureButton(QStringLiteral("ファイル検索"), this);
    in_file_select->setObjectName(QStringLiteral("in_file_select"));
    placeAt(*in_file_select, 7080, 360, 1500, 615);
}

void c_n_gamen::createSheetListControls()
{
    Label2 = new QLabel(QStringLiteral("対象シートを選択して下さい"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    // A changed copy of the label's own font, so family and size stay those the window passes
    // down.
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    placeAt(*Label2, 240, 1200, 7095, 255);
    Label2->hide();

    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    // Pressing Enter on a typed name must not add it to the list of sheets.
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    // What the user types stays as typed: a completion would turn "my sheet"
    // into "My Sheet", or "Sheet" into "Sheet2", and load a sheet not asked for.
    Combo1->setCompleter(nullptr);
    setBoxColor(*Combo1, window_color::kLightYellow);
    placeAt(*Combo1, 120, 1440, 6900, 300);
    Combo1->hide();

    Command3 = new PictureButton(QStringLiteral("シート決定"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    placeAt(*Command3, 7080, 1440, 1500, 495);
    Command3->hide();
}

void c_n_gamen::createWorkButtons()
{
    Command2 = new PictureButton(QStringLiteral("処理開始"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    placeAt(*Command2, 3120, 6360, 2600, 615);
    Command2->setEnabled(false);

    Command4 = new PictureButton(QStringLiteral("終了"), this);
    Command4->setObjectName(QStringLiteral("Command4"));
    placeAt(*Command4, 6000, 6360, 2600, 615);
}

void c_n_gamen::事前処理()
{
    Command2->setEnabled(false);
    Command3->setEnabled(false);
    Command4->setEnabled(false);
    in_file_select->setEnabled(false);
}

// Command2 is enabled even if it was disabled before 事前処理. A caller that wants it disabled must do
// so after this call, not before.
void c_n_gamen::事後処理()
{
    Command2->setEnabled(true);
    Command3->setEnabled(true);
    Command4->setEnabled(true);
    in_file_select->setEnabled(true);
}

// The window has no parent, so hiding the main window does not hide it too, and Shutdown finds it
// among the top-level windows when it closes the others.
ProcessingWindow& c_n_gamen::処理中画面()
{
    if (!m_processingWindow)
        m_processingWindow = std::make_unique<ProcessingWindow>();
    return *m_processingWindow;
}

// Each window is drawn before the work that follows its showing: the rows
// of the run, the save.
void c_n_gamen::処理中画面表示()
{
    // Shown before the main window hides, so the swap never leaves the screen without either;
    // 処理中画面消去 keeps the same order.
    処理中画面().show();
    hide();
    waitUntilDrawn(処理中画面());
}

void c_n_gamen::処理中画面消去()
{
    show();
    // Asks the pointer and not 処理中画面(), which would create a window only to hide it when none was
    // shown yet.
    if (m_processingWindow)
        m_processingWindow->hide();
    waitUntilDrawn(*this);
}

void c_n_gamen::c_n_gamen_cls() { m_settingsPanel->c_n_gamen_cls(); }

void c_n_gamen::gfnShowSettings() { m_settingsPanel->gfnShowSettings(); }

void c_n_gamen::シート表示初期化() { m_workbookSelection->シート表示初期化(); }

void c_n_gamen::gfnReleaseExcel()
{
    // The run's workbook is owned by the run and released by the unwinding
    // of its failure; nothing is left open here and no other program is touched.
}

void c_n_gamen::keepKeyedDatabase(std::unique_ptr<KeyedDatabase> database) { m_keyedDatabase = std::move(database); }

// The move leaves the member null, so a second call returns nullptr and the caller must be ready
// for that.
std::unique_ptr<KeyedDatabase> c_n_gamen::takeKeyedDatabase() { return std::move(m_keyedDatabase); }

// A workbook still held is destroyed when another, or nullptr, replaces it.
void c_n_gamen::keepWorkbook(std::unique_ptr<KeptWorkbook> workbook) { m_keptWorkbook = std::move(workbook); }

std::unique_ptr<KeptWorkbook> c_n_gamen::takeKeptWorkbook() { return std::move(m_keptWorkbook); }

void c_n_gamen::closeByProgram() { m_shutdown->closeAllWindows(); }

void c_n_gamen::gfnEnableCloseButton(QWidget& window, int flag) { setCloseButtonEnabled(window, flag != 0); }

// Shutdown accepts or ignores the event; ignored, the window stays open. The close() made by
// closeAllWindows comes through here too and is accepted without a question.
void c_n_gamen::closeEvent(QCloseEvent* event) { m_shutdown->closeRequested(*event); }

}  // namespace nupera::ui
