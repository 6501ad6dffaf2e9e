#pragma once

// Form2, the file chooser: a drive list, a directory list, a file list of
// "*.xls", "*.xlsx" and "*.xlsm" files, the chosen path and the two buttons. A path is taken only
// from a click that leaves exactly one file selected, and only after the
// user has confirmed it; then accepted() carries it to the main window.

#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>

namespace nupera::ui {

class DirectoryList;
class DriveList;
class PictureButton;
class XlsFileList;

class FileChooser : public QWidget {
    Q_OBJECT
public:
    FileChooser();

    DriveList* DrvList = nullptr;
    DirectoryList* DirList = nullptr;
    XlsFileList* FileList = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    PictureButton* CmdSearch = nullptr;
    PictureButton* CmdExit = nullptr;

    // The file list's directory and the file of the last click that left
    // exactly one file selected; never cleared.
    const QString& strSelectedDir() const { return m_selectedDir; }
    const QString& strSelectedFile() const { return m_selectedFile; }

    // The path the stored strings make.
    QString selectedPath() const;

    void DrvList_Change(const QString& rootPath);
    void FileList_Click();
    void CmdSearch_Click();
    void CmdExit_Click();

Q_SIGNALS:
    // The user confirmed this path; Form2 is still shown.
    void accepted(const QString& path);

protected:
    // The close box abandons the choice as CmdExit does; the window is kept.
    void closeEvent(QCloseEvent* event) override;

private:
    void createLists(QWidget& client);
    void createChoiceControls(QWidget& client);
    void connectHandlers();

    QString m_selectedDir;
    QString m_selectedFile;
};

}  // namespace nupera::ui
