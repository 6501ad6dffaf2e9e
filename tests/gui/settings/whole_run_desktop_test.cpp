// A whole run on a desktop with a window manager, on a sheet as long as a
// workbook holds: the reading window shown and drawn while the sheet loads,
// the processing window drawn while the rows are converted,
// the processing window kept on the screen through every close a user can
// ask for while the rows are converted, and the run ending as always, with
// the main window, the closing report and the workbook saved converted.

#include "gui/settings/column_settings_panel.h"
#include "gui/shell/main_window.h"
#include "gui/shell/processing_window.h"
#include "gui/support/desktop.h"
#include "gui/support/message_answerer.h"
#include "gui/widgets/own_frame.h"
#include "gui/widgets/picture_button.h"
#include "gui/widgets/window_style.h"
#include "gui/workbook/file_chooser.h"
#include "gui/workbook/workbook_fixtures.h"
#include "gui/workbook/workbook_selection.h"
#include "gui/workbook/xls_file_list.h"
#include "run_database.h"
#include "run_workbook.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <functional>

namespace nupera::ui {
namespace {

QString u(const char16_t* text) { return QString::fromUtf16(text); }

// As many rows as a sheet holds, in fifteen columns: a load and a run that
// last long enough to be seen. The run writes to P and Q.
constexpr int kSheetRows = 65536;
constexpr int kAddressColumn = 16;
constexpr int kPostalCodeColumn = 17;

bool clickAt(QPoint where)
{
    return test::xdotool({QStringLiteral("mousemove"), test::number(where.x()), test::number(where.y()),
                          QStringLiteral("click"), QStringLiteral("1")});
}

// A close asked for the way a user asks: the processing window is given;
// true once the request is on its way.
using UserClose = std::function<bool(QWidget& window)>;

// Once the processing window is up and has the focus, asks the window
// manager to close it, and watches what becomes of it: the program hides it
// when the run ends, after showing the main window again; hidden while the
// main window is hidden, it went with the close, leaving no window at all.
// It works from a timer, so between the rows of the run, as the user's
// events come in.
class CloseAttempt : public QObject {
public:
    CloseAttempt(c_n_gamen& mainWindow, UserClose close) : m_mainWindow(mainWindow), m_close(std::move(close))
    {
        // Every time the events go through: a run is now over in a moment, and
        // the first time its events go through may be the only one.
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
    }

    bool made() const { return m_made; }
    bool vanished() const { return m_vanished; }
    // How long the run went on after the request: what a close does shows a
    // moment after it is asked for, through the window manager.
    qint64 runLastedAfterMs() const { return m_runLastedAfterMs; }
    // The screen as the run was held, once the close had been asked for,
    // and where the processing window stood on it.
    const QImage& screenWhileRunning() const { return m_screenWhileRunning; }
    QRect processingWindowPlace() const { return m_processingWindowPlace; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && m_made && m_runLastedAfterMs < 0) {
            if (m_mainWindow.isVisible())
                m_runLastedAfterMs = m_since.elapsed();
            else
                m_vanished = true;
        }
        return false;
    }

private:
    // A run goes faster than a window manager passes a close on: the run is
    // held where its events go through, with the processing window up,
    // while the close is asked for and for a moment after it.
    void tick()
    {
        if (m_held || !m_mainWindow.has処理中画面() || !m_mainWindow.処理中画面().isVisible())
            return;
        m_held = true;
        m_timer.stop();
        QTest::qWaitFor(
            [this] {
                attemptClose();
                return m_made && m_since.elapsed() >= kPassOnMs;
            },
            30000);
        m_screenWhileRunning = test::screenImage();
        m_processingWindowPlace = m_mainWindow.処理中画面().frameGeometry();
    }

    void attemptClose()
    {
        if (m_made)
            return;
        ProcessingWindow& window = m_mainWindow.処理中画面();
        if (!window.isVisible())
            return;
        // The window manager closes the window that has the focus; a user
        // clicks a window to give it the focus, and clicks again when a busy
        // window manager let the first click pass.
        if (!window.isActiveWindow()) {
            if (!m_sinceFocusClick.isValid() || m_sinceFocusClick.elapsed() >= kFocusClickAgainMs) {
                clickAt(window.mapToGlobal(QPoint(window.width() / 2, window.height() - 8)));
                m_sinceFocusClick.start();
            }
            return;
        }
        window.installEventFilter(this);
        m_made = m_close(window);
        m_since.start();
    }

