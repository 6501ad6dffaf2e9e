#include "gui/workbook/workbook_selection.h"

#include "base/program_title.h"
#include "engine/error_report.h"
#include "engine/kept_workbook.h"
#include "formats/workbook/workbook_file.h"
#include "gui/settings/column_settings_panel.h"
#include "gui/shell/main_window.h"
#include "gui/widgets/drawn_window.h"
#include "gui/widgets/message_box.h"
#include "gui/widgets/picture_button.h"
#include "gui/workbook/file_chooser.h"
#include "gui/workbook/preview_grid.h"
#include "gui/workbook/reading_window.h"
#include "gui/workbook/sheet_preview.h"
#include "gui/workbook/xls_file_list.h"

#include <QElapsedTimer>
#include <QTimer>

#include <memory>

namespace nupera::ui {
namespace {

void notify(const QString& message) { gfnMsgBox(message, button_set::kNotice, programTitle()); }

QString tooManySheetsNotice(int sheetCount)
{
    return QStringLiteral("このブックには %1 のシートがあります。\n\n選択できるのは最初の %2 シートだけです。")
        .arg(sheetCount)
        .arg(WorkbookSelection::kSheetNameRoom);
}

}  // namespace

WorkbookSelection::WorkbookSelection(c_n_gamen& mainWindow) : m_mainWindow(mainWindow)
{
    QObject::connect(m_mainWindow.in_file_select, &QAbstractButton::clicked, m_mainWindow.in_file_select,
                     [this] { in_file_select_Click(); });
    QObject::connect(m_mainWindow.Command3, &QAbstractButton::clicked, m_mainWindow.Command3,
                     [this] { Command3_Click(); });
}

WorkbookSelection::~WorkbookSelection() = default;

FileChooser& WorkbookSelection::Form2()
{
    if (!m_fileChooser) {
        m_fileChooser = std::make_unique<FileChooser>();
        QObject::connect(m_fileChooser.get(), &FileChooser::accepted, m_fileChooser.get(),
                         [this](const QString& path) { acceptWorkbook(path); });
    }
    return *m_fileChooser;
}

ReadingWindow& WorkbookSelection::Form1()
{
    if (!m_readingWindow)
        m_readingWindow = std::make_unique<ReadingWindow>();
    return *m_readingWindow;
}

void WorkbookSelection::in_file_select_Click()
{
    m_mainWindow.keepWorkbook(nullptr);
    シート表示初期化();
    m_mainWindow.c_n_gamen_cls();
    m_mainWindow.Text_in_file->clear();
    Form2().Text1->clear();
    Form2().show();
    Form2().raise();
    Form2().activateWindow();
    Form2().FileList->refresh();
}

void WorkbookSelection::acceptWorkbook(const QString& path)
{
    m_mainWindow.Text_in_file->setText(path);
    Form2().hide();
    gfnListSheets();
}

void WorkbookSelection::gfnListSheets()
{
    m_sheetNames.clear();
    m_mainWindow.Combo1->clear();
    m_mainWindow.Combo1->clearEditText();
    QStringList names;
    m_mainWindow.keepWorkbook(nullptr);  // another workbook's goes before this one is read
    try {
        auto workbook = std::make_unique<KeptWorkbook>(m_mainWindow.Text_in_file->text());
        names = workbook->workbook().worksheetNames();
        m_mainWindow.keepWorkbook(std::move(workbook));
    } catch (const Error& error) {
        listingFailed(errorReport(error));
        return;
    }
    const int sheetCount = static_cast<int>(names.size());
    m_sheetNames = names.mid(0, kSheetNameRoom);
    m_mainWindow.Combo1->addItems(m_sheetNames);
    // Nothing is preselected: the text stays empty until the user picks one.
    m_mainWindow.Combo1->setCurrentIndex(-1);
    m_mainWindow.Combo1->clearEditText();
    m_mainWindow.Combo1->show();
    m_mainWindow.Label2->show();
    m_mainWindow.Command3->show();
    if (sheetCount > kSheetNameRoom)
        notify(tooManySheetsNotice(sheetCount));

    m_mainWindow.activateWindow();
    m_mainWindow.Combo1->setFocus();
    dropListOpen();
}

// The list drops open once the handlers have returned, as a key sent to the
// list would open it, and once the main window has the focus again: a list
// opened while the window manager still moves the focus from the chooser
// takes the keyboard with it, and the main window is left without keys.
void WorkbookSelection::dropListOpen()
{
    constexpr int kPollMs = 20;
    constexpr int kLongestWaitMs = 1000;
    QComboBox* list = m_mainWindow.Combo1;
    auto* poll = new QTimer(list);
    poll->setInterval(kPollMs);
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(poll, &QTimer::timeout, list, [this, list, poll, waited] {
        if (!m_mainWindow.isActiveWindow() && waited->elapsed() < kLongestWaitMs)
            return;
        poll->deleteLater();
        poll->stop();
        if (list->isVisible())
            list->showPopup();
    });
    poll->start();
}

// A workbook that cannot be read leaves the main window as the opening of
// the chooser left it, without a path, so the user can choose again.
void WorkbookSelection::listingFailed(const QString& message)
{
    notify(message);
    m_mainWindow.Text_in_file->clear();
    シート表示初期化();
    m_mainWindow.in_file_select->setEnabled(true);
}

bool WorkbookSelection::sheetChoiceRefused()
{
    const QString chosen = m_mainWindow.Combo1->currentText();
    if (chosen.isEmpty()) {
        notify(QStringLiteral("シート名を選択して下さい"));
        return true;
    }
    if (!m_sheetNames.contains(chosen, Qt::CaseSensitive)) {
        notify(QStringLiteral("シート名をリストボックスから選択して下さい"));
        m_mainWindow.Combo1->clearEditText();
        return true;
    }
    return false;
}

void WorkbookSelection::Command3_Click()
{
    if (sheetChoiceRefused())
        return;
    m_mainWindow.c_n_gamen_cls();
    m_mainWindow.事前処理();
    m_mainWindow.MSFlexGrid1->clearCells();
    読込中画面表示();
    m_mainWindow.MSFlexGrid1->hide();
    loadChosenSheet();
}

void WorkbookSelection::loadChosenSheet()
{
    cell::SheetGrid sheet;
    try {
        const QString path = m_mainWindow.Text_in_file->text();
        std::unique_ptr<KeptWorkbook> workbook = KeptWorkbook::keptOrOpened(m_mainWindow.takeKeptWorkbook(), path);
        sheet = workbook->workbook().worksheet(m_mainWindow.Combo1->currentText()).readGrid();
        m_mainWindow.keepWorkbook(std::move(workbook));
    } catch (const Error& error) {
        loadFailed(errorReport(error));
        return;
    }
    m_mainWindow.グリッド行数 = showSheetPreview(sheet, *m_mainWindow.MSFlexGrid1);
    m_mainWindow.MSFlexGrid1->show();
    m_mainWindow.show();
    m_mainWindow.gfnShowSettings();
    読込中画面消去();
    m_mainWindow.事後処理();
    // Where the user goes next: the address column.
    m_mainWindow.activateWindow();
    m_mainWindow.settingsPanel().Text1->setFocus(Qt::OtherFocusReason);
}

// A sheet that cannot be read leaves the sheet list shown and the buttons
// usable, but no preview: there is no sheet to run on until one is loaded.
void WorkbookSelection::loadFailed(const QString& message)
{
    notify(message);
    読込中画面消去();
    m_mainWindow.show();
    m_mainWindow.settingsPanel().hideAll();
    m_mainWindow.事後処理();
    m_mainWindow.Command2->setEnabled(false);
}

void WorkbookSelection::読込中画面表示()
{
    ReadingWindow& reading = Form1();
    reading.Text1->setText(QStringLiteral("ファイル名： ") + m_mainWindow.Text_in_file->text());
    reading.Text2->setText(QStringLiteral("シート名： ") + m_mainWindow.Combo1->currentText() +
                           QStringLiteral(" を読込中です。"));
    reading.Text3->setText(QStringLiteral("暫くお待ち下さい。"));
    reading.show();
    m_mainWindow.hide();
    // Drawn before the reading keeps the event loop waiting.
    waitUntilDrawn(reading);
}

void WorkbookSelection::読込中画面消去()
{
    if (m_readingWindow)
        m_readingWindow->hide();
}

void WorkbookSelection::シート表示初期化()
{
    m_mainWindow.Combo1->hide();
    m_mainWindow.Label2->hide();
    m_mainWindow.settingsPanel().hideAll();
    m_mainWindow.MSFlexGrid1->clearCells();
    m_mainWindow.MSFlexGrid1->hide();
    m_mainWindow.Command3->hide();
    m_mainWindow.Command2->setEnabled(false);
}

}  // namespace nupera::ui
