// Command2 up to the confirmation: the checks in their order, the conflict
// rules, the confirmation text, the preview highlight, and a declined
// confirmation that leaves everything as it was.

#include "gui/settings/run_command.h"
#include "gui/support/message_answerer.h"
#include "settings_window_fixture.h"

#include <QTemporaryDir>
#include <QtTest>

namespace nupera::ui {
namespace {

// Tells the confirmation from a refusal: a click whose message begins like this has passed every
// check.
const QString kConfirmationStart = QStringLiteral("対象ファイルは　");
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kHighlight{255, 255, 102};

}  // namespace

// The tests press the real Command2 and judge it by the message shown, the settings taken and the
// colours of the preview. None of them accepts the confirmation, so no run starts.
class RunCommandTest : public QObject {
    Q_OBJECT

    std::unique_ptr<c_n_gamen> m_window;
    // Borrowed from m_window and renewed by init() for every test and data row.
    ColumnSettingsPanel* m_panel = nullptr;

    // Shows a loaded sheet whose cells name their own place, such as r2c3 for row 2, column 3. It
    // resets the panel, so the settings of a test come after it.
    void showSheet(int rows, int columns)
    {
        test::SheetState sheet;
        sheet.sheetRows = rows;
        sheet.sheetColumns = columns;
        // The preview holds at most five rows, so a sheet of 120 rows gets texts for the first
        // five only, while its full row count still reaches the window.
        for (int row = 1; row <= std::min(rows, 5); ++row) {
            QStringList texts;
            for (int column = 1; column <= columns; ++column)
                texts << QStringLiteral("r%1c%2").arg(row).arg(column);
            sheet.firstRows.push_back(texts);
        }
        test::showLoadedSheet(*m_window, sheet);
    }

    // Clicks Command2, closing its message: a notice, or a confirmation declined.
    QStringList clickAndDecline()
    {
        // The answer is queued before the click so that it is ready when the message opens. Each
        // call has its own answerer, so the returned texts belong to this click alone.
        test::MessageAnswerer answerer;
        answerer.answer(test::MessageAnswerer::kClose);
        m_window->Command2->click();
        return answerer.texts();
    }

private Q_SLOTS:
    void init()
    {
        m_window = std::make_unique<c_n_gamen>(DesktopEnvironment{});
        m_panel = &m_window->settingsPanel();
    }
    void cleanup() { m_window.reset(); }

    // Column, file and sheet are all missing here, yet only the column's message appears, which
    // shows that its check comes first and ends the click.
    void anEmptyAddressColumnStopsAtItsCheck()
    {
        showSheet(3, 4);
        m_window->Text_in_file->clear();
        m_window->Combo1->setEditText(QString());
        QCOMPARE(clickAndDecline(), QStringList{QStringLiteral("対象の住所が記述されている列を数字で指定して下さい")});
        // The refused check has filled the box with 1, so a second click would no longer stop
        // here.
        QCOMPARE(m_panel->Text1->text(), QStringLiteral("1"));
    }

    // The column is valid now and the other two are missing, so the first click must name the
    // file. Once the path is filled in, the second must name the sheet.
    void preconditionsInTheirOrder()
    {
        showSheet(3, 4);
        m_panel->Text1->setText(QStringLiteral("2"));
        m_window->Text_in_file->clear();
        m_window->Combo1->setEditText(QString());
        QCOMPARE(clickAndDecline(),
                 QStringList{QStringLiteral("対象ファイルを選択してから、このボタンを押して下さい")});
        // The file need not exist, since the missing sheet is reported before the workbook is
        // looked at.
        m_window->Text_in_file->setText(QStringLiteral("C:/a.xls"));
        QCOMPARE(clickAndDecline(), QStringList{QStringLiteral("対象シートを選択してから、このボタンを押して下さい")});
    }

