#pragma once

// Choosing the workbook and loading one of its sheets into the preview: the
// handlers of in_file_select and Command3, the file chooser Form2, the sheet
// list and the reading window Form1.

#include <QString>
#include <QStringList>

#include <memory>

namespace nupera::ui {

class c_n_gamen;
class FileChooser;
class ReadingWindow;

class WorkbookSelection {
public:
    // The sheet list has room for this many names; further sheets cannot be chosen.
    static constexpr int kSheetNameRoom = 256;

    explicit WorkbookSelection(c_n_gamen& mainWindow);
    ~WorkbookSelection();

    void in_file_select_Click();
    // Lists the worksheets of the workbook in Text_in_file into Combo1.
    void gfnListSheets();
    void Command3_Click();
    void シート表示初期化();

    // The names of the last listing, in order (positions 1 … gintSheetCount).
    const QStringList& gstrSheetNames() const { return m_sheetNames; }
    int gintSheetCount() const { return static_cast<int>(m_sheetNames.size()); }

    // Created on first use, then only hidden and shown.
    FileChooser& Form2();
    ReadingWindow& Form1();
    bool hasForm2() const { return m_fileChooser != nullptr; }
    bool hasForm1() const { return m_readingWindow != nullptr; }

private:
    void acceptWorkbook(const QString& path);
    void dropListOpen();
    void listingFailed(const QString& message);
    bool sheetChoiceRefused();
    void loadChosenSheet();
    void loadFailed(const QString& message);
    void 読込中画面表示();
    void 読込中画面消去();

    c_n_gamen& m_mainWindow;
    QStringList m_sheetNames;
    std::unique_ptr<FileChooser> m_fileChooser;
    std::unique_ptr<ReadingWindow> m_readingWindow;
};

}  // namespace nupera::ui
