// The main window as a user works it with the keyboard and the mouse on a
// desktop with a window manager: the path box shows the chosen workbook and
// takes no typing, a loaded sheet hands the keyboard to the address column,
// Tab goes from control to control (the preview grid is one stop, the
// arrows move inside it) and every control shows when it has the focus, and
// the preview shows its five rows whole, at load and after a run, from its
// top-left corner.

#include "gui/settings/column_settings_panel.h"
#include "gui/shell/main_window.h"
#include "gui/support/desktop.h"
#include "gui/support/message_answerer.h"
#include "gui/widgets/picture_button.h"
#include "gui/workbook/file_chooser.h"
#include "gui/workbook/preview_grid.h"
#include "gui/workbook/workbook_fixtures.h"
#include "gui/workbook/workbook_selection.h"
#include "gui/workbook/xls_file_list.h"
#include "run_database.h"
#include "run_workbook.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QTableView>
#include <QScrollBar>
#include <QtTest>

namespace nupera::ui {
namespace {

const QString kWorkbookName = QStringLiteral("住所録.xls");

bool clickAt(QPoint where)
{
    return test::xdotool({QStringLiteral("mousemove"), test::number(where.x()), test::number(where.y()),
                          QStringLiteral("click"), QStringLiteral("1")});
}

QPoint centreOf(const QWidget& widget) { return widget.mapToGlobal(widget.rect().center()); }

// The heading row and the five sheet rows, each whole inside the grid's
// visible cells, in the cells and in the headings that stay in view over them.
QStringList rowsNotWhole(const PreviewGrid& grid)
{
    QStringList cut;
    const int visible = grid.viewport()->height();
    for (const QTableView* view : grid.findChildren<QTableView*>()) {
        if (!view->isVisible())
            continue;
        for (int row = 0; row < grid.rows(); ++row) {
            if (view->rowViewportPosition(row) != grid.rowViewportPosition(row) ||
                view->rowHeight(row) != grid.rowHeight(row))
                cut << QStringLiteral("row %1 of a heading view at %2, %3 high")
                           .arg(row)
                           .arg(view->rowViewportPosition(row))
                           .arg(view->rowHeight(row));
        }
    }
    for (int row = 0; row < grid.rows(); ++row) {
        const int top = grid.rowViewportPosition(row);
        if (top < 0 || top + grid.rowHeight(row) > visible)
            cut << QStringLiteral("row %1 at %2..%3 of %4").arg(row).arg(top).arg(top + grid.rowHeight(row)).arg(visible);
    }
    return cut;
}

QString nameOf(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("(none)");
    const QWidget* named = widget;
    while (named && named->objectName().isEmpty())
        named = named->parentWidget();
    return named ? named->objectName() : QString::fromLatin1(widget->metaObject()->className());
}

}  // namespace

class MainWindowDesktopTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_startFolder;

