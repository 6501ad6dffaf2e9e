/*
 * Lets the user pick one workbook by drive, directory and file, and hands the path on only after a
 * confirmation. A chosen drive moves the directory list, whose path feeds the file list; a click
 * there stores directory and name and writes their joined path into Text1. The confirm button
 * compares Text1 with the stored strings again before it emits accepted(). The window is hidden
 * rather than closed, so one object serves repeated choices.
 */
#include "gui/workbook/file_chooser.h"

#include "base/program_title.h"
#include "gui/widgets/message_box.h"
#include "gui/widgets/own_frame.h"
#include "gui/widgets/picture_button.h"
#include "gui/widgets/round_window.h"
#include "gui/widgets/twips.h"
#include "gui/widgets/window_style.h"
#include "gui/workbook/directory_list.h"
#include "gui/workbook/drive_list.h"
#include "gui/workbook/xls_file_list.h"

#include <QCloseEvent>
#include <QDir>

namespace nupera::ui {
namespace {

using window_color::kBlue;
using window_color::kLightViolet;
using window_color::kLightYellow;

QString chooserCaption() { return QString(29, QChar(0x3000)) + QStringLiteral("対象ファイル選択"); }

void notify(const QString& message) { gfnMsgBox(message, button_set::kNotice, programTitle()); }

}  // namespace

FileChooser::FileChooser()
{
    setObjectName(QStringLiteral("Form2"));
    // Framed by itself, as the other small windows: a window manager's frame
    // is not cut by the rounded region, and its corners would show black.
    OwnFrame& frame = OwnFrame::install(*this, FrameKind::Fixed);
    setWindowTitle(chooserCaption());
    setBackgroundColor(*this, kLightViolet);
    setFont(programFont());
    frame.setClientSize(QSize(pixels(9150), pixels(3885)));

    QWidget& client = frame.clientArea();
    createLists(client);
    createChoiceControls(client);
    // Needs both create functions to have run, since the widget pointers are null until then, and
    // comes before the first setPath() so that its signals are heard.
    connectHandlers();

    // The lists start where the program was started.
    const QString start = QDir::currentPath();
    DirList->setPath(start);
    DrvList->showDriveOf(start);
    // Takes DirList's own path, not start: if start could not be read, DirList has kept its former
    // path and the two lists must agree.
    FileList->setPath(DirList->path());

    gfnRoundWindow(*this, 20, 100);
    gfnRoundWindow(*CmdSearch, 20, 100);
    gfnRoundWindow(*CmdExit, 20, 100);
}

void FileChooser::createLists(QWidget& client)
{
    DrvList = new DriveList(&client);
    DrvList->setObjectName(QStringLiteral("DrvList"));
    placeAt(*DrvList, 0, 0, 4695, 300);

    DirList = new DirectoryList(&client);
    DirList->setObjectName(QStringLiteral("DirList"));
    placeAt(*DirList, 0, 480, 4815, 1980);

    FileList = new XlsFileList(&client);
    FileList->setObjectName(QStringLiteral("FileList"));
    placeAt(*FileList, 4920, 0, 4095, 2430);

    for (QWidget* list :
         {static_cast<QWidget*>(DrvList), static_cast<QWidget*>(DirList), static_cast<QWidget*>(FileList)})
        setBoxColor(*list, kLightYellow);
}

void FileChooser::createChoiceControls(QWidget& client)
{
    Label1 = new QLabel(QStringLiteral("選択エクセル名"), &client);
    Label1->setObjectName(QStringLiteral("Label1"));
    setBackgroundColor(*Label1, kLightViolet);
    setTextColor(*Label1, kBlue);
    // A copy of the label's current font, so that only the weight changes.
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    placeAt(*Label1, 360, 2520, 3015, 255);

    Text1 = new QLineEdit(&client);
    Text1->setObjectName(QStringLiteral("Text1"));
    setBoxColor(*Text1, kLightYellow);
    placeAt(*Text1, 120, 2760, 8895, 375);

    CmdSearch = new PictureButton(QStringLiteral("決定"), &client);
    CmdSearch->setObjectName(QStringLiteral("CmdSearch"));
    placeAt(*CmdSearch, 6720, 3360, 1080, 360);

    CmdExit = new PictureButton(QStringLiteral("中止"), &client);
    CmdExit->setObjectName(QStringLiteral("CmdExit"));
    placeAt(*CmdExit, 7860, 3360, 1080, 360);
}

void FileChooser::connectHandlers()
{
    connect(DrvList, &DriveList::driveChosen, this, &FileChooser::DrvList_Change);
    connect(DrvList, &DriveList::focusLost, this, [this] { FileList->setPath(DirList->path()); });
    connect(DirList, &DirectoryList::pathChanged, this, [this](const QString& path) { FileList->setPath(path); });
    connect(FileList, &XlsFileList::Click, this, &FileChooser::FileList_Click);
    connect(CmdSearch, &QAbstractButton::clicked, this, &FileChooser::CmdSearch_Click);
    connect(CmdExit, &QAbstractButton::clicked, this, &FileChooser::CmdExit_Click);
}

// FileList_Click() fills Text1 from this join and CmdSearch_Click() checks against it, so both
// must keep using the same form. Before the first choice it yields a lone separator, not an empty
// string.
QString FileChooser::selectedPath() const { return m_selectedDir + QDir::separator() + m_selectedFile; }

// The file list is not touched here; it follows through the pathChanged connection. Since
// showDriveOf() announces no change, putting the drive back does not call this handler again.
void FileChooser::DrvList_Change(const QString& rootPath)
{
    // A drive that cannot be entered (no medium, no permission) is left
    // silently: the list shows the directory's drive again.
    if (!DirList->setPath(rootPath))
        DrvList->showDriveOf(DirList->path());
}

// Only a selection of exactly one file changes the stored strings and Text1. If A was chosen and a
// click then leaves A and B selected, the notice appears and both still name A.
void FileChooser::FileList_Click()
{
    const QStringList selected = FileList->selectedNames();
    if (selected.isEmpty()) {
        notify(QStringLiteral("エクセルファイルを選択して下さい"));
        return;
    }
    if (selected.size() > 1) {
        notify(QStringLiteral("選択できるエクセルファイルは１ファイルだけです"));
        FileList->refresh();
        return;
    }
    m_selectedDir = FileList->path();
    m_selectedFile = selected.front();
    Text1->setText(selectedPath());
}

// Text1 can be typed into, so text that differs from the last clicked path is refused and cleared.
// Any answer but 1 leaves the window and the text as they are; after accepted() it is the receiver
// that hides the window.
void FileChooser::CmdSearch_Click()
{
    if (Text1->text().isEmpty()) {
        notify(QStringLiteral("エクセルファイルを選択して下さい"));
        return;
    }
    if (Text1->text() != selectedPath()) {
        notify(QStringLiteral("ファイルをリストから選択して下さい"));
        Text1->clear();
        return;
    }
    const QString question = QStringLiteral("対象エクセルファイルは: ") + QStringLiteral("\n\n") + Text1->text() +
                             QStringLiteral("\n\n") + QStringLiteral("　で良いですか？");
    if (gfnMsgBox(question, button_set::kQuestion, programTitle()) == 1)
        Q_EMIT accepted(Text1->text());
}

// The stored strings outlive this, so the emptied Text1 is what makes CmdSearch_Click() ask for a
// new choice next time.
void FileChooser::CmdExit_Click()
{
    Text1->clear();
    hide();
    FileList->refresh();
}

void FileChooser::closeEvent(QCloseEvent* event)
{
    // Without this Qt would go on to close the window itself; CmdExit_Click() hides it instead.
    event->ignore();
    CmdExit_Click();
}

}  // namespace nupera::ui