    // Each row sets one combination of options, texts and bars. The bars matter because the column
    // checks run first and may rewrite a box: a bar that has to move turns 05 into 5, one already
    // at 5 leaves it.
    void conflictRules_data()
    {
        QTest::addColumn<bool>("otherColumn");  // Option2, else Option1
        QTest::addColumn<QString>("text1");
        QTest::addColumn<QString>("text2");
        QTest::addColumn<int>("bar2");     // HScroll2 before the click
        QTest::addColumn<bool>("postal");  // Option3, else Option4
        QTest::addColumn<QString>("text3");
        QTest::addColumn<int>("bar3");
        QTest::addColumn<QString>("firstText");  // of the message; the confirmation when empty

        const QString r1 =
            QStringLiteral("対象住所列と 「違う列に書き込む」 を選択しながら、同じ列に書き込むようになっています。");
        const QString r2 =
            QStringLiteral("対象住所列と 「違う列に書き込む」 を選択しながら、書き込む列が設定されていません。");
        const QString r3 = QStringLiteral("郵便番号を書き込む列が設定されていません。");
        const QString r4 = QStringLiteral("対象住所の列に郵便番号を書き込むように列が設定されています。");
        const QString r5 = QStringLiteral("修正住所の列に郵便番号を書き込むように列が設定されています。");
        QTest::newRow("R1") << true << QString("3") << QString("3") << 1 << false << QString("") << 1 << r1;
        QTest::newRow("R2") << true << QString("3") << QString("") << 1 << false << QString("") << 1 << r2;
        // Option1 needs no output column, so the empty Text2 passes and the missing postal column
        // is the first thing to refuse.
        QTest::newRow("R3") << false << QString("3") << QString("") << 1 << true << QString("") << 1 << r3;
        QTest::newRow("R4") << false << QString("3") << QString("") << 1 << true << QString("3") << 1 << r4;
        QTest::newRow("R5") << true << QString("3") << QString("6") << 1 << true << QString("6") << 1 << r5;
        // Option1 hides Text2 but keeps its 6, and the postal column 6 is still refused for
        // meeting it.
        QTest::newRow("R5 with a leftover column under Option1")
            << false << QString("3") << QString("6") << 6 << true << QString("6") << 6 << r5;
        // Two rules are left out at once: equal columns 3 and 3 are no conflict under Option1, and
        // the empty postal box is none under Option4.
        QTest::newRow("R3 to R5 not applied under Option4")
            << false << QString("3") << QString("3") << 3 << false << QString("") << 1 << QString();
        // 05 beside 5: the check moves a bar that stood elsewhere and the box reads 5 …
        QTest::newRow("05 rewritten as 5: R1")
            << true << QString("5") << QString("05") << 1 << false << QString("") << 1 << r1;
        // … but keeps 05 beside a bar at 5: the addresses go to the same column, which is harmless.
        QTest::newRow("05 kept: no R1") << true << QString("5") << QString("05") << 5 << false << QString("") << 1
                                        << QString();
        // The postal code over the addresses is refused whatever the text looks like.
        QTest::newRow("postal 05 on address 5: R4")
            << false << QString("5") << QString("") << 1 << true << QString("05") << 5 << r4;
        // The postal column is compared as a number, so 05 meets 5. The row that keeps 05 beside
        // address column 5 passes R1 because there the texts differ.
        QTest::newRow("postal 05 on converted 5: R5")
            << true << QString("3") << QString("5") << 5 << true << QString("05") << 5 << r5;
        QTest::newRow("distinct columns")
            << true << QString("3") << QString("5") << 5 << true << QString("6") << 6 << QString();
    }