    // Chooses the workbook in the chooser, turns to the main window with a
    // click (which closes the dropped list), picks the sheet with Down and
    // loads it with Return on the load button.
    void loadWithTheKeyboard(c_n_gamen& window)
    {
        window.in_file_select->click();
        FileChooser& chooser = window.workbookSelection().Form2();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        test::clickEntry(*chooser.FileList, kWorkbookName);
        chooser.CmdSearch->click();
        QTRY_VERIFY(!chooser.isVisible());
        QCOMPARE(window.Text_in_file->text(), test::nativePath(m_dir.path(), kWorkbookName));
        QTRY_VERIFY(window.Combo1->view()->isVisible());
        const QPoint empty = window.mapToGlobal(QPoint(window.width() / 2, window.height() * 2 / 3));
        // A busy window manager may let a click pass: the user clicks again.
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (window.isActiveWindow() && !window.Combo1->view()->isVisible())
                    return true;
                clickAt(empty);
                QTest::qWait(300);
                return false;
            },
            20000));
        window.Combo1->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(window.Combo1->hasFocus());
        QVERIFY(test::pressKeys(QStringLiteral("Down")));
        QTRY_COMPARE(window.Combo1->currentText(), QStringLiteral("住所録"));
        window.Command3->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(window.Command3->hasFocus());
        QVERIFY(test::pressKeys(QStringLiteral("Return")));
        QTRY_VERIFY_WITH_TIMEOUT(window.MSFlexGrid1->isVisible() && window.Command2->isEnabled(), 30000);
        QTRY_VERIFY(window.isActiveWindow());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(test::underWindowManager(), "runs under under_window_manager.sh");
        QVERIFY(m_dir.isValid());
        test::writeRunDatabase(m_dir);
        test::runWorkbookScript({QStringLiteral("make-long"), m_dir.filePath(kWorkbookName)});
        m_startFolder = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
    }
    void cleanupTestCase() { QDir::setCurrent(m_startFolder); }

    void afterALoad_typingGoesToTheAddressColumn_andThePathStays()
    {
        c_n_gamen window(test::runEnvironment(m_dir));
        QVERIFY(test::showOnDesktop(window));
        test::MessageAnswerer answerer{{0, {}, {}}};
        loadWithTheKeyboard(window);
        const QString path = window.Text_in_file->text();
        ColumnSettingsPanel& panel = window.settingsPanel();

        QTRY_COMPARE(nameOf(QApplication::focusWidget()), QStringLiteral("Text1"));
        QVERIFY(test::pressKeys(QStringLiteral("2")));
        QTRY_COMPARE(panel.Text1->text(), QStringLiteral("2"));
        QCOMPARE(window.Text_in_file->text(), path);

        // Clicked into and typed at, the path box keeps the path; it still
        // selects and copies it.
        QVERIFY(clickAt(centreOf(*window.Text_in_file)));
        QTRY_VERIFY(window.Text_in_file->hasFocus());
        for (const QString& keys : {QStringLiteral("ctrl+a"), QStringLiteral("x"), QStringLiteral("BackSpace"),
                                    QStringLiteral("ctrl+a"), QStringLiteral("Delete"), QStringLiteral("ctrl+v")})
            QVERIFY(test::pressKeys(keys));
        QVERIFY(test::pressKeys(QStringLiteral("ctrl+a")));
        QVERIFY(test::pressKeys(QStringLiteral("ctrl+c")));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), path);
        QCOMPARE(window.Text_in_file->text(), path);
        QCOMPARE(answerer.unexpected(), 0);
    }

    void tab_theGridIsOneStop_andEveryStopShowsItsFocus()
    {
        c_n_gamen window(test::runEnvironment(m_dir));
        QVERIFY(test::showOnDesktop(window));
        test::MessageAnswerer answerer{{0, {}, {}}};
        loadWithTheKeyboard(window);
        ColumnSettingsPanel& panel = window.settingsPanel();
        // Every control of the panel shown.
        panel.Option2->click();
        panel.Option3->click();
        panel.Text1->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(panel.Text1->hasFocus());

        QList<QWidget*> stops;
        QList<QImage> withFocus;
        for (int press = 0; press < 100; ++press) {
            QWidget* focused = QApplication::focusWidget();
            if (stops.contains(focused))
                break;
            stops << focused;
            QTest::qWait(20);
            withFocus << focused->grab().toImage();
            QVERIFY(test::pressKeys(QStringLiteral("Tab")));
            QTRY_VERIFY2(QApplication::focusWidget() != focused,
                         qPrintable(QStringLiteral("Tab stays in ") + nameOf(focused)));
        }
        QCOMPARE(stops.count(window.MSFlexGrid1), 1);

        QStringList unseen;
        for (int index = 0; index < stops.size(); ++index) {
            if (stops.at(index)->hasFocus())
                continue;
            if (stops.at(index)->grab().toImage() == withFocus.at(index))
                unseen << nameOf(stops.at(index));
        }
        QVERIFY2(unseen.isEmpty(), qPrintable(QStringLiteral("no focus shown: ") + unseen.join(QStringLiteral(", "))));

        // Inside the grid the arrows move from cell to cell.
        PreviewGrid& grid = *window.MSFlexGrid1;
        grid.setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(grid.hasFocus());
        const int row = grid.currentRow();
        const int column = grid.currentColumn();
        QVERIFY(test::pressKeys(QStringLiteral("Right")));
        QTRY_COMPARE(grid.currentColumn(), column + 1);
        QVERIFY(test::pressKeys(QStringLiteral("Down")));
        QTRY_COMPARE(grid.currentRow(), row + 1);
        QVERIFY(grid.hasFocus());
    }

    void preview_fiveRowsWholeAtLoadAndAfterARun_fromTheTopLeft()
    {
        c_n_gamen window(test::runEnvironment(m_dir));
        QVERIFY(test::showOnDesktop(window));
        test::MessageAnswerer answerer{{0, {}, {}}, {0, {}, {}}, {0, {}, {}}};
        loadWithTheKeyboard(window);
        PreviewGrid& grid = *window.MSFlexGrid1;
        QCOMPARE(grid.rows(), 6);
        QVERIFY2(rowsNotWhole(grid).isEmpty(), qPrintable(rowsNotWhole(grid).join(QStringLiteral("; "))));
        QTest::qWait(200);
        test::saveScreen(QStringLiteral("desktop_main_window_loaded"));

        // Written far to the right, so that the grid grows wider than it shows.
        ColumnSettingsPanel& panel = window.settingsPanel();
        panel.Text1->setText(QStringLiteral("2"));
        panel.Option2->click();
        panel.Text2->setText(QStringLiteral("30"));
        panel.Option3->click();
        panel.Text3->setText(QStringLiteral("31"));
        window.Command2->click();
        QCOMPARE(answerer.pendingAnswers(), 0);
        QCOMPARE(answerer.unexpected(), 0);
        QTRY_VERIFY(window.isVisible() && window.Command2->isEnabled());

        QCOMPARE(grid.columns(), 32);
        QCOMPARE(grid.horizontalScrollBar()->value(), 0);
        QCOMPARE(grid.verticalScrollBar()->value(), 0);
        QVERIFY2(rowsNotWhole(grid).isEmpty(), qPrintable(rowsNotWhole(grid).join(QStringLiteral("; "))));
        // The sheet is wider than the grid: its scroll bar stands below the rows.
        QVERIFY(grid.horizontalScrollBar()->maximum() > 0);
        QScrollBar* below = grid.scrollBarBelow();
        QVERIFY(below && below->isVisible());
        QVERIFY(below->geometry().top() >= grid.geometry().bottom());
        QTest::qWait(300);
        test::saveScreen(QStringLiteral("desktop_main_window_after_run"));

        // The bar below scrolls the grid.
        below->setValue(below->maximum());
        QCOMPARE(grid.horizontalScrollBar()->value(), grid.horizontalScrollBar()->maximum());
    }
};

}  // namespace nupera::ui

QTEST_MAIN(nupera::ui::MainWindowDesktopTest)
#include "main_window_desktop_test.moc"
