// Whole runs from Command2 on workbooks written by xlwt, with a small
// reference database: what the saved file holds (read back by xlrd), what
// the preview shows, and a failed run that ends the program and leaves the
// file as it was.

#include "engine/database_start_check.h"
#include "gui/settings/run_command.h"
#include "gui/shell/processing_window.h"
#include "gui/support/message_answerer.h"
#include "run_workbook.h"
#include "settings_window_fixture.h"
#include "run_database.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace nupera::ui {
namespace {

QString u(const char16_t* text) { return QString::fromUtf16(text); }

QByteArray python(const QStringList& arguments) { return test::runWorkbookScript(arguments); }
using test::palette;
constexpr int kAutomatic = test::kAutomaticColor;

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

}  // namespace

class WindowRunTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<c_n_gamen> m_window;
    ColumnSettingsPanel* m_panel = nullptr;
    QString m_workbook;

    void openWorkbook(const char* kind, int sheetRows)
    {
        m_workbook = m_dir.filePath(QStringLiteral("住所録_%1.xls").arg(QString::fromLatin1(kind)));
        python({QString::fromLatin1(kind), m_workbook});
        test::SheetState sheet;
        sheet.workbookPath = m_workbook;
        sheet.sheetRows = sheetRows;
        sheet.sheetColumns = 3;
        test::showLoadedSheet(*m_window, sheet);
    }

    // Address in B, the corrected address into D (past the sheet's last
    // column), the postal code with a hyphen into E, with the prefecture.
    void chooseColumns()
    {
        m_panel->Text1->setText(QStringLiteral("2"));
        m_panel->Option2->click();
        m_panel->Text2->setText(QStringLiteral("4"));
        m_panel->Option3->click();
        m_panel->Text3->setText(QStringLiteral("5"));
    }

    QJsonObject savedCells()
    {
        return QJsonDocument::fromJson(python({QStringLiteral("dump"), m_workbook, QStringLiteral("住所録")})).object();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        test::writeRunDatabase(m_dir);
    }

    void init()
    {
        const DesktopEnvironment environment = test::runEnvironment(m_dir);
        m_window = std::make_unique<c_n_gamen>(environment);
        m_panel = &m_window->settingsPanel();
    }
    void cleanup() { m_window.reset(); }

    void aWholeRunSavesTheWorkbookAndMirrorsTheFirstRows()
    {
        openWorkbook("make", 4);
        chooseColumns();
        test::MessageAnswerer answerer({{0, QString()}, {0, QStringLiteral("closing_report")}});
        m_window->Command2->click();
        QCOMPARE(answerer.pendingAnswers(), 0);
        const QString report = answerer.texts().at(1);
        QVERIFY2(report.startsWith(
                     QStringLiteral("対象行として: 4 行\r\n\r\n市町村合併のため基の住所を修正した行: 1 行\r\n")),
                 qPrintable(report));
        QVERIFY(report.contains(QStringLiteral("＜2008 ヌペラ北海道＞では未対応の行: 1 行")));

        const QJsonObject cells = savedCells();
        const auto expectCell = [&cells](const char* where, const QString& text, int color, const char* format) {
            const QJsonArray cell = cells.value(QString::fromLatin1(where)).toArray();
            QCOMPARE(cell.at(0).toString(), text);
            QCOMPARE(cell.at(1).toInt(), color);
            QCOMPARE(cell.at(2).toString(), QString::fromLatin1(format));
        };
        expectCell("1,4", u(u"北海道乙町１－２"), palette(10), "General");
        expectCell("2,4", u(u"北海道高町３"), palette(5), "General");
        expectCell("3,4", u(u"北海道高町５"), palette(1), "General");
        expectCell("4,4", u(u"東京都千代田区"), palette(3), "General");
        // The postal codes as text, the leading zero kept.
        expectCell("1,5", QStringLiteral("012-3456"), kAutomatic, "@");
        expectCell("2,5", QStringLiteral("044-0000"), kAutomatic, "@");
        QVERIFY(cells.value(QStringLiteral("4,5")).toArray().at(0).toString().isEmpty());
        // The addresses themselves are left as they were.
        expectCell("1,2", u(u"北海道甲町1-2"), kAutomatic, "General");
        expectCell("2,2", u(u"髙町3"), kAutomatic, "General");

        // The preview: widened to the postal-code column, new headings, the rows in their colours.
        PreviewGrid& grid = *m_window->MSFlexGrid1;
        QCOMPARE(grid.columns(), 6);
        QCOMPARE(grid.cellText(0, 4), QStringLiteral("D( 4 列)"));
        QCOMPARE(grid.cellText(0, 5), QStringLiteral("E( 5 列)"));
        QCOMPARE(grid.cellText(1, 4), u(u"北海道乙町１－２"));
        QCOMPARE(grid.cellTextColor(1, 4), (Rgb{0, 128, 0}));
        QCOMPARE(grid.cellTextColor(2, 4), (Rgb{0, 0, 128}));
        QCOMPARE(grid.cellTextColor(3, 4), (Rgb{0, 0, 0}));
        QCOMPARE(grid.cellText(4, 4), u(u"東京都千代田区"));
        QCOMPARE(grid.cellTextColor(4, 4), (Rgb{128, 0, 0}));
        QCOMPARE(grid.cellText(1, 5), QStringLiteral("012-3456"));
        QCOMPARE(grid.cellTextColor(1, 5), (Rgb{0, 0, 128}));
        QCOMPARE(grid.columnWidthTwips(4), 16 * 110);  // eight characters, two bytes each
        QCOMPARE(grid.columnWidthTwips(5), 900);

        // The main window is back and its buttons enabled; the settings of the run are kept.
        QVERIFY(m_window->isVisible());
        QVERIFY(m_window->has処理中画面() && !m_window->処理中画面().isVisible());
        QVERIFY(m_window->Command2->isEnabled() && m_window->in_file_select->isEnabled());
        QCOMPARE(m_window->処理中画面().Text1->text(), QString());  // fewer than 50 rows: no progress
        const 変換設定& settings = m_window->runCommand().settings();
        QCOMPARE(settings.workbookPath, m_workbook);
        QCOMPARE(settings.outputColumn, QStringLiteral("4"));
        QVERIFY(settings.writeToOtherColumn && settings.writePostalCode && settings.withHyphen &&
                !settings.overwriteAddress && !settings.withoutPrefecture);
        m_window->grab().save(test::screenshotPath(QStringLiteral("main_window_after_run")));
    }

    // The first run takes the database the start-up check keyed; the next one
    // in the same session opens its own.
    void twoRunsInOneSessionTheFirstOnTheStartsDatabase()
    {
        m_window->keepKeyedDatabase(
            keyServingDatabase(m_window->environment().databasePath, m_window->environment().settingsPath));
        for (int run = 1; run <= 2; ++run) {
            openWorkbook("make", 4);
            chooseColumns();
            test::MessageAnswerer answerer({{0, QString()}, {0, QStringLiteral("closing_report")}});
            m_window->Command2->click();
            QCOMPARE(answerer.pendingAnswers(), 0);
            QVERIFY2(answerer.texts().at(1).startsWith(QStringLiteral("対象行として: 4 行\r\n")),
                     qPrintable(answerer.texts().at(1)));
            QCOMPARE(savedCells().value(QStringLiteral("1,4")).toArray().at(0).toString(), u(u"北海道乙町１－２"));
            QVERIFY(m_window->takeKeyedDatabase() == nullptr);
        }
    }

    void progressTextEveryFiftyRows()
    {
        openWorkbook("make-long", 60);
        m_panel->Text1->setText(QStringLiteral("2"));
        test::MessageAnswerer answerer;
        answerer.answer({0, 0});
        m_window->Command2->click();
        QCOMPARE(answerer.shown().size(), size_t(2));
        QCOMPARE(m_window->処理中画面().Text1->text(), QStringLiteral("50 行まで終了しています。"));
        QVERIFY(answerer.texts().at(1).startsWith(QStringLiteral("対象行として: 60 行")));
    }

    void aFailedRunEndsTheProgramAndLeavesTheFileAsItWas()
    {
        openWorkbook("make-error", 3);
        chooseColumns();
        const QByteArray before = fileBytes(m_workbook);
        test::MessageAnswerer answerer;
        answerer.answer({0, 0});
        m_window->Command2->click();
        QCOMPARE(answerer.shown().size(), size_t(2));
        QVERIFY2(answerer.texts().at(1).startsWith(QStringLiteral("エラーNoは 1012です。\r\n\r\n")),
                 qPrintable(answerer.texts().at(1)));
        QCOMPARE(answerer.shown().at(1).caption, QStringLiteral("2008 ヌペラ北海道"));
        QCOMPARE(fileBytes(m_workbook), before);
        // No window of the program is left open, and nothing asked before closing.
        QVERIFY(!m_window->isVisible());
        QVERIFY(m_window->has処理中画面() && !m_window->処理中画面().isVisible());
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY2(!widget->isVisible(), qPrintable(widget->objectName()));
    }
};

}  // namespace nupera::ui

QTEST_MAIN(nupera::ui::WindowRunTest)
#include "window_run_test.moc"
