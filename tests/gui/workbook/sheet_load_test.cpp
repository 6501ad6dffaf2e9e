// The sheet list and the sheet load in the main window, on generated
// workbooks: the names listed, the preview's rows, headings and widths,
// the refusals of a sheet name, and the way back from a workbook or a sheet
// that cannot be read.

#include "gui/settings/column_settings_panel.h"
#include "gui/shell/main_window.h"
#include "gui/support/message_answerer.h"
#include "gui/widgets/picture_button.h"
#include "gui/workbook/file_chooser.h"
#include "gui/workbook/preview_grid.h"
#include "gui/workbook/reading_window.h"
#include "gui/workbook/workbook_fixtures.h"
#include "gui/workbook/workbook_selection.h"

#include <QAbstractItemView>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <memory>

using nupera::test::MessageAnswerer;
using nupera::ui::c_n_gamen;
using nupera::ui::DesktopEnvironment;
using nupera::ui::PreviewGrid;

// Drives the real main window through its widgets: a path goes into Text_in_file, the listing
// fills Combo1, and Command3 loads the sheet named there. The workbooks are written once and
// shared, while the window is made anew for every test and every data row, so no test sees
// another's state.
class SheetLoadTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_files;
    std::unique_ptr<c_n_gamen> m_window;

    // Only builds the path. The file need not exist, which the cases of a missing or a yet
    // uncopied workbook rely on.
    QString workbook(const QString& name) const { return nupera::test::nativePath(m_files.path(), name); }
    nupera::ui::WorkbookSelection& selection() { return m_window->workbookSelection(); }
    PreviewGrid& grid() { return *m_window->MSFlexGrid1; }

    // The state an accepted choice leaves: the path in Text_in_file, then the listing.
    void listSheetsOf(const QString& path)
    {
        // gfnListSheets takes no argument, so the path has to be in the field before the call.
        m_window->Text_in_file->setText(path);
        selection().gfnListSheets();
        // The list may drop open only once events are handled. Letting that happen and then
        // closing it keeps an open popup from catching the keys and clicks of the test that
        // follows.
        QApplication::processEvents();
        m_window->Combo1->hidePopup();
    }

    // Lists the sheets anew, then puts the name in as edited text rather than picking an entry, so
    // that names missing from the list can be tried too. The load is finished when click()
    // returns; the tests check its results straight after.
    void loadSheet(const QString& path, const QString& sheet)
    {
        listSheetsOf(path);
        m_window->Combo1->setEditText(sheet);
        m_window->Command3->click();
    }

    QStringList comboItems() const
    {
        QStringList items;
        for (int index = 0; index < m_window->Combo1->count(); ++index)
            items << m_window->Combo1->itemText(index);
        return items;
    }

    // Opens the chooser by its button and closes it again. A failing QVERIFY leaves only this
    // helper, so the calling test runs on, though it is reported as failed.
    void verifyChooserCanBeOpenedAgain()
    {
        QVERIFY(m_window->isVisible());
        QVERIFY(m_window->in_file_select->isEnabled());
        m_window->in_file_select->click();
        QVERIFY(selection().Form2().isVisible());
        selection().Form2().CmdExit->click();
    }

