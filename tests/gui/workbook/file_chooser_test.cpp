// The file chooser Form2 clicked through as a user would, on a folder of
// generated workbooks: what it lists, its refusals, the confirmation, and
// what it keeps from one opening to the next.

#include "gui/shell/main_window.h"
#include "gui/support/message_answerer.h"
#include "gui/widgets/picture_button.h"
#include "gui/workbook/directory_list.h"
#include "gui/workbook/drive_list.h"
#include "gui/workbook/file_chooser.h"
#include "gui/workbook/workbook_fixtures.h"
#include "gui/workbook/workbook_selection.h"
#include "gui/workbook/xls_file_list.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>

#include <memory>

using nupera::test::clickEntry;
using nupera::test::doubleClickEntry;
using nupera::test::entryTexts;
using nupera::test::MessageAnswerer;
using nupera::test::nativePath;
using nupera::ui::c_n_gamen;
using nupera::ui::DesktopEnvironment;
using nupera::ui::FileChooser;

namespace {
// Expected both when the last selected file is deselected and when CmdSearch is clicked while
// Text1 is empty. The tests compare the whole text, so changing a single character of the message
// fails them.
const QString kChooseFile = QStringLiteral("エクセルファイルを選択して下さい");
// Expected when a second file joins the selection through a Ctrl-click.
const QString kOnlyOneFile = QStringLiteral("選択できるエクセルファイルは１ファイルだけです");
// Expected when Text1 holds a path other than the one the last click in the list put there.
const QString kFromTheList = QStringLiteral("ファイルをリストから選択して下さい");

// Builds the confirmation around the path exactly as Text1 shows it, so callers pass a path with
// native separators, made by chosen(). Answer 0 to this question accepts the file and answer 1
// cancels.
QString question(const QString& path)
{
    return QStringLiteral("対象エクセルファイルは: \n\n") + path + QStringLiteral("\n\n　で良いですか？");
}
}  // namespace

// QtTest calls init before and cleanup after each test function and each data row, so a test
// starts with a new main window whose chooser has not been used. The workbooks are written once
// and shared, so a test that adds a file to the folder has to remove it again. Tests reach the
// chooser through openChooser and build their expected paths with chosen().
class FileChooserTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_files;
    // Held in canonical form because the path of a temporary directory can lead through a symbolic
    // link, while the lists report the resolved working directory.
    QString m_chooserFolder;
    // The working directory before the tests. It is restored at the end so that the process no
    // longer sits in the temporary folder when m_files deletes it, which some platforms refuse.
    QString m_startFolder;
    std::unique_ptr<c_n_gamen> m_window;

    // Opens the chooser by the same button the user clicks, so whatever the main window resets on
    // opening happens here too. It can be called again after the chooser was closed and then
    // returns the same object.
    FileChooser& openChooser()
    {
        m_window->in_file_select->click();
        FileChooser& chooser = m_window->workbookSelection().Form2();
        // QVERIFY expands to a plain return on failure, which does not compile in a function
        // returning a reference, hence the lambda. A failed wait is recorded, but leaves just the
        // lambda, and the calling test runs on.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(&chooser)); }();
        return chooser;
    }

    // The name may include a subfolder, as in "sub/c.xls".
    QString chosen(const QString& name) const { return nativePath(m_chooserFolder, name); }

