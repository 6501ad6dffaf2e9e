// The whole road a user takes, through the real windows: the chooser, the
// sheet list, the sheet load, the column settings, the confirmation, the run
// and its closing report; then the saved workbook read back by xlrd.

#include "gui/settings/column_settings_panel.h"
#include "gui/shell/main_window.h"
#include "gui/support/message_answerer.h"
#include "gui/widgets/picture_button.h"
#include "gui/workbook/file_chooser.h"
#include "gui/workbook/preview_grid.h"
#include "gui/workbook/workbook_fixtures.h"
#include "gui/workbook/workbook_selection.h"
#include "gui/workbook/xls_file_list.h"
#include "run_database.h"
#include "run_workbook.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace nupera::ui {
namespace {

QString u(const char16_t* text) { return QString::fromUtf16(text); }

QByteArray python(const QStringList& arguments) { return test::runWorkbookScript(arguments); }
using test::palette;

}  // namespace

class WholeRoadTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_startFolder;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        test::writeRunDatabase(m_dir);
        python({QStringLiteral("make"), m_dir.filePath(QStringLiteral("住所録.xls"))});
        // The chooser's lists start at the working directory.
        m_startFolder = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
    }
    void cleanupTestCase() { QDir::setCurrent(m_startFolder); }

    void fromTheChooserToTheClosingReport()
    {
        const DesktopEnvironment environment = test::runEnvironment(m_dir);
        c_n_gamen window(environment);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        test::MessageAnswerer answerer;
        answerer.answer({0, 0, 0});  // the chosen workbook, the run's confirmation, the closing report

        // Choose the workbook.
        window.in_file_select->click();
        FileChooser& chooser = window.workbookSelection().Form2();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        test::clickEntry(*chooser.FileList, QStringLiteral("住所録.xls"));
        chooser.CmdSearch->click();
        const QString workbook = test::nativePath(m_dir.path(), QStringLiteral("住所録.xls"));
        QCOMPARE(window.Text_in_file->text(), workbook);
        QCOMPARE(window.workbookSelection().gstrSheetNames(), (QStringList{u(u"住所録"), u(u"空き")}));

        // Pick the sheet from the dropped-open list and load it.
        QTRY_VERIFY(window.Combo1->view()->isVisible());
        window.Combo1->setCurrentIndex(0);
        window.Combo1->hidePopup();
        window.Command3->click();
        QCOMPARE(window.グリッド行数, 5);
        PreviewGrid& grid = *window.MSFlexGrid1;
        QCOMPARE(grid.columns(), 4);
        QCOMPARE(grid.cellText(2, 2), u(u"髙町3"));
        QVERIFY(window.Command2->isEnabled());

        // Address in B, the corrected address into D, the postal code with a hyphen into E.
        ColumnSettingsPanel& panel = window.settingsPanel();
        panel.Text1->setText(QStringLiteral("2"));
        panel.Option2->click();
        panel.Text2->setText(QStringLiteral("4"));
        panel.Option3->click();
        panel.Text3->setText(QStringLiteral("5"));
        window.Command2->click();

        QCOMPARE(answerer.unexpected(), 0);
        QCOMPARE(answerer.pendingAnswers(), 0);
        const QStringList texts = answerer.texts();
        QCOMPARE(texts.size(), 3);
        QVERIFY2(texts.at(1).startsWith(u(u"対象ファイルは　4 行 3 列です。")), qPrintable(texts.at(1)));
        QVERIFY2(texts.at(2).startsWith(u(u"対象行として: 4 行")), qPrintable(texts.at(2)));
        QVERIFY(texts.at(2).contains(u(u"エクセルファイルに保存しました")));

        // The saved workbook as another reader sees it.
        const QJsonObject cells =
            QJsonDocument::fromJson(python({QStringLiteral("dump"), workbook, u(u"住所録")})).object();
        const auto cell = [&cells](const char* where) { return cells.value(QString::fromLatin1(where)).toArray(); };
        QCOMPARE(cell("1,4").at(0).toString(), u(u"北海道乙町１－２"));
        QCOMPARE(cell("1,4").at(1).toInt(), palette(10));
        QCOMPARE(cell("4,4").at(0).toString(), u(u"東京都千代田区"));
        QCOMPARE(cell("4,4").at(1).toInt(), palette(3));
        QCOMPARE(cell("2,5").at(0).toString(), QStringLiteral("044-0000"));
        QCOMPARE(cell("2,5").at(2).toString(), QStringLiteral("@"));

        // The preview mirrors the first rows in their colours, and the window is back.
        QCOMPARE(grid.cellText(0, 5), QStringLiteral("E( 5 列)"));
        QCOMPARE(grid.cellText(3, 4), u(u"北海道高町５"));
        QCOMPARE(grid.cellTextColor(1, 4), (Rgb{0, 128, 0}));
        QCOMPARE(grid.cellTextColor(4, 4), (Rgb{128, 0, 0}));
        QCOMPARE(grid.cellTextColor(1, 5), (Rgb{0, 0, 128}));
        QVERIFY(window.isVisible());
        QVERIFY(window.in_file_select->isEnabled() && window.Command2->isEnabled());
    }
};

}  // namespace nupera::ui

QTEST_MAIN(nupera::ui::WholeRoadTest)
#include "whole_road_test.moc"
