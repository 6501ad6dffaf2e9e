// The preview grid: fixed heading row and column, read-only cells, widths
// kept in twips, and the cell colours the run and the run command set.

#include "gui/workbook/preview_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

using nupera::Rgb;
using nupera::ui::PreviewGrid;
namespace grid_color = nupera::ui::grid_color;

Q_DECLARE_METATYPE(Rgb)

class PreviewGridTest : public QObject {
    Q_OBJECT

private:
    // Writes each cell's own "row,column" as its text, so a test can tell a kept cell from a moved
    // or emptied one. The size is set first, because writes outside the grid are ignored.
    static void fill(PreviewGrid& grid, int rows, int columns)
    {
        grid.setRows(rows);
        grid.setColumnCount(columns);
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                grid.setCellText(row, column, QStringLiteral("%1,%2").arg(row).arg(column));
    }

private Q_SLOTS:
    // Row 0 and column 0 are ordinary cells that act as headings, which is why Qt's own headers
    // must be hidden. Both kinds of cell refuse editing; only the headings refuse selection as
    // well.
    void headingCellsAreFixedAndCellsReadOnly()
    {
        PreviewGrid grid;
        fill(grid, 3, 4);
        QVERIFY(grid.horizontalHeader()->isHidden());
        QVERIFY(grid.verticalHeader()->isHidden());
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 4; ++column) {
                const Qt::ItemFlags flags = grid.model()->flags(grid.model()->index(row, column));
                QVERIFY2(!(flags & Qt::ItemIsEditable), qPrintable(QStringLiteral("%1,%2").arg(row).arg(column)));
                const bool heading = row == 0 || column == 0;
                QCOMPARE(bool(flags & Qt::ItemIsSelectable), !heading);
                QCOMPARE(grid.cellBackground(row, column), heading ? grid_color::kHeading : grid_color::kCell);
            }
        }
        // Cells that were never written are headings all the same.
        grid.setRows(5);
        // The grid grows from 3 × 4 to 5 × 6 without any text being written, so the heading look
        // has to come from the resizing itself, not from setCellText.
        grid.setColumnCount(6);
        QCOMPARE(grid.cellBackground(4, 0), grid_color::kHeading);
        QCOMPARE(grid.cellBackground(0, 5), grid_color::kHeading);
        QVERIFY(!(grid.model()->flags(grid.model()->index(0, 5)) & Qt::ItemIsSelectable));
    }

    // Tries the usual ways into a cell editor: F2, typing over the cell, and Return to commit. The
    // cell is an inner one, since a heading could not be selected anyway.
    void editKeysChangeNoCell()
    {
        PreviewGrid grid;
        fill(grid, 3, 3);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.setCurrentCell(1, 1);
        QTest::keyClick(&grid, Qt::Key_F2);
        QTest::keyClicks(&grid, QStringLiteral("x"));
        QTest::keyClick(&grid, Qt::Key_Return);
        QCOMPARE(grid.cellText(1, 1), QStringLiteral("1,1"));
    }

    void widthsKeepTheirTwips_data()
    {
        QTest::addColumn<int>("twips");
        QTest::addColumn<int>("pixels");
        // The pairs follow 15 twips to a pixel, rounded to the nearest: 350 / 15 = 23.3 gives 23,
        // and 700 / 15 = 46.7 gives 47.
        QTest::newRow("row numbers") << 350 << 23;
        QTest::newRow("narrow column") << 700 << 47;
        QTest::newRow("seven characters") << 1330 << 89;
        QTest::newRow("widest") << 32767 << 2184;
        QTest::newRow("zero") << 0 << 0;
    }

    void widthsKeepTheirTwips()
    {
        QFETCH(int, twips);
        QFETCH(int, pixels);
        PreviewGrid grid;
        fill(grid, 2, 3);
        grid.setColumnWidth(2, twips);
        // The twips cannot be worked back from the pixels: 23 pixels would give 345, not 350. The
        // grid therefore has to remember the value it was given.
        QCOMPARE(grid.columnWidthTwips(2), twips);
        // The base class is named to get the width in pixels that Qt really uses for the column.
        QCOMPARE(grid.QTableView::columnWidth(2), pixels);
    }

    void widthsSurviveColumnChanges()
    {
        PreviewGrid grid;
        fill(grid, 2, 3);
        grid.setColumnWidth(1, 1330);
        grid.setColumnCount(6);
        QCOMPARE(grid.columnWidthTwips(1), 1330);
        // Column 5 is the last of six, so the cut to three columns removes it. Its 900 twips must
        // be forgotten along with it, or the new column would inherit them.
        grid.setColumnWidth(5, 900);
        grid.setColumnCount(3);
        grid.setColumnCount(6);
        // A column cut away and added again starts afresh.
        QVERIFY(grid.columnWidthTwips(5) != 900);
    }

    // Setting a text colour also makes that cell the current and selected one. A second call moves
    // the selection, leaving one cell selected, but the first cell keeps its colour.
    void textColorSelectsTheCell()
    {
        PreviewGrid grid;
        fill(grid, 6, 4);
        QCOMPARE(grid.cellTextColor(2, 3), grid_color::kText);
        grid.setCellTextColor(2, 3, Rgb{128, 0, 0});
        QCOMPARE(grid.cellTextColor(2, 3), (Rgb{128, 0, 0}));
        QCOMPARE(grid.currentRow(), 2);
        QCOMPARE(grid.currentColumn(), 3);
        grid.setCellTextColor(4, 1, Rgb{0, 0, 128});
        QCOMPARE(grid.selectedItems().size(), 1);
        QCOMPARE(grid.selectedItems().front()->row(), 4);
        QCOMPARE(grid.cellTextColor(2, 3), (Rgb{128, 0, 0}));
    }

    // Text and colours go back to their defaults, while the row and column counts and the twips
    // widths stay. Headings need a check of their own: a clearing that dropped their state would
    // leave them white or selectable.
    void clearingEmptiesTextAndColorsButKeepsTheShape()
    {
        PreviewGrid grid;
        fill(grid, 6, 4);
        grid.setColumnWidth(2, 1330);
        grid.setCellTextColor(1, 2, Rgb{0, 128, 0});
        grid.setCellBackground(1, 2, Rgb{255, 255, 102});
        grid.clearCells();
        QCOMPARE(grid.rows(), 6);
        QCOMPARE(grid.columns(), 4);
        QCOMPARE(grid.columnWidthTwips(2), 1330);
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 4; ++column)
                QVERIFY(grid.cellText(row, column).isEmpty());
        QCOMPARE(grid.cellTextColor(1, 2), grid_color::kText);
        QCOMPARE(grid.cellBackground(1, 2), grid_color::kCell);
        QCOMPARE(grid.cellBackground(0, 2), grid_color::kHeading);
        QVERIFY(!(grid.model()->flags(grid.model()->index(0, 2)) & Qt::ItemIsSelectable));
    }

    void cuttingRowsKeepsTheFirstOnes()
    {
        PreviewGrid grid;
        fill(grid, 10, 3);
        grid.setRows(6);
        QCOMPARE(grid.rows(), 6);
        // Row 5 is the last of the six kept. Row 6 now lies outside, where reading gives an empty
        // text.
        QCOMPARE(grid.cellText(5, 2), QStringLiteral("5,2"));
        QVERIFY(grid.cellText(6, 2).isEmpty());
    }

    // Writing past an edge or at a negative index must neither fail nor enlarge the grid. Reading
    // there gives an empty text and a width of 0.
    void cellsOutsideTheGridAreIgnored()
    {
        PreviewGrid grid;
        fill(grid, 2, 2);
        grid.setCellText(2, 0, QStringLiteral("x"));
        grid.setCellText(0, -1, QStringLiteral("x"));
        grid.setCellTextColor(5, 5, Rgb{1, 2, 3});
        grid.setCellBackground(-1, 0, Rgb{1, 2, 3});
        grid.setColumnWidth(7, 500);
        QCOMPARE(grid.rows(), 2);
        QCOMPARE(grid.columns(), 2);
        QVERIFY(grid.cellText(2, 0).isEmpty());
        QCOMPARE(grid.columnWidthTwips(7), 0);
    }

    void headingsStayInViewWhileScrolling()
    {
        PreviewGrid grid;
        grid.resize(200, 80);
        // More rows than the preview ever has, so that it scrolls down too.
        fill(grid, 10, 30);
        // 1500 twips are 100 pixels, so thirty columns take 3000 pixels in a window of 200 and the
        // grid must scroll sideways.
        for (int column = 0; column < 30; ++column)
            grid.setColumnWidth(column, 1500);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        QVERIFY(grid.horizontalScrollBar()->value() > 0);
        QApplication::processEvents();
        // The top-left of the visible area still shows the corner cell, the top
        // edge the heading row and the left edge the row numbers.
        const QImage shot = grid.grab().toImage();
        // The picture includes the frame around the viewport, so each probe starts from the
        // viewport's corner. Three pixels further in keeps it off the edge.
        const QPoint corner = grid.viewport()->geometry().topLeft() + QPoint(3, 3);
        QCOMPARE(QColor(shot.pixel(corner)), QColor(192, 192, 192));
        // At full scroll the column in the middle is not known beforehand, so it is looked up. The
        // probe then takes the middle of that cell, away from its vertical grid lines.
        const int middle = grid.columnAt(grid.viewport()->width() / 2);
        const int inMiddleCell = grid.columnViewportPosition(middle) + grid.columnWidth(middle) / 2;
        const QPoint top = grid.viewport()->geometry().topLeft() + QPoint(inMiddleCell, 3);
        QCOMPARE(QColor(shot.pixel(top)), QColor(192, 192, 192));
        // Near the bottom edge, well below the heading row, so the grey found here can only come
        // from the column of row numbers.
        const QPoint left = grid.viewport()->geometry().topLeft() + QPoint(3, grid.viewport()->height() - 4);
        QCOMPARE(QColor(shot.pixel(left)), QColor(192, 192, 192));
    }
};

QTEST_MAIN(PreviewGridTest)
#include "preview_grid_test.moc"