private Q_SLOTS:
    void initTestCase()
    {
        // When a check in initTestCase fails, QtTest runs none of the test functions, so they can
        // rely on the folder and its workbooks.
        QVERIFY(m_files.isValid());
        QString failure;
        QVERIFY2(nupera::test::writeWorkbooks(m_files.path(), &failure), qPrintable(failure));
        // Has to follow writeWorkbooks: canonicalPath returns an empty string for a directory that
        // does not exist yet.
        m_chooserFolder = QDir(m_files.path() + QStringLiteral("/chooser")).canonicalPath();
        // Read before the working directory is changed below, or the original one would be lost.
        m_startFolder = QDir::currentPath();
        // The chooser's lists start where the program was started.
        QVERIFY(QDir::setCurrent(m_chooserFolder));
    }

    void cleanupTestCase() { QDir::setCurrent(m_startFolder); }

    void init()
    {
        m_window = std::make_unique<c_n_gamen>(DesktopEnvironment{});
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // QtTest calls this after a failed test as well, so no window reaches the next one.
    void cleanup() { m_window.reset(); }

    // The expected order puts a.xls before B.XLS. Sorting by character code would reverse them,
    // since 'B' is 66 and 'a' is 97.
    void listsTheWorkbooksOfTheWorkingDirectory()
    {
        FileChooser& chooser = openChooser();
        QCOMPARE(chooser.DirList->path(), QDir::toNativeSeparators(m_chooserFolder));
        QCOMPARE(chooser.FileList->path(), QDir::toNativeSeparators(m_chooserFolder));
        // Either letter case of the extension; no other file.
        QCOMPARE(entryTexts(*chooser.FileList), (QStringList{QStringLiteral("a.xls"), QStringLiteral("B.XLS")}));
        QVERIFY(nupera::test::entryNamed(*chooser.DirList, QStringLiteral("sub")));
        QVERIFY(chooser.Text1->text().isEmpty());
        // Modeless: the main window stays shown and usable behind it.
        QVERIFY(m_window->isVisible());
        QVERIFY(!chooser.isModal());
    }

    void aSingleClickChoosesTheFile()
    {
        // No answer is queued here, and the empty shown() at the end proves that a plain choice
        // opens no message.
        MessageAnswerer answerer;
        FileChooser& chooser = openChooser();
        clickEntry(*chooser.FileList, QStringLiteral("B.XLS"));
        QCOMPARE(chooser.Text1->text(), chosen(QStringLiteral("B.XLS")));
        QCOMPARE(chooser.strSelectedDir(), QDir::toNativeSeparators(m_chooserFolder));
        QCOMPARE(chooser.strSelectedFile(), QStringLiteral("B.XLS"));
        QVERIFY(answerer.shown().empty());
    }

    // The first click fills Text1 with a.xls. The Ctrl-click adds B.XLS, which makes two selected
    // files and brings the refusal. Afterwards the list has no selection at all, yet Text1 and
    // strSelectedFile still name a.xls, so the highlighted entry and the chosen file are separate
    // state.
    void twoFilesAreRefusedAndTheEarlierChoiceKept()
    {
        MessageAnswerer answerer;
        // Answers are queued before the step that opens the message.
        answerer.answer(0);
        FileChooser& chooser = openChooser();
        clickEntry(*chooser.FileList, QStringLiteral("a.xls"));
        clickEntry(*chooser.FileList, QStringLiteral("B.XLS"), Qt::ControlModifier);
        QCOMPARE(answerer.texts(), QStringList{kOnlyOneFile});
        QCOMPARE(answerer.shown().front().caption, QStringLiteral("2008 ヌペラ北海道"));
        QCOMPARE(answerer.shown().front().visibleButtons, 1);
        QVERIFY(chooser.FileList->selectedItems().isEmpty());
        QCOMPARE(chooser.Text1->text(), chosen(QStringLiteral("a.xls")));
        QCOMPARE(chooser.strSelectedFile(), QStringLiteral("a.xls"));
        QCOMPARE(answerer.unexpected(), 0);
    }

    // A Ctrl-click on a selected entry toggles it off, so the selection goes from one file to
    // none. The earlier path has to survive that, just as it survives the refusal of two files.
    void deselectingTheOnlyFileIsRefused()
    {
        MessageAnswerer answerer;
        answerer.answer(0);
        FileChooser& chooser = openChooser();
        clickEntry(*chooser.FileList, QStringLiteral("a.xls"));
        clickEntry(*chooser.FileList, QStringLiteral("a.xls"), Qt::ControlModifier);
        QCOMPARE(answerer.texts(), QStringList{kChooseFile});
        QCOMPARE(chooser.Text1->text(), chosen(QStringLiteral("a.xls")));
        QCOMPARE(answerer.unexpected(), 0);
    }

    void aClickBelowTheLastEntryChangesNothing_data()
    {
        QTest::addColumn<QStringList>("clickedBefore");
        QTest::newRow("a file selected") << QStringList{QStringLiteral("B.XLS")};
        QTest::newRow("nothing selected") << QStringList{};
    }

    void aClickBelowTheLastEntryChangesNothing()
    {
        QFETCH(QStringList, clickedBefore);
        MessageAnswerer answerer;
        FileChooser& chooser = openChooser();
        for (const QString& name : clickedBefore)
            clickEntry(*chooser.FileList, name);
        const QStringList selectedBefore = chooser.FileList->selectedNames();
        const QString textBefore = chooser.Text1->text();

        // Takes a point about two rows past the last entry. With two rows of 16 pixels the last
        // one spans 16 to 31, so the click lands at 31 + 32 = 63.
        const QRect last = chooser.FileList->visualItemRect(chooser.FileList->item(chooser.FileList->count() - 1));
        const QPoint below(last.center().x(), last.bottom() + last.height() * 2);
        // If the point lay outside the viewport, the clicks would miss the empty area and the test
        // would pass without testing anything.
        QVERIFY(chooser.FileList->viewport()->rect().contains(below));
        // A stock list view with extended selection drops its selection on a plain click in the
        // empty area. Here the selection has to stay, with and without Ctrl.
        QTest::mouseClick(chooser.FileList->viewport(), Qt::LeftButton, {}, below);
        QTest::mouseClick(chooser.FileList->viewport(), Qt::LeftButton, Qt::ControlModifier, below);
        // Gives a message that opens with a delay time to appear before the check that there was
        // none.
        QTest::qWait(50);

        QVERIFY(answerer.shown().empty());
        QCOMPARE(chooser.FileList->selectedNames(), selectedBefore);
        QCOMPARE(chooser.Text1->text(), textBefore);
    }

    // clicked is the entry clicked first and typed the text put into Text1 afterwards; an empty
    // value skips that step. textKept tells whether Text1 keeps its content after the refusal or
    // is emptied. In the first row the text is empty to begin with, so both outcomes look alike
    // there.
    void acceptingNeedsAPathFromTheList_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("textKept");
        QTest::newRow("nothing chosen") << QString() << QString() << kChooseFile << true;
        QTest::newRow("typed without a click") << QString() << QStringLiteral("/tmp/x.xls") << kFromTheList << false;
        QTest::newRow("clicked path edited")
            << QStringLiteral("a.xls") << QStringLiteral("A.xls") << kFromTheList << false;
    }

    void acceptingNeedsAPathFromTheList()
    {
        QFETCH(QString, clicked);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(bool, textKept);
        MessageAnswerer answerer;
        answerer.answer(0);
        FileChooser& chooser = openChooser();
        if (!clicked.isEmpty())
            clickEntry(*chooser.FileList, clicked);
        // A typed value on its own is used as it stands, while after a click it is taken as a name
        // in the chooser folder. The last row thus replaces the clicked path ending in a.xls by
        // one ending in A.xls, which shows that a difference in letter case is enough to be
        // refused.
        if (!typed.isEmpty())
            chooser.Text1->setText(clicked.isEmpty() ? typed : chosen(typed));
        // Read after the typing, so it is the text CmdSearch sees.
        const QString before = chooser.Text1->text();
        chooser.CmdSearch->click();
        QCOMPARE(answerer.texts(), QStringList{message});
        QCOMPARE(chooser.Text1->text(), textKept ? before : QString());
        QVERIFY(chooser.isVisible());
        QVERIFY(m_window->Text_in_file->text().isEmpty());
        QCOMPARE(answerer.unexpected(), 0);
    }

    void cancellingTheQuestionLeavesTheChooserOpen()
    {
        MessageAnswerer answerer;
        // 1 picks the second of the two buttons, which cancels.
        answerer.answer(1);
        FileChooser& chooser = openChooser();
        clickEntry(*chooser.FileList, QStringLiteral("a.xls"));
        chooser.CmdSearch->click();
        QCOMPARE(answerer.texts(), QStringList{question(chosen(QStringLiteral("a.xls")))});
        QCOMPARE(answerer.shown().front().visibleButtons, 2);
        QVERIFY(chooser.isVisible());
        QCOMPARE(chooser.Text1->text(), chosen(QStringLiteral("a.xls")));
        QVERIFY(m_window->Text_in_file->text().isEmpty());
        // Combo1 appears once sheets are listed, so its being hidden shows that no listing was
        // started.
        QVERIFY(m_window->Combo1->isHidden());
    }

    void confirmingHandsThePathToTheSheetList()
    {
        MessageAnswerer answerer;
        answerer.answer(0);
        FileChooser& chooser = openChooser();
        clickEntry(*chooser.FileList, QStringLiteral("a.xls"));
        // Lets the list and the text box repaint before the picture is taken. The result of save
        // is not checked, so a picture that cannot be written does not fail the test.
        QTest::qWait(50);
        chooser.grab().save(nupera::test::screenshotPath(QStringLiteral("form2_file_chosen")));
        chooser.CmdSearch->click();
        QCOMPARE(answerer.texts(), QStringList{question(chosen(QStringLiteral("a.xls")))});
        QCOMPARE(m_window->Text_in_file->text(), chosen(QStringLiteral("a.xls")));
        QVERIFY(chooser.isHidden());
        // The sheets are listed within the click on CmdSearch, so their names can be read as soon
        // as it returns.
        QCOMPARE(m_window->workbookSelection().gstrSheetNames(),
                 (QStringList{QStringLiteral("Data"), QStringLiteral("My Sheet")}));
        QVERIFY(m_window->Combo1->isVisible());
        QVERIFY(m_window->Label2->isVisible());
        QVERIFY(m_window->Command3->isVisible());
        QVERIFY(m_window->Combo1->currentText().isEmpty());
        // The drop-down may open later than the click returns, so its view is polled instead of
        // checked once.
        QTRY_VERIFY(m_window->Combo1->view()->isVisible());
        m_window->Combo1->hidePopup();
    }

    // Opening "sub" replaces the listing, so a.xls is no longer among the entries shown. The path
    // chosen earlier is still accepted, which means that acceptance must not depend on the current
    // listing.
    void movingAwayKeepsTheEarlierChoice()
    {
        MessageAnswerer answerer;
        answerer.answer(0);
        FileChooser& chooser = openChooser();
        clickEntry(*chooser.FileList, QStringLiteral("a.xls"));
        doubleClickEntry(*chooser.DirList, QStringLiteral("sub"));
        QCOMPARE(entryTexts(*chooser.FileList), QStringList{QStringLiteral("c.xls")});
        QCOMPARE(chooser.Text1->text(), chosen(QStringLiteral("a.xls")));
        chooser.CmdSearch->click();
        QCOMPARE(answerer.texts(), QStringList{question(chosen(QStringLiteral("a.xls")))});
        QCOMPARE(m_window->Text_in_file->text(), chosen(QStringLiteral("a.xls")));
        m_window->Combo1->hidePopup();
    }

    void leavingTheDirectoryListEntersTheHighlightedDirectory()
    {
        FileChooser& chooser = openChooser();
        // DirList needs the focus first, because the highlighted directory is entered when the
        // focus leaves the list. The single click just highlights "sub", as the unchanged path
        // below shows.
        chooser.DirList->setFocus(Qt::TabFocusReason);
        clickEntry(*chooser.DirList, QStringLiteral("sub"));
        QCOMPARE(chooser.DirList->path(), QDir::toNativeSeparators(m_chooserFolder));
        chooser.FileList->setFocus(Qt::TabFocusReason);
        QCOMPARE(chooser.DirList->path(), chosen(QStringLiteral("sub")));
        QCOMPARE(entryTexts(*chooser.FileList), QStringList{QStringLiteral("c.xls")});
        // Passing through again changes nothing: the open directory is highlighted.
        chooser.DirList->setFocus(Qt::TabFocusReason);
        chooser.FileList->setFocus(Qt::TabFocusReason);
        QCOMPARE(chooser.DirList->path(), chosen(QStringLiteral("sub")));
        // ".." leads back up.
        doubleClickEntry(*chooser.DirList, QStringLiteral(".."));
        QCOMPARE(chooser.DirList->path(), QDir::toNativeSeparators(m_chooserFolder));
    }

    void aDriveThatCannotBeEnteredIsLeftSilently()
    {
        MessageAnswerer answerer;
        FileChooser& chooser = openChooser();
        const QString before = chooser.DirList->path();
        const QString driveBefore = chooser.DrvList->drive();
        // With an empty drive the comparison at the end could pass on two empty strings.
        QVERIFY(!driveBefore.isEmpty());
        // This folder is not created, so the entry stands for a drive without a medium.
        const QString missing = m_files.path() + QStringLiteral("/no-medium");
        // Inserted right after the current entry, so that one press of the Down key lands on it:
        // with index 0 current, it becomes index 1.
        chooser.DrvList->insertItem(chooser.DrvList->currentIndex() + 1, QStringLiteral("no medium"), missing);
        chooser.DrvList->setFocus();
        QTest::keyClick(chooser.DrvList, Qt::Key_Down);
        // Both lists have to agree again: the directory is unchanged and the drive list has gone
        // back to the drive it showed before.
        QCOMPARE(chooser.DirList->path(), before);
        QCOMPARE(chooser.DrvList->drive(), driveBefore);
        QVERIFY(answerer.shown().empty());
    }

    void reopeningStartsWithoutAChoiceInTheSameDirectory()
    {
        MessageAnswerer answerer;
        // The first answer accepts the question for c.xls, the second dismisses the refusal after
        // the reopening.
        answerer.answer({0, 0});
        FileChooser& chooser = openChooser();
        doubleClickEntry(*chooser.DirList, QStringLiteral("sub"));
        clickEntry(*chooser.FileList, QStringLiteral("c.xls"));
        chooser.CmdSearch->click();
        QCOMPARE(m_window->Text_in_file->text(), chosen(QStringLiteral("sub/c.xls")));
        m_window->Combo1->hidePopup();

        FileChooser& again = openChooser();
        // The chooser is hidden and reused, not rebuilt, which is how it keeps the directory.
        QCOMPARE(&again, &chooser);
        QVERIFY(m_window->Text_in_file->text().isEmpty());
        QVERIFY(again.Text1->text().isEmpty());
        QVERIFY(m_window->Combo1->isHidden());
        QVERIFY(m_window->Command3->isHidden());
        QCOMPARE(again.DirList->path(), chosen(QStringLiteral("sub")));
        // The name of the last file outlives the reopening although Text1 is empty. The refusal
        // below therefore has to come from the empty text and not from this name.
        QCOMPARE(again.strSelectedFile(), QStringLiteral("c.xls"));
        again.CmdSearch->click();
        QCOMPARE(answerer.texts().last(), kChooseFile);
        QCOMPARE(answerer.unexpected(), 0);
    }

    void reopeningListsFilesAddedMeanwhile()
    {
        FileChooser& chooser = openChooser();
        chooser.CmdExit->click();
        const QString added = m_chooserFolder + QStringLiteral("/added.xls");
        // The file is added while the chooser is hidden, so it can be listed only if opening reads
        // the directory again.
        QVERIFY(QFile::copy(m_chooserFolder + QStringLiteral("/a.xls"), added));
        openChooser();
        QVERIFY(entryTexts(*chooser.FileList).contains(QStringLiteral("added.xls")));
        // The folder is shared with the other tests, some of which compare the complete listing.
        QFile::remove(added);
    }

    void exitAbandonsTheChoice()
    {
        MessageAnswerer answerer;
        FileChooser& chooser = openChooser();
        clickEntry(*chooser.FileList, QStringLiteral("a.xls"));
        chooser.CmdExit->click();
        QVERIFY(chooser.isHidden());
        QVERIFY(chooser.Text1->text().isEmpty());
        QVERIFY(chooser.FileList->selectedItems().isEmpty());
        QVERIFY(m_window->Text_in_file->text().isEmpty());
        QVERIFY(m_window->Combo1->isHidden());
        QVERIFY(!m_window->Command2->isEnabled());
        // The close box does the same and keeps the window for the next opening.
        openChooser();
        clickEntry(*chooser.FileList, QStringLiteral("a.xls"));
        // close() sends the window the same close event as its close box does.
        chooser.close();
        QVERIFY(chooser.isHidden());
        QVERIFY(chooser.Text1->text().isEmpty());
        QCOMPARE(&openChooser(), &chooser);
        QVERIFY(answerer.shown().empty());
    }
};

// Supplies main() with a QApplication. The moc file is included below because a class with
// Q_OBJECT defined in a source file needs its generated code in that same file.
QTEST_MAIN(FileChooserTest)
#include "file_chooser_test.moc"
