/*
 * Handles a click on Command2 from the first check to the end of the conversion. The checks run in
 * a fixed order and the first refusal ends the click, so the user gets one message at a time. When
 * all pass, the panel's state is copied into a 変換設定, the address column is marked in the preview
 * and the user is asked to confirm. Only then are the choices stored and the run started, with the
 * main window's buttons disabled around it.
 */
#include "gui/settings/run_command.h"

#include "base/error.h"
#include "base/program_title.h"
#include "base/save_target.h"
#include "engine/column_text.h"
#include "engine/conflict_rules.h"
#include "engine/error_report.h"
#include "engine/run_confirmation.h"
#include "gui/settings/column_settings_panel.h"
#include "gui/settings/window_run.h"
#include "gui/shell/main_window.h"
#include "gui/widgets/message_box.h"
#include "gui/widgets/picture_button.h"
#include "gui/workbook/preview_grid.h"

#include <algorithm>
#include <exception>

namespace nupera::ui {
namespace {

constexpr Rgb kPlainBackground{255, 255, 255};
constexpr Rgb kAddressHighlight{255, 255, 102};
constexpr int kHighlightedRows = 6;

void notice(const QString& message) { gfnMsgBox(message, button_set::kNotice, programTitle()); }

}  // namespace

RunCommand::RunCommand(c_n_gamen& mainWindow) : m_mainWindow(mainWindow)
{
    // Command2 must exist before a RunCommand is constructed.
    QObject::connect(m_mainWindow.Command2, &PictureButton::clicked, m_mainWindow.Command2,
                     [this] { Command2_Click(); });
}

void RunCommand::Command2_Click()
{
    try {
        // The order matters: the column checks may rewrite the boxes, so currentChoices reads them
        // only after those checks have passed.
        if (!columnChecksPass() || !preconditionsHold() || !noConflict(currentChoices()) || !workbookMayBeSaved())
            return;
        confirmAndRun();
    } catch (const Error& error) {
        reportErrorAndEnd(error);
    } catch (const std::exception& failure) {
        // Any other standard exception is wrapped in an Error, so that both kinds are reported and
        // end the program in the same way.
        reportErrorAndEnd(Error(ErrorCode::RunFailedUnexpectedly, QString::fromLocal8Bit(failure.what())));
    }
}

bool RunCommand::columnChecksPass()
{
    ColumnSettingsPanel& panel = m_mainWindow.settingsPanel();
    // Column 0 of the grid is not a sheet column: a grid of 11 columns stands for 10.
    const int sheetColumns = m_mainWindow.MSFlexGrid1->columns() - 1;
    // The panel's checks return true on failure, hence the negations; the first failure skips the
    // rest.
    return !panel.対象住所列チェック(sheetColumns) && !panel.変換後住所列チェック() && !panel.郵便番号列チェック();
}

bool RunCommand::preconditionsHold()
{
    if (m_mainWindow.Text_in_file->text().isEmpty()) {
        notice(QStringLiteral("対象ファイルを選択してから、このボタンを押して下さい"));
        return false;
    }
    if (m_mainWindow.Combo1->currentText().isEmpty()) {
        notice(QStringLiteral("対象シートを選択してから、このボタンを押して下さい"));
        return false;
    }
    return true;
}

bool RunCommand::noConflict(const 変換設定& choices)
{
    // The values are passed by position, so their order matters. An empty result means no
    // conflict.
    const std::optional<Conflict> conflict =
        findConflict(ColumnChoices{choices.addressColumn, choices.outputColumn, choices.postalColumn,
                                   choices.writeToOtherColumn, choices.writePostalCode});
    if (conflict)
        notice(conflict->message);
    return !conflict;
}

bool RunCommand::workbookMayBeSaved()
{
    // Caught here, the refusal does not reach Command2_Click, whose handler would close the
    // program.
    try {
        checkSaveTarget(m_mainWindow.Text_in_file->text());
    } catch (const Error& refusal) {
        notice(errorReport(refusal));
        return false;
    }
    return true;
}

void RunCommand::highlightAddressColumn()
{
    PreviewGrid& grid = *m_mainWindow.MSFlexGrid1;
    // Clears the marks of an earlier click, which may have had another address column. Row 0 and
    // column 0 are left as they are.
    for (int row = 1; row < grid.rows(); ++row) {
        for (int column = 1; column < grid.columns(); ++column)
            grid.setCellBackground(row, column, kPlainBackground);
    }
    // The column checks made the address column one of the sheet's columns.
    const int addressColumn = columnNumberOf(m_mainWindow.settingsPanel().Text1->text());
    // With 4 grid rows, rows 1 to 3 are marked; with 20, rows 1 to 6.
    const int lastRow = std::min(grid.rows() - 1, kHighlightedRows);
    for (int row = 1; row <= lastRow; ++row)
        grid.setCellBackground(row, addressColumn, kAddressHighlight);
}

void RunCommand::confirmAndRun()
{
    const 変換設定 choices = currentChoices();
    const QString question =
        runConfirmation(choices, m_mainWindow.グリッド行数 - 1, m_mainWindow.MSFlexGrid1->columns() - 1);
    // Marked before the question, so that the user sees the column while deciding; the marks stay
    // after a refusal.
    highlightAddressColumn();
    if (gfnMsgBox(question, button_set::kQuestion, programTitle()) != 1)
        return;
    // Stored only after the answer 1, so settings() keeps the earlier choices when the user
    // declines.
    m_settings = choices;
    m_mainWindow.事前処理();
    ヌペラ処理(m_mainWindow, m_settings);
    // Skipped when the run throws: the buttons then stay disabled while Command2_Click reports the
    // error and closes the program.
    m_mainWindow.事後処理();
}

// Texts are copied even from hidden boxes. Of each pair of option flags exactly one is true, as
// the options of a frame exclude each other and one starts selected.
変換設定 RunCommand::currentChoices() const
{
    const ColumnSettingsPanel& panel = m_mainWindow.settingsPanel();
    変換設定 choices;
    choices.workbookPath = m_mainWindow.Text_in_file->text();
    choices.sheetName = m_mainWindow.Combo1->currentText();
    choices.addressColumn = panel.Text1->text();
    choices.outputColumn = panel.Text2->text();
    choices.postalColumn = panel.Text3->text();
    choices.overwriteAddress = panel.Option1->isChecked();
    choices.writeToOtherColumn = panel.Option2->isChecked();
    choices.writePostalCode = panel.Option3->isChecked();
    choices.noPostalCode = panel.Option4->isChecked();
    choices.withPrefecture = panel.Option5->isChecked();
    choices.withoutPrefecture = panel.Option6->isChecked();
    choices.withHyphen = panel.Option7->isChecked();
    choices.withoutHyphen = panel.Option8->isChecked();
    return choices;
}

void RunCommand::reportErrorAndEnd(const Error& error)
{
    notice(errorReport(error));
    m_mainWindow.gfnReleaseExcel();
    m_mainWindow.closeByProgram();
}

}  // namespace nupera::ui