private Q_SLOTS:
    // Runs once before all tests. Since the workbooks are shared, a test that needs to remove one
    // has to work on a copy.
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        QString failure;
        QVERIFY2(nupera::test::writeWorkbooks(m_files.path(), &failure), qPrintable(failure));
    }

    void init()
    {
        m_window = std::make_unique<c_n_gamen>(DesktopEnvironment{});
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // QtTest calls this after a failed test as well, so the next init() never meets an old window.
    void cleanup() { m_window.reset(); }

    // No answer is prepared, because a readable workbook must bring up no message. The combo box
    // shows an empty text, so the user has to choose a sheet, and it takes the focus for that.
    void listsTheWorksheetsWithoutPreselection()
    {
        MessageAnswerer answerer;
        listSheetsOf(workbook(QStringLiteral("names.xls")));
        const QStringList names{QStringLiteral("Data"), QStringLiteral("My Sheet")};
        QCOMPARE(selection().gstrSheetNames(), names);
        QCOMPARE(selection().gintSheetCount(), 2);
        QCOMPARE(comboItems(), names);
        QVERIFY(m_window->Combo1->currentText().isEmpty());
        QVERIFY(m_window->Combo1->isVisible());
        QVERIFY(m_window->Label2->isVisible());
        QVERIFY(m_window->Command3->isVisible());
        QVERIFY(m_window->MSFlexGrid1->isHidden());
        QVERIFY(m_window->Combo1->hasFocus());
        QVERIFY(answerer.shown().empty());
    }

    void theListDropsOpen()
    {
        m_window->Text_in_file->setText(workbook(QStringLiteral("names.xls")));
        selection().gfnListSheets();
        // Waits with a retry, since the list need not be open when gfnListSheets returns.
        // listSheetsOf would not do here: it closes the list itself.
        QTRY_VERIFY(m_window->Combo1->view()->isVisible());
        m_window->Combo1->hidePopup();
    }

    // A workbook can hold names for cell ranges beside its sheets, and these must not be offered
    // for loading. Such a workbook has to be written by LibreOffice, so the test is skipped where
    // soffice is not found.
    void namedRangesAreNoSheets()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            QSKIP("LibreOffice writes the workbook with a named range");
        QProcess script;
        script.start(QStringLiteral(NUPERA_PYTHON),
                     {QStringLiteral(NUPERA_TEST_FIXTURES_DIR "/xls/make_libreoffice_fixtures.py"), m_files.path()});
        // Up to four minutes, as the script has to work through LibreOffice.
        QVERIFY(script.waitForFinished(240000));
        QCOMPARE(script.exitCode(), 0);
        // The workbook names the range Prices; the apostrophe sheet keeps its name.
        listSheetsOf(workbook(QStringLiteral("libreoffice.xls")));
        QCOMPARE(selection().gstrSheetNames(), (QStringList{QStringLiteral("住所 一覧"), QStringLiteral("It's"),
                                                            QStringLiteral("Data"), QStringLiteral("Formulas")}));
    }

    // The name put in from the first workbook has to go as well. Left standing, "Data" would name
    // a sheet that the second workbook's list does not have.
    void aSecondListingReplacesTheFirst()
    {
        listSheetsOf(workbook(QStringLiteral("names.xls")));
        m_window->Combo1->setEditText(QStringLiteral("Data"));
        listSheetsOf(workbook(QStringLiteral("other.xls")));
        QCOMPARE(selection().gstrSheetNames(), QStringList{QStringLiteral("Other")});
        QCOMPARE(comboItems(), QStringList{QStringLiteral("Other")});
        QVERIFY(m_window->Combo1->currentText().isEmpty());
    }

    // The workbook has 260 sheets and the list holds 256. The first 256 stay, the last of them
    // being S256, and one message gives both numbers.
    void moreSheetsThanTheListHoldsAreCut()
    {
        MessageAnswerer answerer;
        // Prepared before the listing, because the message comes up before listSheetsOf returns.
        answerer.answer(0);
        listSheetsOf(workbook(QStringLiteral("many_sheets.xls")));
        QCOMPARE(selection().gintSheetCount(), 256);
        QCOMPARE(m_window->Combo1->count(), 256);
        QCOMPARE(selection().gstrSheetNames().last(), QStringLiteral("S256"));
        QCOMPARE(answerer.texts().size(), 1);
        QVERIFY(answerer.texts().front().contains(QStringLiteral("260")));
        QVERIFY(answerer.texts().front().contains(QStringLiteral("256")));
        QCOMPARE(answerer.unexpected(), 0);
    }

    // The error number tells the reasons apart: a damaged file, a file that is no workbook, and a
    // path with no file behind it.
    void anUnreadableWorkbookLeavesTheChooserAtHand_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("number");
        QTest::newRow("damaged") << QStringLiteral("damaged.xls") << QStringLiteral("1007");
        QTest::newRow("not a workbook") << QStringLiteral("not_a_workbook.xls") << QStringLiteral("1003");
        QTest::newRow("gone") << QStringLiteral("gone.xls") << QStringLiteral("1001");
    }

    void anUnreadableWorkbookLeavesTheChooserAtHand()
    {
        QFETCH(QString, file);
        QFETCH(QString, number);
        MessageAnswerer answerer;
        answerer.answer(0);
        // A good workbook is listed first, so that there are two names and visible controls to
        // take back. Without it, the count of 0 and the hidden controls could simply be the state
        // of a new window.
        listSheetsOf(workbook(QStringLiteral("names.xls")));
        listSheetsOf(workbook(file));
        QCOMPARE(answerer.texts().size(), 1);
        QVERIFY2(answerer.texts().front().startsWith(QStringLiteral("エラーNoは ") + number + QStringLiteral("です。")),
                 qPrintable(answerer.texts().front()));
        // The path is cleared too, so the window does not go on naming a workbook it has no sheets
        // of.
        QVERIFY(m_window->Text_in_file->text().isEmpty());
        QCOMPARE(selection().gintSheetCount(), 0);
        QVERIFY(m_window->Combo1->isHidden());
        QVERIFY(m_window->Label2->isHidden());
        QVERIFY(m_window->Command3->isHidden());
        QVERIFY(!m_window->Command2->isEnabled());
        verifyChooserCanBeOpenedAgain();
        QCOMPARE(answerer.unexpected(), 0);
    }

    // gridRowCount is the sheet's rows plus the heading row, so 1000 rows give 1001. shownRows
    // stops at five. gridColumns includes the column of row numbers: three columns of data make 4,
    // and an empty sheet still has 1.
    void previewRows_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("gridRowCount");
        QTest::addColumn<int>("shownRows");
        QTest::addColumn<int>("gridColumns");
        QTest::newRow("3 rows") << QStringLiteral("Three") << 4 << 3 << 4;
        QTest::newRow("1000 rows") << QStringLiteral("Long") << 1001 << 5 << 3;
        QTest::newRow("no rows") << QStringLiteral("Empty") << 1 << 0 << 1;
    }

    void previewRows()
    {
        QFETCH(QString, sheet);
        QFETCH(int, gridRowCount);
        QFETCH(int, shownRows);
        QFETCH(int, gridColumns);
        loadSheet(workbook(QStringLiteral("preview.xls")), sheet);
        // The window keeps the sheet's full row count apart from the preview's. For "Long" this is
        // 1001, while the grid itself has only 6 rows.
        QCOMPARE(m_window->グリッド行数, gridRowCount);
        QCOMPARE(grid().rows(), shownRows + 1);
        QCOMPARE(grid().columns(), gridColumns);
        for (int row = 1; row <= shownRows; ++row)
            QCOMPARE(grid().cellText(row, 0), QString::number(row));
        // The corner belongs to neither the row numbers nor the column headings, so it stays
        // empty.
        QVERIFY(grid().cellText(0, 0).isEmpty());
        QVERIFY(grid().isVisible());
    }

    // Loads the long sheet and then the short one in the same window. The grid has to shrink from
    // 6 rows to 4, or old rows would stand below the new ones.
    void previewCellsAreTheSheetsFirstRows()
    {
        loadSheet(workbook(QStringLiteral("preview.xls")), QStringLiteral("Long"));
        QCOMPARE(grid().cellText(1, 1), QStringLiteral("1"));
        QCOMPARE(grid().cellText(5, 2), QStringLiteral("住所5"));
        loadSheet(workbook(QStringLiteral("preview.xls")), QStringLiteral("Three"));
        QCOMPARE(grid().cellText(1, 1), QStringLiteral("r1c1"));
        QCOMPARE(grid().cellText(3, 3), QStringLiteral("r3c3"));
        // Nothing of the longer sheet is left below.
        QCOMPARE(grid().rows(), 4);
    }

    // An error value in a cell is content, not a failed read: it appears as the text a spreadsheet
    // shows, the cells around it are read as usual, and no message comes up.
    void anErrorValueShowsAsItsText()
    {
        MessageAnswerer answerer;
        loadSheet(workbook(QStringLiteral("preview.xls")), QStringLiteral("Errors"));
        QCOMPARE(grid().cellText(1, 1), QStringLiteral("before"));
        QCOMPARE(grid().cellText(1, 2), QStringLiteral("#N/A"));
        QCOMPARE(grid().cellText(2, 1), QStringLiteral("#DIV/0!"));
        QCOMPARE(grid().cellText(2, 2), QStringLiteral("after"));
        QCOMPARE(m_window->グリッド行数, 3);
        QVERIFY(answerer.shown().empty());
    }

    // The columns tested lie where the letters change: 26 is the last single letter, 27 the first
    // pair, 52 the end of the A pairs. Column 60 is 2 × 26 + 8, hence B and H. The sheet's 60
    // columns and the row numbers make 61.
    void headingsCarryLettersAndNumbers()
    {
        loadSheet(workbook(QStringLiteral("preview.xls")), QStringLiteral("Wide"));
        QCOMPARE(grid().columns(), 61);
        QCOMPARE(grid().cellText(0, 1), QStringLiteral("A( 1 列)"));
        QCOMPARE(grid().cellText(0, 26), QStringLiteral("Z( 26 列)"));
        QCOMPARE(grid().cellText(0, 27), QStringLiteral("AA( 27 列)"));
        QCOMPARE(grid().cellText(0, 52), QStringLiteral("AZ( 52 列)"));
        QCOMPARE(grid().cellText(0, 60), QStringLiteral("BH( 60 列)"));
    }

    void widthsFollowTheLongestShownText()
    {
        loadSheet(workbook(QStringLiteral("preview.xls")), QStringLiteral("Widths"));
        QCOMPARE(grid().columnWidthTwips(0), 350);
        // 6 characters (a longer text in row 6 is not shown), 7, 10 in row 5,
        // only row 6, and 173 characters held to the widest 16-bit width.
        QCOMPARE(grid().columnWidthTwips(1), 700);
        // Seven characters at 190 twips each. Ten give 1900 in the next column, while the columns
        // with six characters or none in view have 700, which is less than 6 × 190.
        QCOMPARE(grid().columnWidthTwips(2), 1330);
        QCOMPARE(grid().columnWidthTwips(3), 1900);
        QCOMPARE(grid().columnWidthTwips(4), 700);
        // 173 × 190 would be 32870, just over the limit of 32767; 172 characters would still fit.
        QCOMPARE(grid().columnWidthTwips(5), 32767);
        m_window->grab().save(nupera::test::screenshotPath(QStringLiteral("main_window_preview")));
    }

    // Names must match the list exactly: a different letter case or a trailing blank is enough for
    // a refusal. An empty field gets a message of its own.
    void sheetChoiceRefusals_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("textAfter");
        QTest::newRow("empty") << QString() << QStringLiteral("シート名を選択して下さい") << QString();
        QTest::newRow("other letter case")
            << QStringLiteral("three") << QStringLiteral("シート名をリストボックスから選択して下さい") << QString();
        QTest::newRow("not listed") << QStringLiteral("Three ")
                                    << QStringLiteral("シート名をリストボックスから選択して下さい") << QString();
    }

    void sheetChoiceRefusals()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, textAfter);
        MessageAnswerer answerer;
        answerer.answer(0);
        loadSheet(workbook(QStringLiteral("preview.xls")), typed);
        QCOMPARE(answerer.texts(), QStringList{message});
        // The refused name is cleared from the field, so the next choice starts from an empty one.
        QCOMPARE(m_window->Combo1->currentText(), textAfter);
        QVERIFY(grid().isHidden());
        QVERIFY(m_window->isVisible());
        // A refusal comes before the reading window is even created, so nothing of a load has
        // begun: no preview, no settings, and Command2 still off.
        QVERIFY(!selection().hasForm1());
        QVERIFY(!m_window->Command2->isEnabled());
        QVERIFY(m_window->settingsPanel().Label3->isHidden());
        QCOMPARE(answerer.unexpected(), 0);
    }

    // Unlike setEditText, real key presses pass through whatever completion the combo box has.
    // "Wid" begins both "Wide" and "Widths", so completing it would load a sheet the user did not
    // name.
    void typedNamesStayAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("loaded");
        const QString notListed = QStringLiteral("シート名をリストボックスから選択して下さい");
        // Neither a name in another letter case nor the start of another
        // sheet's name is completed into that sheet's name.
        QTest::newRow("other letter case") << QStringLiteral("three") << notListed << QString();
        QTest::newRow("start of two names") << QStringLiteral("Wid") << notListed << QString();
        QTest::newRow("start of a longer name") << QStringLiteral("Wide") << QString() << QStringLiteral("Wide");
    }

    void typedNamesStayAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, loaded);
        MessageAnswerer answerer;
        answerer.answer(0);
        listSheetsOf(workbook(QStringLiteral("preview.xls")));
        m_window->Combo1->lineEdit()->setFocus();
        QTest::keyClicks(m_window->Combo1->lineEdit(), typed);
        QCOMPARE(m_window->Combo1->currentText(), typed);
        // Leaving the field ends the edit, the moment at which an editable QComboBox may take over
        // the spelling of a matching entry. "three" must not become "Three" here either.
        QTest::keyClick(m_window->Combo1->lineEdit(), Qt::Key_Tab);
        m_window->Command3->click();

        // A row without a refusal expects no message at all; the prepared answer then simply stays
        // unused.
        QCOMPARE(answerer.texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        QCOMPARE(grid().isVisible(), !loaded.isEmpty());
        if (!loaded.isEmpty())
            QCOMPARE(m_window->Combo1->currentText(), loaded);
    }

    void aNewLoadStartsAtTheTopLeft()
    {
        loadSheet(workbook(QStringLiteral("preview.xls")), QStringLiteral("Widths"));
        // Where a run or the user left the preview scrolled.
        QScrollBar* across = grid().horizontalScrollBar();
        // Both pointers are used again after the reload, which therefore has to keep the grid's
        // scroll bars and only reset them.
        QScrollBar* down = grid().verticalScrollBar();
        // The five rows are whole: there is nothing to scroll down to.
        QVERIFY(across->maximum() > 0);
        QCOMPARE(down->maximum(), 0);
        across->setValue(across->maximum());
        m_window->Combo1->setEditText(QStringLiteral("Widths"));
        // The same sheet is loaded again on purpose. Its columns are as wide as before, so the
        // return to 0 cannot come from a shorter scrolling range.
        m_window->Command3->click();
        QCOMPARE(across->value(), 0);
        QCOMPARE(down->value(), 0);
        grid().grab().save(nupera::test::screenshotPath(QStringLiteral("preview_after_reload")));
    }

    // Looks at the windows from inside the load. The three flags start as false and stay so if the
    // load never handles events, which would also mean that the reading window was never painted.
    void theReadingWindowStandsInDuringTheLoad()
    {
        bool readingShown = false;
        bool mainHidden = false;
        bool buttonsDisabled = false;
        listSheetsOf(workbook(QStringLiteral("preview.xls")));
        m_window->Combo1->setEditText(QStringLiteral("Three"));
        // Set before the click, but run only when events are next handled, which has to be during
        // the load. No event loop runs between the click and the checks of the flags.
        QTimer::singleShot(0, this, [&] {
            readingShown = selection().hasForm1() && selection().Form1().isVisible();
            mainHidden = m_window->isHidden();
            buttonsDisabled = !m_window->Command3->isEnabled() && !m_window->in_file_select->isEnabled();
        });
        m_window->Command3->click();
        QVERIFY(readingShown);
        QVERIFY(mainHidden);
        QVERIFY(buttonsDisabled);
        // The reading window is hidden after the load, not destroyed, so its texts can still be
        // read here.
        nupera::ui::ReadingWindow& reading = selection().Form1();
        QCOMPARE(reading.Text1->text(), QStringLiteral("ファイル名： ") + workbook(QStringLiteral("preview.xls")));
        QCOMPARE(reading.Text2->text(), QStringLiteral("シート名： Three を読込中です。"));
        QCOMPARE(reading.Text3->text(), QStringLiteral("暫くお待ち下さい。"));
        QVERIFY(reading.isHidden());
        QVERIFY(m_window->isVisible());
        // Every button is on again, Command2 included, since there is now a sheet to run on.
        for (auto* button : {m_window->Command2, m_window->Command3, m_window->Command4, m_window->in_file_select})
            QVERIFY(button->isEnabled());
        QVERIFY(m_window->settingsPanel().Label3->isVisible());
        QVERIFY(m_window->settingsPanel().Frame2->isVisible());
        QVERIFY(m_window->settingsPanel().Label4->isHidden());
    }

    // Each setting and colour is first moved away from its default, so that the second load has
    // something to undo. The colours sit on cells that exist in both sheets.
    void aReloadStartsFromAFreshPreviewAndSettings()
    {
        loadSheet(workbook(QStringLiteral("preview.xls")), QStringLiteral("Widths"));
        m_window->settingsPanel().Text1->setText(QStringLiteral("2"));
        m_window->settingsPanel().Option2->setChecked(true);
        grid().setCellBackground(1, 2, nupera::Rgb{255, 255, 102});
        grid().setCellTextColor(1, 1, nupera::Rgb{128, 0, 0});
        m_window->Combo1->setEditText(QStringLiteral("Three"));
        m_window->Command3->click();
        QVERIFY(m_window->settingsPanel().Text1->text().isEmpty());
        QVERIFY(m_window->settingsPanel().Option1->isChecked());
        QCOMPARE(grid().cellBackground(1, 2), nupera::ui::grid_color::kCell);
        QCOMPARE(grid().cellTextColor(1, 1), nupera::ui::grid_color::kText);
        // "Widths" had 1330 here. The short texts of "Three" bring the column back to 700, so
        // widths are worked out anew and not just enlarged.
        QCOMPARE(grid().columnWidthTwips(2), 700);
    }

    // Lets the listing succeed and only the load fail. Unlike a failed listing, this leaves the
    // sheet list on screen, but the earlier preview and the settings are hidden.
    void aSheetThatCannotBeReadLeavesTheWindowUsable()
    {
        MessageAnswerer answerer;
        answerer.answer(0);
        const QString copy = workbook(QStringLiteral("moved.xls"));
        // A copy, because the file is removed below and the other tests still need preview.xls.
        QVERIFY(QFile::copy(workbook(QStringLiteral("preview.xls")), copy));
        loadSheet(copy, QStringLiteral("Three"));
        QVERIFY(grid().isVisible());
        // Moved away after the listing, then loaded again.
        QVERIFY(QFile::remove(copy));
        // Clicked directly, since loadSheet would list the sheets first and fail there already.
        // The name is still in Combo1 from the load before.
        m_window->Command3->click();
        QCOMPARE(answerer.texts().size(), 1);
        QVERIFY2(answerer.texts().front().startsWith(QStringLiteral("エラーNoは 1001です。")),
                 qPrintable(answerer.texts().front()));
        // The reading window has to go and the main window return after a failed read as well, or
        // the user would be left waiting in front of it.
        QVERIFY(selection().Form1().isHidden());
        QVERIFY(m_window->isVisible());
        QVERIFY(grid().isHidden());
        QVERIFY(m_window->settingsPanel().Label3->isHidden());
        // There is no sheet to run on until one is loaded.
        QVERIFY(!m_window->Command2->isEnabled());
        for (auto* button : {m_window->Command3, m_window->Command4, m_window->in_file_select})
            QVERIFY(button->isEnabled());
        QVERIFY(m_window->Combo1->isVisible());
        verifyChooserCanBeOpenedAgain();
        QCOMPARE(answerer.unexpected(), 0);
    }
};

QTEST_MAIN(SheetLoadTest)
#include "sheet_load_test.moc"
