// A whole run on a desktop with a window manager, on a sheet as long as a
// workbook holds: the reading window shown and drawn while the sheet loads,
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
#include "run_workbook.h"
#include "test_database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <functional>
#include <vector>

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

// While the run lasts, asks the window manager in each way a user can to
// close the processing window, and notes where the window did not stay. It
// works from a timer, so between the rows of the run, as the user's events
// come in.
class CloseAttempts : public QObject {
public:
    struct Attempt {
        QString name;
        std::function<bool(QWidget& window)> make;
    };

    CloseAttempts(c_n_gamen& mainWindow, std::vector<Attempt> attempts)
        : m_mainWindow(mainWindow),
          m_attempts(std::move(attempts))
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
    }

    bool allSeenThrough() const { return m_next == m_attempts.size(); }
    const QStringList& failures() const { return m_failures; }

private:
    enum class Phase { WaitForFocus, Settle };
    // What a close does to the screen shows a while after it is asked for.
    static constexpr int kSettleMs = 400;

    void tick()
    {
        if (allSeenThrough() || !m_mainWindow.has処理中画面())
            return;
        ProcessingWindow& window = m_mainWindow.処理中画面();
        if (m_phase == Phase::Settle) {
            if (m_since.elapsed() < kSettleMs)
                return;
            settle(window);
            return;
        }
        if (!window.isVisible())
            return;
        // The window manager closes the window that has the focus; a user
        // clicks a window to give it the focus.
        if (!window.isActiveWindow()) {
            if (!m_clickedForFocus)
                m_clickedForFocus = clickAt(window.mapToGlobal(QPoint(window.width() / 2, window.height() - 8)));
            return;
        }
        const Attempt& attempt = m_attempts.at(m_next);
        if (!attempt.make(window))
            m_failures << attempt.name + QStringLiteral(": could not be made");
        m_phase = Phase::Settle;
        m_since.start();
    }

    void settle(ProcessingWindow& window)
    {
        const QString& name = m_attempts.at(m_next).name;
        if (m_mainWindow.isVisible()) {
            // The run got to its end first; what the close did cannot be told.
            m_failures << name + QStringLiteral(": the run ended before the close could be seen");
            m_next = m_attempts.size();
            return;
        }
        if (!window.isVisible()) {
            m_failures << name + QStringLiteral(": the processing window went, and no window is left");
            m_next = m_attempts.size();
            return;
        }
        ++m_next;
        m_phase = Phase::WaitForFocus;
        m_clickedForFocus = false;
    }

    c_n_gamen& m_mainWindow;
    std::vector<Attempt> m_attempts;
    std::size_t m_next = 0;
    Phase m_phase = Phase::WaitForFocus;
    bool m_clickedForFocus = false;
    QElapsedTimer m_since;
    QStringList m_failures;
    QTimer m_timer;
};

std::vector<CloseAttempts::Attempt> everyUserClose()
{
    return {
        {QStringLiteral("Alt+F4"), [](QWidget&) { return test::pressKeys(QStringLiteral("alt+F4")); }},
        // The window has no close box; a click where one would be, at the
        // right end of the caption bar, is a click on the caption.
        {QStringLiteral("a click where a close box would be"),
         [](QWidget& window) {
             const QRect area = window.geometry();
             return clickAt(QPoint(area.right() - kFixedBorder - 10, area.top() + kFixedBorder + kCaptionHeight / 2));
         }},
        // What a task bar's close sends: the window manager's close request.
        {QStringLiteral("the window manager's close request"),
         [](QWidget& window) {
             QProcess process;
             process.start(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"),
                                                      QStringLiteral("0x%1").arg(window.winId(), 0, 16)});
             return process.waitForFinished(10000) && process.exitCode() == 0;
         }},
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
        testing::TestDatabaseContent content;
        content.variants = {{u(u"髙"), u(u"高")}};
        content.addresses = {{u(u"甲町"), "0123456", u(u"乙町"), 1}, {u(u"高町"), "0440000", u(u"高町"), 0}};
        testing::writeTestDatabase(m_dir.filePath(QStringLiteral("ref.MDB")), content);
        testing::writeSettingsFile(m_dir.filePath(QStringLiteral("nupera.ini")));
        test::runWorkbookScript({QStringLiteral("make-full"), m_dir.filePath(QStringLiteral("住所録.xls"))});
        m_startFolder = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
    }
    void cleanupTestCase() { QDir::setCurrent(m_startFolder); }

    void fullSheet_runEndsWithTheMainWindowWhateverCloseIsAsked()
    {
        DesktopEnvironment environment;
        environment.databasePath = m_dir.filePath(QStringLiteral("ref.MDB"));
        environment.settingsPath = m_dir.filePath(QStringLiteral("nupera.ini"));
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
        QTRY_VERIFY(window.Combo1->view()->isVisible());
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

        CloseAttempts closes(window, everyUserClose());
        window.Command2->click();

        QVERIFY2(closes.failures().isEmpty(), qPrintable(closes.failures().join(QStringLiteral("; "))));
        QVERIFY(closes.allSeenThrough());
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
        test::saveScreen(QStringLiteral("desktop_main_window_after_run"));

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
