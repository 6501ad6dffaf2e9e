// The reading window and the processing window on a desktop with a window
// manager: framed by themselves with nothing on the title bar but the
// caption, the rounded corners showing the desktop behind them, closed only
// by the program, and the progress box without a text cursor.

#include "gui/shell/processing_window.h"
#include "gui/support/desktop.h"
#include "gui/widgets/own_frame.h"
#include "gui/workbook/reading_window.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace nupera;
using namespace nupera::ui;

namespace {

const QColor kBehind{0, 160, 0};

// A plain green window for the small windows to stand in front of.
std::unique_ptr<QWidget> backdrop()
{
    auto window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    QPalette colors = window->palette();
    colors.setColor(QPalette::Window, kBehind);
    window->setPalette(colors);
    window->setAutoFillBackground(true);
    window->setGeometry(40, 40, 700, 500);
    return window;
}

std::unique_ptr<QWidget> makeWindow(const QString& which)
{
    if (which == QLatin1String("reading")) {
        auto window = std::make_unique<ReadingWindow>();
        window->Text1->setText(QStringLiteral("ファイル名： /home/user/住所録.xls"));
        window->Text2->setText(QStringLiteral("シート名： 住所録 を読込中です。"));
        window->Text3->setText(QStringLiteral("暫くお待ち下さい。"));
        return window;
    }
    auto window = std::make_unique<ProcessingWindow>();
    window->Text1->setText(QStringLiteral("32750 行まで終了しています。"));
    return window;
}

void addWindowRows()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("Form1") << QStringLiteral("reading");
    QTest::newRow("処理中画面") << QStringLiteral("processing");
}

}  // namespace

class SmallWindowsDesktopTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY2(test::underWindowManager(), "runs under under_window_manager.sh"); }

    void framedByThemselves_data() { addWindowRows(); }
    void framedByThemselves()
    {
        QFETCH(QString, which);
        const auto behind = backdrop();
        QVERIFY(test::showOnDesktop(*behind));
        const auto window = makeWindow(which);
        window->move(200, 200);
        QVERIFY(test::showOnDesktop(*window));

        const QImage screen = test::screenImage();
        test::saveScreen(QStringLiteral("desktop_%1_window").arg(which));

        // Outside the rounded region the desktop behind shows, never black.
        const QRect area = window->geometry();
        for (const QPoint corner : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()}) {
            const QPoint inward(corner.x() == area.left() ? 1 : -1, corner.y() == area.top() ? 1 : -1);
            const QColor seen = screen.pixelColor(corner + inward);
            QVERIFY2(
                seen == kBehind,
                qPrintable(QStringLiteral("corner %1,%2 shows %3").arg(corner.x()).arg(corner.y()).arg(seen.name())));
        }
        // No frame of the window manager's around it: the window is its own frame.
        QCOMPARE(window->frameGeometry(), window->geometry());
        QVERIFY(OwnFrame::of(*window));
        // Inside it, the caption bar and the window's own colour.
        const QPoint caption = area.topLeft() + QPoint(area.width() - 60, kFixedBorder + kCaptionHeight / 2);
        QVERIFY2(screen.pixelColor(caption) != kBehind && screen.pixelColor(caption) != QColor(Qt::black),
                 qPrintable(screen.pixelColor(caption).name()));
        const QPoint client = window->mapToGlobal(QPoint(area.width() / 2, area.height() - 8));
        QCOMPARE(screen.pixelColor(client), QColor(192, 192, 255));
    }

    void closedOnlyByTheProgram_data() { addWindowRows(); }
    void closedOnlyByTheProgram()
    {
        QFETCH(QString, which);
        const auto window = makeWindow(which);
        QVERIFY(test::showOnDesktop(*window));
        QTRY_VERIFY(window->isActiveWindow());

        // The window manager's close command asks the window to close.
        QVERIFY(test::pressKeys(QStringLiteral("alt+F4")));
        QTest::qWait(500);
        QVERIFY(window->isVisible());

        window->close();
        QVERIFY(!window->isVisible());
    }

    void progressBox_noTextCursor()
    {
        ProcessingWindow window;
        window.Text1->setText(QStringLiteral("50 行まで終了しています。"));
        QVERIFY(test::showOnDesktop(window));
        QTRY_VERIFY(window.isActiveWindow());
        QVERIFY(QApplication::focusWidget() != window.Text1);

        QVERIFY(test::pressKeys(QStringLiteral("x")));
        QTest::qWait(200);
        QCOMPARE(window.Text1->text(), QStringLiteral("50 行まで終了しています。"));

        // A text cursor would blink: the box looks the same from moment to moment.
        const QRect box(window.Text1->mapToGlobal(QPoint(0, 0)), window.Text1->size());
        const QImage first = test::screenImage().copy(box);
        for (int look = 0; look < 4; ++look) {
            QTest::qWait(250);
            QCOMPARE(test::screenImage().copy(box), first);
        }
    }
};

QTEST_MAIN(SmallWindowsDesktopTest)
#include "small_windows_desktop_test.moc"
