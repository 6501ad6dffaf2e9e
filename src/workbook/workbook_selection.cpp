/*
 * Builds the chooser and the reading window on first request and returns a reference to the same
 * object on later calls. The event handlers have empty bodies.
 */
#include "workbook/workbook_selection.h"

#include "shell/main_window.h"
#include "workbook/file_chooser.h"
#include "workbook/reading_window.h"

namespace nupera::ui {

// Placeholders until the chooser and the sheet load are built.
WorkbookSelection::WorkbookSelection(c_n_gamen& mainWindow) : m_mainWindow(mainWindow) {}
WorkbookSelection::~WorkbookSelection() = default;

void WorkbookSelection::in_file_select_Click() {}
void WorkbookSelection::gfnListSheets() {}
void WorkbookSelection::Command3_Click() {}
void WorkbookSelection::シート表示初期化() {}

FileChooser& WorkbookSelection::Form2()
{
    // Testing first keeps a second call from replacing the object and leaving earlier references
    // dangling.
    if (!m_fileChooser)
        m_fileChooser = std::make_unique<FileChooser>();
    return *m_fileChooser;
}

ReadingWindow& WorkbookSelection::Form1()
{
    if (!m_readingWindow)
        m_readingWindow = std::make_unique<ReadingWindow>();
    return *m_readingWindow;
}

}  // namespace nupera::ui