    void conflictRules()
    {
        QFETCH(bool, otherColumn);
        QFETCH(QString, text1);
        QFETCH(QString, text2);
        QFETCH(int, bar2);
        QFETCH(bool, postal);
        QFETCH(QString, text3);
        QFETCH(int, bar3);
        QFETCH(QString, firstText);
        // Eight columns keep the address columns used in the table, 3 and 5, inside the sheet, so
        // its own check never speaks first.
        showSheet(3, 8);
        // Option2 and Option3 start their boxes empty; the texts come after.
        m_panel->Option2->click();
        // Both groups are opened first, whatever the row wants, so that each row starts from
        // cleared boxes and then makes its own choice.
        m_panel->Option3->click();
        (otherColumn ? m_panel->Option2 : m_panel->Option1)->click();
        (postal ? m_panel->Option3 : m_panel->Option4)->click();
        m_panel->Text1->setText(text1);
        // Each bar goes before its box, because a moving bar writes the box. Set afterwards, a bar
        // going to 5 would turn the 05 of a row into 5 and change which rule applies.
        m_panel->HScroll2->setValue(bar2);
        m_panel->Text2->setText(text2);
        m_panel->HScroll3->setValue(bar3);
        m_panel->Text3->setText(text3);

        const QStringList shown = clickAndDecline();
        QCOMPARE(shown.size(), 1);
        // A rule's text must be followed by an empty line, so a longer sentence that merely begins
        // alike does not match.
        QVERIFY2(shown.front().startsWith(firstText.isEmpty() ? kConfirmationStart : firstText + "\r\n\r\n"),
                 qPrintable(shown.front()));
        // Only the confirmation is tested for this, since under Option4 it must not speak of the
        // postal code at all.
        if (!postal && firstText.isEmpty())
            QVERIFY(!shown.front().contains(QStringLiteral("郵便番号")));
    }

    void workedExampleConfirmationAndTheDecline()
    {
        showSheet(120, 8);
        // Text1 can be filled before the options are clicked, but Text2 and Text3 only after,
        // because Option2 and Option3 empty them.
        m_panel->Text1->setText(QStringLiteral("3"));
        m_panel->Option2->click();
        m_panel->Text2->setText(QStringLiteral("5"));
        m_panel->Option3->click();
        m_panel->Text3->setText(QStringLiteral("6"));

        test::MessageAnswerer answerer({{1, QStringLiteral("run_confirmation")}});
        m_window->Command2->click();
        // No answer left over means that the confirmation did open and took the one that declines.
        QCOMPARE(answerer.pendingAnswers(), 0);
        // The letters follow from the numbers: column 3 is C, 5 is E and 6 is F. The row count is
        // the sheet's 120 and not the five rows in the preview.
        QCOMPARE(answerer.texts(), QStringList{QStringLiteral("対象ファイルは　120 行 8 列です。\r\n\r\n"
                                                              "対象住所は 3 列(C列)で \r\n"
                                                              "5 列(E列)に修正などした住所を書込みます。\r\n\r\n"
                                                              "住所には県名から設定します。\r\n\r\n"
                                                              "郵便番号を 6 列(F列)にハイフォン付きで設定します。")});

        // 取消: nothing taken, nothing bracketed, and the highlight stays.
        QCOMPARE(m_window->runCommand().settings().workbookPath, QString());
        // The settings are still empty although every check has passed, so they are taken over
        // only once the confirmation is accepted.
        QCOMPARE(m_window->runCommand().settings().addressColumn, QString());
        QVERIFY(m_window->Command2->isEnabled());
        PreviewGrid& grid = *m_window->MSFlexGrid1;
        // Five preview rows and the heading row.
        QCOMPARE(grid.rows(), 6);
        // Row 0 and column 0 are headings and are left out. Of the 40 cells in 5 rows and 8
        // columns, the 5 in the address column 3 must be highlighted and the other 35 white.
        for (int row = 1; row < grid.rows(); ++row) {
            for (int column = 1; column < grid.columns(); ++column)
                QCOMPARE(grid.cellBackground(row, column), column == 3 ? kHighlight : kWhite);
        }
    }

