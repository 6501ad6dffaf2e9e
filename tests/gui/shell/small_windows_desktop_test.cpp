// The small windows (the file chooser, the reading window and the
// processing window) on a desktop with a window manager: framed by
// themselves with nothing on the title bar but the caption, the rounded
// corners showing the desktop behind them and leaving the caption whole,
// closed only by the program, drawn as soon as they are shown, and the
// progress box without a text cursor.

#include "gui/shell/main_window.h"
#include "gui/shell/processing_window.h"
#include "gui/support/desktop.h"
#include "gui/widgets/own_frame.h"
#include "gui/widgets/window_style.h"
#include "gui/workbook/file_chooser.h"
#include "gui/workbook/reading_window.h"

#include <QtTest>

#include <algorithm>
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
    window->setGeometry(40, 40, 900, 600);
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
    if (which == QLatin1String("chooser"))
        return std::make_unique<FileChooser>();
    auto window = std::make_unique<ProcessingWindow>();
    window->Text1->setText(QStringLiteral("32750 行まで終了しています。"));
    return window;
}

// The windows that only the program closes; the chooser is closed as its
// cancel button closes it.
void addProgramClosedRows()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("Form1") << QStringLiteral("reading");
    QTest::newRow("処理中画面") << QStringLiteral("processing");
}

void addWindowRows()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("Form2") << QStringLiteral("chooser");
    QTest::newRow("Form1") << QStringLiteral("reading");
    QTest::newRow("処理中画面") << QStringLiteral("processing");
}

// The caption's white lettering: the caption bar's colours are dark to light blue.
int captionLetteringPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::min({pixel.red(), pixel.green(), pixel.blue()}) >= 230)
                ++count;
        }
    }
    return count;
}

int pixelsOfColor(const QImage& image, const QColor& color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == color ? 1 : 0;
    }
    return count;
}

QRect onScreen(const QWidget& widget) { return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()); }

// What the screen shows of the processing window at this very moment,
// before any more events go through: its notice in red, its caption bar.
bool processingWindowDrawn(const ProcessingWindow& window, const QImage& screen)
{
    const bool notice = pixelsOfColor(screen.copy(onScreen(*window.Label1)), QColor(255, 0, 0)) > 20;
    const QImage caption = screen.copy(onScreen(OwnFrame::of(window)->captionBar()));
    return notice && captionLetteringPixels(caption) > 20;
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

    void captionWholeInsideTheRounding_data() { addWindowRows(); }
    void captionWholeInsideTheRounding()
    {
        QFETCH(QString, which);
        const auto behind = backdrop();
        QVERIFY(test::showOnDesktop(*behind));
        const auto window = makeWindow(which);
        window->move(200, 200);
        QVERIFY(test::showOnDesktop(*window));
        QTRY_VERIFY(window->isActiveWindow());
        QVERIFY2(OwnFrame::of(*window), "framed by the window manager, not by itself");
        QWidget& caption = OwnFrame::of(*window)->captionBar();
        QTest::qWait(100);

        // The screen shows as much of the lettering as the bar draws: the
        // window's rounded corners cut none of it.
        const int drawn = captionLetteringPixels(caption.grab().toImage());
        const int shown = captionLetteringPixels(test::screenImage().copy(onScreen(caption)));
        QVERIFY(drawn > 50);
        QCOMPARE(shown, drawn);
    }

    // Shown just before work that keeps the event loop waiting, each window
    // is already drawn when the work starts: the processing window when the
    // run starts, and again at the next run after it was moved, and the main
    // window when the save starts.
    void runWindows_drawnBeforeTheWork()
    {
        const auto behind = backdrop();
        behind->setGeometry(QGuiApplication::primaryScreen()->geometry());
        QVERIFY(test::showOnDesktop(*behind));
        c_n_gamen mainWindow{DesktopEnvironment{}};
        QVERIFY(test::showOnDesktop(mainWindow));

        mainWindow.処理中画面表示();
        QImage screen = test::screenImage();
        test::saveScreen(QStringLiteral("desktop_processing_window_shown"));
        ProcessingWindow& processing = mainWindow.処理中画面();
        QVERIFY(processingWindowDrawn(processing, screen));
        QVERIFY(!mainWindow.isVisible());

        // Dragged aside by the user during the run.
        processing.move(processing.pos() + QPoint(260, 180));
        QTRY_VERIFY(onScreen(processing).topLeft() != QPoint(0, 0));
        QVERIFY(test::placedOnServer(processing));
        QTest::qWait(300);

        mainWindow.処理中画面消去();
        screen = test::screenImage();
        const QPoint mainClient = mainWindow.mapToGlobal(QPoint(mainWindow.width() - 12, mainWindow.height() - 6));
        QCOMPARE(screen.pixelColor(mainClient), window_color::kLightViolet);
        QVERIFY(!processing.isVisible());
        QTest::qWait(300);

        mainWindow.処理中画面表示();
        QVERIFY(processingWindowDrawn(processing, test::screenImage()));
        mainWindow.処理中画面消去();
    }

    void closedOnlyByTheProgram_data() { addProgramClosedRows(); }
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