    c_n_gamen& m_mainWindow;
    UserClose m_close;
    static constexpr qint64 kPassOnMs = 500;
    static constexpr qint64 kFocusClickAgainMs = 300;
    bool m_held = false;
    QElapsedTimer m_sinceFocusClick;
    bool m_made = false;
    bool m_vanished = false;
    qint64 m_runLastedAfterMs = -1;
    QImage m_screenWhileRunning;
    QRect m_processingWindowPlace;
    QElapsedTimer m_since;
    QTimer m_timer;
};

UserClose altF4()
{
    return [](QWidget&) { return test::pressKeys(QStringLiteral("alt+F4")); };
}

// The window has no close box; a click where one would be, at the right end
// of the caption bar, is a click on the caption.
UserClose clickWhereACloseBoxWouldBe()
{
    return [](QWidget& window) {
        const QRect area = window.geometry();
        return clickAt(QPoint(area.right() - kFixedBorder - 10, area.top() + kFixedBorder + kCaptionHeight / 2));
    };
}

// What a task bar's close sends: the window manager's close request.
UserClose windowManagerCloseRequest()
{
    return [](QWidget& window) {
        QProcess process;
        process.start(QStringLiteral("wmctrl"),
                      {QStringLiteral("-i"), QStringLiteral("-c"), QStringLiteral("0x%1").arg(window.winId(), 0, 16)});
        return process.waitForFinished(10000) && process.exitCode() == 0;
    };
}

}  // namespace

class WholeRunDesktopTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_startFolder;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(test::underWindowManager(), "runs under under_window_manager.sh");
        QVERIFY(m_dir.isValid());
        test::writeRunDatabase(m_dir);
        test::runWorkbookScript({QStringLiteral("make-full"), m_dir.filePath(QStringLiteral("住所録.xls"))});
        m_startFolder = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
    }
    void cleanupTestCase() { QDir::setCurrent(m_startFolder); }

    void fullSheet_runEndsWithTheMainWindowWhateverCloseIsAsked_data()
    {
        QTest::addColumn<int>("close");
        QTest::newRow("Alt+F4") << 0;
        QTest::newRow("a click where a close box would be") << 1;
        QTest::newRow("the window manager's close request") << 2;
    }

    void fullSheet_runEndsWithTheMainWindowWhateverCloseIsAsked()
    {
        QFETCH(int, close);
        const UserClose closes[] = {altF4(), clickWhereACloseBoxWouldBe(), windowManagerCloseRequest()};
        const DesktopEnvironment environment = test::runEnvironment(m_dir);
        c_n_gamen window(environment);
        QVERIFY(test::showOnDesktop(window));
        test::saveScreen(QStringLiteral("desktop_main_window"));

        int windowlessMoments = 0;
        connect(qApp, &QGuiApplication::lastWindowClosed, this, [&windowlessMoments] { ++windowlessMoments; });
        QString report;
        bool mainWindowUnderReport = false;
        test::MessageAnswerer answerer{
            {0, {}, {}},  // the chosen workbook
            {0, {}, {}},  // the run's confirmation
            {0,
             {},
             [&](QWidget& message) {
                 if (!test::showOnDesktop(message))
                     return;
                 mainWindowUnderReport = window.isVisible() && !window.処理中画面().isVisible();
                 test::saveScreen(QStringLiteral("desktop_closing_report"));
             }},
        };

        window.in_file_select->click();
        FileChooser& chooser = window.workbookSelection().Form2();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        test::clickEntry(*chooser.FileList, QStringLiteral("住所録.xls"));
        chooser.CmdSearch->click();
        const QString workbook = test::nativePath(m_dir.path(), QStringLiteral("住所録.xls"));
        QCOMPARE(window.Text_in_file->text(), workbook);
        // The list that drops open is the offscreen whole road's to check;
        // a window manager may close it again as the chooser goes.
        QCOMPARE(window.Combo1->itemText(0), u(u"住所録"));
        window.Combo1->setCurrentIndex(0);
        window.Combo1->hidePopup();

        // The reading window, as the screen shows it while the sheet is read.
        QProcess watch;
        const QString readingPicture = test::screenshotPath(QStringLiteral("desktop_reading_window_during_load"));
        QFile::remove(readingPicture);
        watch.start(QStringLiteral(NUPERA_SCREEN_WATCH), {QStringLiteral("　シート読込中"), readingPicture});
        QVERIFY(watch.waitForStarted());
        QVERIFY(watch.waitForReadyRead(30000));
        QCOMPARE(watch.readLine().trimmed(), QByteArray("watching"));
        window.Command3->click();
        QVERIFY(watch.waitForFinished(60000));
        QVERIFY2(watch.exitCode() == 0, watch.readAllStandardError().constData());
        QCOMPARE(window.グリッド行数, kSheetRows + 1);
        const QStringList place = QString::fromUtf8(watch.readAllStandardOutput()).split(QLatin1Char(' '));
        QCOMPARE(place.size(), 4);
        const QRect reading(place[0].toInt(), place[1].toInt(), place[2].toInt(), place[3].toInt());
        const QImage during(readingPicture);
        // Drawn, not an undrawn square: its own colour at the foot of its client area.
        QCOMPARE(during.pixelColor(reading.center().x(), reading.bottom() - 8), window_color::kLightViolet);

        ColumnSettingsPanel& panel = window.settingsPanel();
        panel.Text1->setText(QStringLiteral("2"));
        panel.Option2->click();
        panel.Text2->setText(QString::number(kAddressColumn));
        panel.Option3->click();
        panel.Text3->setText(QString::number(kPostalCodeColumn));
        QTest::qWait(300);
        test::saveScreen(QStringLiteral("desktop_settings_panel"));

        CloseAttempt attempt(window, closes[close]);
        window.Command2->click();

        // The processing window as the screen showed it while the rows were
        // converted: drawn, its own colour at the foot of its client area and
        // its notice in red.
        const QImage running = attempt.screenWhileRunning();
        running.save(test::screenshotPath(QStringLiteral("desktop_processing_window_during_run")));
        const QRect processing = attempt.processingWindowPlace();
        QCOMPARE(running.pixelColor(processing.center().x(), processing.bottom() - 8), window_color::kLightViolet);
        int red = 0;
        for (int y = processing.top() + kFixedBorder + kCaptionHeight; y < processing.top() + 80; ++y) {
            for (int x = processing.left(); x < processing.right(); ++x)
                red += running.pixelColor(x, y) == QColor(255, 0, 0) ? 1 : 0;
        }
        QVERIFY2(red > 20, qPrintable(QString::number(red)));

        QVERIFY(attempt.made());
        QVERIFY2(!attempt.vanished(), "the processing window went with the close, and no window was left");
        // Long enough for the window manager to have passed the close on.
        QVERIFY2(attempt.runLastedAfterMs() >= 500,
                 qPrintable(QStringLiteral("the run ended %1 ms after the close").arg(attempt.runLastedAfterMs())));
        QCOMPARE(windowlessMoments, 0);
        QCOMPARE(answerer.unexpected(), 0);
        QCOMPARE(answerer.pendingAnswers(), 0);
        const QStringList texts = answerer.texts();
        QCOMPARE(texts.size(), 3);
        QVERIFY2(texts.at(2).startsWith(u(u"対象行として: 65536 行")), qPrintable(texts.at(2)));
        QVERIFY(texts.at(2).contains(u(u"エクセルファイルに保存しました")));
        QVERIFY(mainWindowUnderReport);
        QVERIFY(window.isVisible());
        QVERIFY(!window.処理中画面().isVisible());
        QVERIFY(window.Command2->isEnabled());
        QTest::qWait(300);
        test::saveScreen(QStringLiteral("desktop_main_window_after_full_run"));

        // The first rows and the last ones, as another reader sees them.
        const QJsonObject cells =
            QJsonDocument::fromJson(
                test::runWorkbookScript({QStringLiteral("dump"), workbook, u(u"住所録"), QStringLiteral("1"),
                                         QStringLiteral("2"), QStringLiteral("65533"), QStringLiteral("65534"),
                                         QStringLiteral("65536")}))
                .object();
        const auto cell = [&cells](int row, int column) {
            return cells.value(QStringLiteral("%1,%2").arg(row).arg(column)).toArray();
        };
        for (const int first : {1, kSheetRows - 3}) {
            QCOMPARE(cell(first, kAddressColumn).at(0).toString(), u(u"北海道乙町１－２"));
            QCOMPARE(cell(first, kAddressColumn).at(1).toInt(), test::palette(10));
            QCOMPARE(cell(first + 1, kPostalCodeColumn).at(0).toString(), QStringLiteral("044-0000"));
            QCOMPARE(cell(first + 1, 15).at(0).toString(), QStringLiteral("備考%1").arg(first + 1));
        }
        QCOMPARE(cell(kSheetRows, kAddressColumn).at(0).toString(), u(u"東京都千代田区"));
        QCOMPARE(cell(kSheetRows, kAddressColumn).at(1).toInt(), test::palette(3));
    }
};

}  // namespace nupera::ui

QTEST_MAIN(nupera::ui::WholeRunDesktopTest)
#include "whole_run_desktop_test.moc"