    // After the settings' checks: a workbook that cannot be saved is refused
    // with its number, and the program goes on; once the cause is gone the
    // same click reaches the confirmation.
    void aWorkbookThatCannotBeSavedIsRefusedBeforeTheConfirmation_data()
    {
        // An empty name chooses the read-only case, which has a number of its own, 1010; both
        // kinds of lock file share 1017.
        QTest::addColumn<QString>("lockName");  // beside the workbook; none: the workbook is read-only
        QTest::addColumn<QString>("firstText");
        QTest::newRow("open in LibreOffice")
            << QStringLiteral(".~lock.住所録.xls#") << QStringLiteral("エラーNoは 1017です。");
        QTest::newRow("open in Excel") << QStringLiteral("~$住所録.xls") << QStringLiteral("エラーNoは 1017です。");
        QTest::newRow("read-only") << QString() << QStringLiteral("エラーNoは 1010です。");
    }

    void aWorkbookThatCannotBeSavedIsRefusedBeforeTheConfirmation()
    {
        QFETCH(QString, lockName);
        QFETCH(QString, firstText);
        QTemporaryDir folder;
        test::SheetState sheet;
        sheet.workbookPath = folder.filePath(QStringLiteral("住所録.xls"));
        sheet.sheetRows = 3;
        sheet.sheetColumns = 4;
        // The file is created empty. That is enough, because the click gets as far as the
        // confirmation without needing any content from it.
        QFile workbook(sheet.workbookPath);
        QVERIFY(workbook.open(QIODevice::WriteOnly));
        workbook.close();
        const QString lockPath = folder.filePath(lockName);
        if (lockName.isEmpty()) {
            QVERIFY(QFile::setPermissions(sheet.workbookPath, QFile::ReadOwner));
        } else {
            // The lock file is closed again at the end of this block, so its mere presence beside
            // the workbook is what causes the refusal.
            QFile lock(lockPath);
            QVERIFY(lock.open(QIODevice::WriteOnly));
        }
        test::showLoadedSheet(*m_window, sheet);
        m_panel->Text1->setText(QStringLiteral("2"));

        const QStringList shown = clickAndDecline();
        QCOMPARE(shown.size(), 1);
        // The message has to name the workbook, and for a lock the lock file too, so that the user
        // can find the cause.
        QVERIFY2(shown.front().startsWith(firstText) && shown.front().contains(sheet.workbookPath),
                 qPrintable(shown.front()));
        if (!lockName.isEmpty())
            QVERIFY(shown.front().contains(lockName));
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_window->runCommand().settings().workbookPath, QString());

        // The cause is removed while the window and its settings stay as they are. The next click
        // must then reach the confirmation, which shows that the refusal left nothing behind.
        if (lockName.isEmpty())
            QVERIFY(QFile::setPermissions(sheet.workbookPath, QFile::ReadOwner | QFile::WriteOwner));
        else
            QVERIFY(QFile::remove(lockPath));
        QVERIFY(clickAndDecline().front().startsWith(kConfirmationStart));
    }

    void aShortSheetHasAllItsRowsHighlighted()
    {
        showSheet(3, 4);
        // Without this mark in column 1, the test could not tell whether a click takes an older
        // highlight away before it sets its own.
        m_window->MSFlexGrid1->setCellBackground(2, 1, kHighlight);  // an earlier click's column
        m_panel->Text1->setText(QStringLiteral("2"));
        QVERIFY(clickAndDecline().front().startsWith(kConfirmationStart));
        PreviewGrid& grid = *m_window->MSFlexGrid1;
        // Three rows and the heading: a sheet shorter than five rows gets no empty rows to fill
        // the preview.
        QCOMPARE(grid.rows(), 4);
        for (int row = 1; row <= 3; ++row) {
            QCOMPARE(grid.cellBackground(row, 1), kWhite);
            QCOMPARE(grid.cellBackground(row, 2), kHighlight);
        }
    }
};

}  // namespace nupera::ui

// The tests open real windows, so this main has to create a GUI application before the first of
// them runs.
QTEST_MAIN(nupera::ui::RunCommandTest)
#include "run_command_test.moc"
