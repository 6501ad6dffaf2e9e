// The message window on a desktop with a window manager: its own frame and
// caption bar with nothing else on it, moved by its caption and resized by
// its border with the real mouse, a message too wide for the screen
// broken so that all of it is on the screen, a long message at a width
// comfortable to read and broken by the rules of Japanese text, and every
// line break the message has shown, a bare CR included.

#include "base/error.h"
#include "base/save_target.h"
#include "engine/error_report.h"
#include "gui/support/desktop.h"
#include "gui/widgets/message_box.h"
#include "gui/widgets/message_window.h"
#include "gui/widgets/own_frame.h"
#include "open_message.h"

#include <QAbstractButton>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace nupera;
using namespace nupera::ui;
using nupera::test::OpenMessage;

namespace {

const QString kTitle = QStringLiteral("2008 ヌペラ北海道");

bool settled(MessageWindow& window)
{
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    QTest::qWait(300);
    return true;
}

QPoint centreOf(const QWidget& widget) { return widget.mapToGlobal(widget.rect().center()); }

// The report of a run whose workbook another program holds open, as the run
// command shows it: a long path in a folder of long names, and its lock file.
QString lockFileReport(const QTemporaryDir& dir)
{
    QString folder = dir.path();
    for (const QString& name : {QStringLiteral("令和六年度の顧客管理"), QStringLiteral("北海道の顧客"),
                                QStringLiteral("Sapporo-branch-address-lists")}) {
        folder += QLatin1Char('/') + name;
        QDir().mkpath(folder);
    }
    const QString workbook = folder + QStringLiteral("/札幌支店の顧客住所録.xls");
    QFile(workbook).open(QIODevice::WriteOnly);
    QFile(folder + QStringLiteral("/.~lock.札幌支店の顧客住所録.xls#")).open(QIODevice::WriteOnly);
    try {
        checkSaveTarget(workbook);
    } catch (const Error& error) {
        return errorReport(error);
    }
    return {};
}

struct ShownLines {
    QRect window;
    QStringList lines;
    int labelHeight = 0;
    int lineHeight = 0;
};

ShownLines showMessage(const QString& message, const QString& screenshot)
{
    ShownLines shown;
    OpenMessage open([&](MessageWindow& form) {
        settled(form);
        shown.window = form.frameGeometry();
        shown.lines = form.Label1->text().split(QLatin1Char('\n'));
        shown.labelHeight = form.Label1->height();
        shown.lineHeight = form.Label1->fontMetrics().lineSpacing();
        test::saveScreen(screenshot);
        form.Command1[0]->click();
    });
    gfnMsgBox(message, button_set::kNotice, kTitle);
    if (!open.visited())
        shown.lines.clear();
    return shown;
}

}  // namespace

class MessageDesktopTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY2(test::underWindowManager(), "runs under under_window_manager.sh"); }

    void framedByItself_movedAndResizedWithTheMouse()
    {
        QRect frame;
        QRect geometry;
        QPoint moved;
        QSize resized;
        QPoint expectedPosition;
        QSize expectedSize;
        const auto look = [&](MessageWindow& window) {
            QVERIFY(settled(window));
            frame = window.frameGeometry();
            geometry = window.geometry();
            test::saveScreen(QStringLiteral("desktop_message"));

            // Dragged by its caption bar, the window follows the mouse.
            QVERIFY(test::placedOnServer(window));
            QWidget& caption = OwnFrame::of(window)->captionBar();
            const QPoint grab = caption.mapToGlobal(QPoint(caption.width() - 20, caption.height() / 2));
            expectedPosition = window.pos() + QPoint(-80, 60);
            QVERIFY(test::dragMouse(grab, grab + QPoint(-80, 60)));
            QTRY_COMPARE(window.pos(), expectedPosition);
            moved = window.pos();
            QVERIFY(test::placedOnServer(window));

            // The sizable border: the bottom right corner takes the window's size with it.
            const QPoint corner = window.mapToGlobal(QPoint(window.width() - 2, window.height() - 2));
            expectedSize = window.size() + QSize(50, 30);
            QVERIFY(test::dragMouse(corner, corner + QPoint(50, 30)));
            QTRY_COMPARE(window.size(), expectedSize);
            resized = window.size();

            // A real click on 了解.
            const QPoint button = centreOf(*window.Command1[0]);
            QVERIFY(test::xdotool({QStringLiteral("mousemove"), test::number(button.x()), test::number(button.y()),
                                   QStringLiteral("click"), QStringLiteral("1")}));
            QTRY_VERIFY(!window.isVisible());
        };
        // A failed look still answers the window, so that the test goes on.
        OpenMessage open([&](MessageWindow& window) {
            look(window);
            if (window.isVisible())
                window.Command1[0]->click();
        });
        QCOMPARE(gfnMsgBox(QStringLiteral("対象シートを選択して下さい"), button_set::kNotice, kTitle), 1);
        QVERIFY(open.visited());
        // Nothing of the window manager's frame around it.
        QCOMPARE(frame, geometry);
        QCOMPARE(moved, expectedPosition);
        QCOMPARE(resized, expectedSize);
    }

    void wideMessage_wholeOnTheScreen_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("broken");
        const QString folder = QStringLiteral("/home/user/") + QString(8, QChar(0x4F4F)) +
                               QStringLiteral("/令和六年度/北海道の顧客/札幌支店の住所録/");
        const QString reason = QStringLiteral("ブックを保存できません。フォルダー ") + folder + folder + folder +
                               QStringLiteral(" に書き込む権限がありません。");
        QTest::newRow("error report wider than the screen")
            << QStringLiteral("エラーNoは 75 です。\r\n\r\n") + reason + QStringLiteral("\r\n別の行") << true;
        QTest::newRow("one unbroken word wider than the screen") << folder.repeated(4).remove(QLatin1Char(' ')) << true;
        QTest::newRow("a line that fits") << QStringLiteral("エラーNoは 75 です。\r\n\r\n") + folder << false;
    }

    void wideMessage_wholeOnTheScreen()
    {
        QFETCH(QString, message);
        QFETCH(bool, broken);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QRect window;
        QRect label;
        QString shown;
        int lineHeight = 0;
        OpenMessage open([&](MessageWindow& form) {
            settled(form);
            window = form.frameGeometry();
            label = QRect(form.Label1->mapToGlobal(QPoint(0, 0)), form.Label1->size());
            shown = form.Label1->text();
            lineHeight = form.Label1->fontMetrics().lineSpacing();
            if (broken && message.startsWith(QStringLiteral("エラー")))
                test::saveScreen(QStringLiteral("desktop_error_report"));
            form.Command1[0]->click();
        });
        gfnMsgBox(message, button_set::kNotice, kTitle);
        QVERIFY(open.visited());

        QVERIFY2(available.contains(window), qPrintable(QStringLiteral("%1,%2 %3×%4")
                                                            .arg(window.x())
                                                            .arg(window.y())
                                                            .arg(window.width())
                                                            .arg(window.height())));
        QVERIFY(available.contains(label));
        // Broken only where it must be, and nothing of the message lost.
        QCOMPARE(shown.remove(QLatin1Char('\n')), QString(message).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')));
        const int lines = int(message.count(QLatin1Char('\n'))) + 1;
        if (broken)
            QVERIFY(label.height() > lines * lineHeight);
        else
            QCOMPARE(label.height(), lines * lineHeight);
    }

    void longMessage_readableWidthAndJapaneseLineBreaks()
    {
        QTemporaryDir dir;
        const QString message = lockFileReport(dir);
        QVERIFY2(message.contains(QStringLiteral("ロックファイル")), qPrintable(message));
        const ShownLines shown = showMessage(message, QStringLiteral("desktop_lock_file_message"));
        QVERIFY(!shown.lines.isEmpty());

        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(shown.window.width() <= screen.width() * 2 / 3, qPrintable(QString::number(shown.window.width())));
        QVERIFY(screen.contains(shown.window));
        // All of it shown, in the order written.
        QCOMPARE(shown.lines.join(QString()), QString(message).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')));
        const QString noStart = QStringLiteral("、。）」』");
        const QString noEnd = QStringLiteral("（「『");
        for (int index = 0; index < shown.lines.size(); ++index) {
            const QString line = shown.lines.at(index);
            if (line.isEmpty())
                continue;
            QVERIFY2(!noStart.contains(line.front()), qPrintable(line));
            QVERIFY2(!noEnd.contains(line.back()), qPrintable(line));
            // A line broken inside the path ends at one of its separators,
            // and the Latin folder name stays in one piece.
            if (index + 1 < shown.lines.size() && line.contains(QLatin1Char('/')) &&
                !line.contains(QStringLiteral("」")))
                QVERIFY2(line.endsWith(QLatin1Char('/')), qPrintable(line));
        }
        QVERIFY(shown.lines.join(QLatin1Char('|')).contains(QStringLiteral("Sapporo-branch-address-lists")));
    }

    void bareCarriageReturns_breakTheLine()
    {
        const QString message = QStringLiteral("対象ファイルの列数を超える列を設定しようとしています。\r\r"
                                               "対象の住所が記述されている列を指定して下さい");
        const ShownLines shown = showMessage(message, QStringLiteral("desktop_column_count_message"));
        QCOMPARE(shown.lines, (QStringList{QStringLiteral("対象ファイルの列数を超える列を設定しようとしています。"),
                                           QString(), QStringLiteral("対象の住所が記述されている列を指定して下さい")}));
        QCOMPARE(shown.labelHeight, 3 * shown.lineHeight);
    }
};

QTEST_MAIN(MessageDesktopTest)
#include "message_desktop_test.moc"
