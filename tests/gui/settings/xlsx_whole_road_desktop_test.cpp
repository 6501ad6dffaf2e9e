// The whole road on an .xlsx workbook written by openpyxl, on a desktop with
// a window manager: chosen in the chooser among the workbooks it lists, its
// sheet picked and loaded into the preview, the columns set, the run and its
// closing report; then the saved workbook read back by openpyxl: the texts,
// the font colours as indexed colours, the postal codes as text in the "@"
// format, and the row past an .xls sheet's last row converted as well.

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

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace nupera::ui {
namespace {

QString u(const char16_t* text) { return QString::fromUtf16(text); }

using test::kAutomaticColor;
using test::palette;

// The workbook as run_workbook.py make-xlsx writes it: addresses in B, a note
// in C, rows 1 … 6 and 70,000.
const QString kWorkbookName = QStringLiteral("住所録.XLSX");
constexpr int kLastRow = 70000;
constexpr int kAddressColumn = 2;
constexpr int kConvertedColumn = 4;
constexpr int kPostalCodeColumn = 5;

}  // namespace

class XlsxWholeRoadDesktopTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_startFolder;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(test::underWindowManager(), "runs under under_window_manager.sh");
        QVERIFY(m_dir.isValid());
        test::writeRunDatabase(m_dir);
        test::runWorkbookScript({QStringLiteral("make-xlsx"), m_dir.filePath(kWorkbookName)});
        // Beside it, what the chooser lists too and what it leaves out.
        for (const QString& other : {QStringLiteral("予備.xlsm"), QStringLiteral("メモ.txt")}) {
            QFile file(m_dir.filePath(other));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        m_startFolder = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
    }
    void cleanupTestCase() { QDir::setCurrent(m_startFolder); }

    void fromTheChooserToTheWorkbookReadBack()
    {
        const DesktopEnvironment environment = test::runEnvironment(m_dir);
        c_n_gamen window(environment);
        QVERIFY(test::showOnDesktop(window));

        test::MessageAnswerer answerer{
            {0, {}, {}},  // the chosen workbook
            {0, {}, {}},  // the run's confirmation
            {0,
             {},
             [](QWidget& message) {
                 if (test::showOnDesktop(message))
                     test::saveScreen(QStringLiteral("desktop_xlsx_closing_report"));
             }},
        };

        // Choose the workbook as a user does: a click in the list, then the accept button.
        window.in_file_select->click();
        FileChooser& chooser = window.workbookSelection().Form2();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        QCOMPARE(test::entryTexts(*chooser.FileList), (QStringList{QStringLiteral("予備.xlsm"), kWorkbookName}));
        test::clickEntry(*chooser.FileList, kWorkbookName);
        chooser.CmdSearch->click();
        const QString workbook = test::nativePath(m_dir.path(), kWorkbookName);
        QCOMPARE(window.Text_in_file->text(), workbook);
        QCOMPARE(window.workbookSelection().gstrSheetNames(), (QStringList{u(u"住所録"), u(u"空き")}));
        QTRY_VERIFY(!chooser.isVisible());
        // The window as it draws itself: the screen may not show the new path yet.
        window.grab().save(test::screenshotPath(QStringLiteral("desktop_xlsx_main_window_chosen")));

        // Pick the sheet and load it: every row, past 65,536, comes into the preview.
        window.Combo1->setCurrentIndex(0);
        window.Combo1->hidePopup();
        window.Command3->click();
        QCOMPARE(window.グリッド行数, kLastRow + 1);
        PreviewGrid& grid = *window.MSFlexGrid1;
        QCOMPARE(grid.columns(), 4);
        QCOMPARE(grid.cellText(2, kAddressColumn), u(u"髙町3"));
        QCOMPARE(grid.cellText(5, kAddressColumn), u(u" 北海道　高町 ５"));
        QVERIFY(window.Command2->isEnabled());
        window.grab().save(test::screenshotPath(QStringLiteral("desktop_xlsx_preview")));

        ColumnSettingsPanel& panel = window.settingsPanel();
        panel.Text1->setText(QString::number(kAddressColumn));
        panel.Option2->click();
        panel.Text2->setText(QString::number(kConvertedColumn));
        panel.Option3->click();
        panel.Text3->setText(QString::number(kPostalCodeColumn));
        window.Command2->click();

        QCOMPARE(answerer.unexpected(), 0);
        QCOMPARE(answerer.pendingAnswers(), 0);
        const QStringList texts = answerer.texts();
        QCOMPARE(texts.size(), 3);
        QVERIFY2(texts.at(1).startsWith(u(u"対象ファイルは　70000 行 3 列です。")), qPrintable(texts.at(1)));
        QVERIFY2(texts.at(2).startsWith(u(u"対象行として: 6 行")), qPrintable(texts.at(2)));
        QVERIFY(texts.at(2).contains(u(u"エクセルファイルに保存しました")));
        QVERIFY(window.isVisible());

        // The saved workbook as openpyxl reads it.
        const QJsonObject cells =
            QJsonDocument::fromJson(
                test::runWorkbookScript({QStringLiteral("dump-xlsx"), workbook, u(u"住所録"), QStringLiteral("1"),
                                         QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                         QStringLiteral("5"), QStringLiteral("6"), QString::number(kLastRow)}))
                .object();
        const auto cell = [&cells](int row, int column) {
            return cells.value(QStringLiteral("%1,%2").arg(row).arg(column)).toArray();
        };
        struct Converted {
            int row;
            QString text;
            int colour;  // the outcome's ColorIndex as an indexed colour
            QString postalCode;
        };
        const Converted converted[] = {
            {1, u(u"北海道乙町１－２"), palette(10), QStringLiteral("012-3456")},     // merger
            {2, u(u"北海道高町３"), palette(5), QStringLiteral("044-0000")},          // variant, narrow digit
            {3, u(u"北海道高町５"), palette(1), QStringLiteral("044-0000")},          // already so
            {4, u(u"東京都千代田区"), palette(3), QString()},                         // not found
            {5, u(u"北海道高町５"), palette(5), QStringLiteral("044-0000")},          // blanks
            {kLastRow, u(u"北海道乙町９"), palette(10), QStringLiteral("012-3456")},  // past 65,536
        };
        for (const Converted& expected : converted) {
            const QString row = QStringLiteral("row %1").arg(expected.row);
            QCOMPARE(cell(expected.row, kConvertedColumn).at(0).toString(), expected.text);
            QVERIFY2(cell(expected.row, kConvertedColumn).at(1).toInt() == expected.colour, qPrintable(row));
            const QJsonArray postal = cell(expected.row, kPostalCodeColumn);
            if (expected.postalCode.isEmpty()) {
                QVERIFY2(postal.isEmpty(), qPrintable(row));
                continue;
            }
            QCOMPARE(postal.at(0).toString(), expected.postalCode);
            QVERIFY2(postal.at(1).toInt() == kAutomaticColor, qPrintable(row));
            QCOMPARE(postal.at(2).toString(), QStringLiteral("@"));
            QCOMPARE(postal.at(3).toString(), QStringLiteral("s"));
        }
        // The empty address leaves the empty text; what the run did not write is as it was.
        QVERIFY(cell(6, kConvertedColumn).isEmpty());
        QCOMPARE(cell(1, kAddressColumn).at(0).toString(), u(u"北海道甲町1-2"));
        QCOMPARE(cell(kLastRow, 3).at(0).toString(), QStringLiteral("備考70000"));
        QCOMPARE(cell(kLastRow, 3).at(1).toString(), QStringLiteral("theme:1"));
    }
};

}  // namespace nupera::ui

QTEST_MAIN(nupera::ui::XlsxWholeRoadDesktopTest)
#include "xlsx_whole_road_desktop_test.moc"
