// The column settings panel in the main window: its scroll bars and boxes,
// its option groups, the reset, and the three column checks.

#include "gui/support/message_answerer.h"
#include "settings_window_fixture.h"

#include <QtTest>

namespace nupera::ui {
namespace {

// The first four texts separate a number outside 1 to 255 from a text that is taken for no number,
// once for each output box. The address column draws the line elsewhere: 0 and -2 get its "not a
// number" text, and only a column past the sheet's last gets the other.
const QString kOutputOutOfRange = QStringLiteral("住所を出力する列を数字(255列以内)で指定して下さい");
const QString kOutputNotANumber = QStringLiteral("住所を出力する列を数字で指定して下さい");
const QString kPostalOutOfRange = QStringLiteral("郵便番号を出力する列を数字(255列以内)で指定して下さい");
const QString kPostalNotANumber = QStringLiteral("郵便番号を出力する列を数字で指定して下さい");
const QString kAddressNotANumber = QStringLiteral("対象の住所が記述されている列を数字で指定して下さい");
// The two sentences are parted by two carriage returns without a line feed. The check's text is
// compared whole, so the separator has to match too.
const QString kAddressTooFar = QStringLiteral("対象ファイルの列数を超える列を設定しようとしています。\r\r"
                                              "対象の住所が記述されている列を指定して下さい");

// Gives the object names of the controls that can be seen, in the order of the list below, so
// callers can compare order as well as content. A widget counts as visible only while its window
// is shown, so an empty result tells something about the panel only after the window has been
// shown.
QStringList visibleControls(ColumnSettingsPanel& panel)
{
    QStringList names;
    // The list type is spelled out because the members have different pointer types, from which no
    // common element type could be deduced. It holds 24 controls, the number expected once both
    // optional groups are open.
    for (QWidget* control : std::initializer_list<QWidget*>{
             panel.Label3,  panel.Label5,   panel.Text1,   panel.HScroll1, panel.Frame1, panel.Option1,
             panel.Option2, panel.Frame2,   panel.Option3, panel.Option4,  panel.Frame3, panel.Option5,
             panel.Option6, panel.Frame4,   panel.Option7, panel.Option8,  panel.Label4, panel.Label6,
             panel.Text2,   panel.HScroll2, panel.Label7,  panel.Label8,   panel.Text3,  panel.HScroll3}) {
        if (control->isVisible())
            names << control->objectName();
    }
    return names;
}

}  // namespace

// Each test works on the real main window rather than on a bare panel, because the load, the reset
// and the drawing all go through the window.
class ColumnSettingsPanelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<c_n_gamen> m_window;
    // Borrowed from m_window, so it is valid only between init() and cleanup().
    ColumnSettingsPanel* m_panel = nullptr;

    // Brings the window to its state after a sheet load, with three rows and no cell texts. The
    // load also runs the window's reset, which empties the boxes, so tests call this before they
    // set any control.
    void showSheetOfColumns(int columns)
    {
        test::SheetState sheet;
        sheet.sheetRows = 3;
        sheet.sheetColumns = columns;
        test::showLoadedSheet(*m_window, sheet);
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the boxes, bars or options that an earlier one left.
    void init()
    {
        m_window = std::make_unique<c_n_gamen>(DesktopEnvironment{});
        m_panel = &m_window->settingsPanel();
    }
    void cleanup() { m_window.reset(); }

    // What a caption's own drawing adds to the window: the pixels that
    // change when the caption is hidden. Where another control covers the
    // caption, hiding it changes nothing there.
    static QImage withAndWithout(QWidget& window, QWidget& caption, QImage* without)
    {
        // Grabbing the window draws its visible children too, so the only thing that changes
        // between the two images is the caption.
        const QImage with = window.grab().toImage();
        caption.hide();
        *without = window.grab().toImage();
        // The caption comes back before the next measurement, which needs the window as it was.
        caption.show();
        return with;
    }

    // Counts the pixels that differ. Both images must have the same size, since the loops run over
    // the bounds of the first and read the second at the same places; two grabs of an unresized
    // window meet this.
    static int differing(const QImage& a, const QImage& b)
    {
        int count = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x)
                count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
        return count;
    }

    void everyCaptionIsDrawnUncovered()
    {
        // Label4 and Label6 appear only under Option2, Label7 and Label8 only under Option3.
        // Without the two clicks these captions would draw nothing and fail the check for a
        // positive count.
        showSheetOfColumns(3);
        m_panel->Option2->click();
        m_panel->Option3->click();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        const QList<QWidget*> captions{m_panel->Label3, m_panel->Label5, m_panel->Label4,
                                       m_panel->Label6, m_panel->Label7, m_panel->Label8};
        for (QWidget* caption : captions) {
            // The caption alone on the window, then among the other controls.
            QList<QWidget*> others;
            // Direct children are enough, because hiding a frame hides the options inside it. Only
            // those visible now are collected, so showing them again later does not reveal a
            // control that was hidden before.
            for (QWidget* child : m_window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (child != caption && child->isVisible())
                    others << child;
            }
            QImage without;
            // This measurement must come before the other controls are hidden, as it is the one
            // that can find the caption covered.
            const QImage among = withAndWithout(*m_window, *caption, &without);
            const int drawnAmong = differing(among, without);
            for (QWidget* other : others)
                other->hide();
            QImage aloneWithout;
            const QImage alone = withAndWithout(*m_window, *caption, &aloneWithout);
            for (QWidget* other : others)
                other->show();
            const int drawnAlone = differing(alone, aloneWithout);
            // A caption that draws nothing would otherwise pass the next comparison with 0 equal
            // to 0.
            QVERIFY(drawnAlone > 0);
            // If a caption changes 300 pixels alone but 260 among the others, 40 of its pixels lie
            // under another control and the test fails with both counts.
            QVERIFY2(drawnAmong == drawnAlone, qPrintable(QStringLiteral("%1: %2 of %3 pixels of its text show")
                                                              .arg(caption->objectName())
                                                              .arg(drawnAmong)
                                                              .arg(drawnAlone)));
        }
        // The options' texts stay inside their frames, clear of the frame's line.
        for (QRadioButton* option : {m_panel->Option1, m_panel->Option2, m_panel->Option3, m_panel->Option4,
                                     m_panel->Option5, m_panel->Option6, m_panel->Option7, m_panel->Option8}) {
            // An option's x is relative to its frame, so it can be compared with the frame's
            // width. The size hint is used because it follows the text, while the widget's own
            // width may cut the text off. In a frame 200 wide the text must end at 197 or before.
            const int textEnd = option->x() + option->sizeHint().width();
            QVERIFY2(textEnd < option->parentWidget()->width() - 2, qPrintable(option->objectName()));
        }
    }

    void hiddenAtStartThenShownInParts()
    {
        // With the window still hidden no control would be visible, and the empty list below would
        // prove nothing.
        m_window->show();
        QVERIFY(visibleControls(*m_panel).isEmpty());
        for (QScrollBar* bar : {m_panel->HScroll1, m_panel->HScroll2, m_panel->HScroll3}) {
            QCOMPARE(bar->minimum(), 1);
            QCOMPARE(bar->maximum(), 255);
            QCOMPARE(bar->value(), 1);
        }
        QVERIFY(m_panel->Option1->isChecked() && m_panel->Option4->isChecked() && m_panel->Option5->isChecked() &&
                m_panel->Option7->isChecked());

        showSheetOfColumns(3);
        // These 13 are the controls that do not depend on Option2 or Option3. The two clicks that
        // follow add the other 11, which makes 24.
        QCOMPARE(visibleControls(*m_panel),
                 QStringList({"Label3", "Label5", "Text1", "HScroll1", "Frame1", "Option1", "Option2", "Frame2",
                              "Option3", "Option4", "Frame3", "Option5", "Option6"}));
        m_panel->Option2->click();
        m_panel->Option3->click();
        QCOMPARE(visibleControls(*m_panel).size(), 24);
        m_window->grab().save(test::screenshotPath(QStringLiteral("settings_panel_option2_option3")));

        // Both optional groups are open at this point, so hideAll() has to take them away along
        // with the rest.
        m_panel->hideAll();
        QVERIFY(visibleControls(*m_panel).isEmpty());
    }

    void scrollBarWritesItsBoxButTypingDoesNotMoveIt()
    {
        showSheetOfColumns(3);
        QScrollBar& bar = *m_panel->HScroll1;
        QLineEdit& box = *m_panel->Text1;
        // The bar moves from 1 to 7, and that change is what writes the box.
        bar.setValue(7);
        QCOMPARE(box.text(), QStringLiteral("7"));

        // The key goes in behind the 7 and makes 70, while the bar stays at 7. From here box and
        // bar disagree, which the next steps rely on.
        QTest::keyClicks(&box, QStringLiteral("0"));
        QCOMPARE(box.text(), QStringLiteral("70"));
        QCOMPARE(bar.value(), 7);
        bar.setValue(7);  // the position it holds: no change
        QCOMPARE(box.text(), QStringLiteral("70"));

        // The step counts from the bar's own 7 and not from the typed 70, so the box goes to 8.
        bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(box.text(), QStringLiteral("8"));

        // A drag writes the box when the thumb is let go.
        bar.setSliderDown(true);
        // While the thumb is held, the position is 20 but the box still reads 8; letting go makes
        // 20 the bar's value, and that writes the box.
        bar.setSliderPosition(20);
        QCOMPARE(box.text(), QStringLiteral("8"));
        bar.setSliderDown(false);
        QCOMPARE(bar.value(), 20);
        QCOMPARE(box.text(), QStringLiteral("20"));
    }

    void optionHandlersShowHideAndResetTheirGroups()
    {
        showSheetOfColumns(3);
        m_panel->Option3->click();
        QVERIFY(m_panel->Frame4->isVisible() && m_panel->Text3->isVisible() && m_panel->Label8->isVisible());
        // Box and bar leave their starting state here, so that the clearing by Option4 can be
        // seen.
        m_panel->HScroll3->setValue(7);
        QCOMPARE(m_panel->Text3->text(), QStringLiteral("7"));
        m_panel->Option4->click();
        QVERIFY(!m_panel->Frame4->isVisible() && !m_panel->Text3->isVisible() && !m_panel->HScroll3->isVisible() &&
                !m_panel->Label7->isVisible());
        QCOMPARE(m_panel->Text3->text(), QString());
        QCOMPARE(m_panel->HScroll3->value(), 1);

        // Option2 starts its box empty with the bar at 1; Option1 hides it and keeps the text.
        m_panel->Text2->setText(QStringLiteral("9"));
        // The bar is moved while its group is still hidden, which gives Option2 both a text and a
        // position to undo.
        m_panel->HScroll2->setValue(9);
        m_panel->Option2->click();
        QCOMPARE(m_panel->Text2->text(), QString());
        QCOMPARE(m_panel->HScroll2->value(), 1);
        QVERIFY(m_panel->Text2->isVisible() && m_panel->HScroll2->isVisible() && m_panel->Label4->isVisible());
        // The text kept under Option1 is not without effect: the run's conflict rules still
        // compare the postal column with it.
        m_panel->Text2->setText(QStringLiteral("4"));
        m_panel->Option1->click();
        QVERIFY(!m_panel->Text2->isVisible() && !m_panel->Label6->isVisible());
        QCOMPARE(m_panel->Text2->text(), QStringLiteral("4"));
    }

    void resetKeepsTheAddressBarAndTheHyphenChoice()
    {
        showSheetOfColumns(3);
        m_panel->HScroll1->setValue(12);
        m_panel->Option2->click();
        m_panel->HScroll2->setValue(5);
        m_panel->Option3->click();
        m_panel->Option8->click();
        m_panel->Option6->click();
        // The bar is set after the click on Option3, because that click puts it back to 1.
        m_panel->HScroll3->setValue(6);

        // The reset treats the bars differently: the address bar keeps 12 although its box is
        // emptied, while the two output bars return to 1. Option8 also stays chosen although its
        // frame is hidden.
        m_window->c_n_gamen_cls();
        QVERIFY(m_panel->Option1->isChecked() && m_panel->Option4->isChecked() && m_panel->Option5->isChecked());
        QVERIFY(m_panel->Option8->isChecked());
        QCOMPARE(m_panel->Text1->text(), QString());
        QCOMPARE(m_panel->Text2->text(), QString());
        QCOMPARE(m_panel->Text3->text(), QString());
        QCOMPARE(m_panel->HScroll1->value(), 12);
        QCOMPARE(m_panel->HScroll2->value(), 1);
        QCOMPARE(m_panel->HScroll3->value(), 1);
        QVERIFY(!m_panel->Text2->isVisible() && !m_panel->Text3->isVisible() && !m_panel->Frame4->isVisible());

        // The step continues from the kept 12 and gives 13. Had the reset moved the bar to 1, the
        // box would now read 2.
        m_panel->HScroll1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(m_panel->Text1->text(), QStringLiteral("13"));
    }

    // The same 11 cases run for both output boxes, which makes 22 rows. The box's name in front
    // keeps the row names apart.
    void outputColumnChecks_data()
    {
        QTest::addColumn<bool>("postal");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("barBefore");
        QTest::addColumn<QString>("message");  // empty: passes
        QTest::addColumn<QString>("textAfter");
        QTest::addColumn<int>("barAfter");
        for (const bool postal : {false, true}) {
            const char* box = postal ? "Text3 " : "Text2 ";
            const QString outOfRange = postal ? kPostalOutOfRange : kOutputOutOfRange;
            const QString notANumber = postal ? kPostalNotANumber : kOutputNotANumber;
            const auto row = [box](const char* name) -> QTestData& {
                return QTest::newRow((QByteArray(box) + name).constData());
            };
            // The text is read as 7 and the bar moves there from 1; that change rewrites the box
            // as 7. In the next row the bar already stands at 7, nothing changes, and the box
            // keeps 07.
            row("07, bar elsewhere") << postal << QString("07") << 1 << QString() << QString("7") << 7;
            row("07, bar at 7") << postal << QString("07") << 7 << QString() << QString("07") << 7;
            row("255") << postal << QString("255") << 1 << QString() << QString("255") << 255;
            // An empty box passes here and leaves the bar at 4. That an output column is needed at
            // all is decided later, by the conflict rules of the run.
            row("empty") << postal << QString("") << 4 << QString() << QString("") << 4;
            row("256") << postal << QString("256") << 4 << outOfRange << QString("") << 1;
            row("0") << postal << QString("0") << 4 << outOfRange << QString("") << 1;
            row("-3") << postal << QString("-3") << 4 << outOfRange << QString("") << 1;
            row("0.3") << postal << QString("0.3") << 4 << outOfRange << QString("") << 1;
            // Refused although its whole part, 255, would still be in range.
            row("255.7") << postal << QString("255.7") << 4 << outOfRange << QString("") << 1;
            row("abc") << postal << QString("abc") << 4 << notANumber << QString("") << 1;
            // In range, but the run would take column 0 from the text.
            row("0.7, bar at 1") << postal << QString("0.7") << 1 << notANumber << QString("") << 1;
        }
    }

    void outputColumnChecks()
    {
        QFETCH(bool, postal);
        QFETCH(QString, text);
        QFETCH(int, barBefore);
        QFETCH(QString, message);
        QFETCH(QString, textAfter);
        QFETCH(int, barAfter);
        showSheetOfColumns(3);
        // The boxes stay hidden (Option1, Option4): the checks test them all the same.
        QLineEdit& box = postal ? *m_panel->Text3 : *m_panel->Text2;
        QScrollBar& bar = postal ? *m_panel->HScroll3 : *m_panel->HScroll2;
        // The bar must be set before the text, because moving it writes the box: in the row for
        // 256, the other order would leave 4 in the box.
        bar.setValue(barBefore);
        box.setText(text);

        test::MessageAnswerer answerer;
        answerer.answer(0);
        // The checks return true when the setting is refused, so the result must be the opposite
        // of "no message expected".
        const bool failed = postal ? m_panel->郵便番号列チェック() : m_panel->変換後住所列チェック();
        QCOMPARE(failed, !message.isEmpty());
        QCOMPARE(answerer.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(box.text(), textAfter);
        QCOMPARE(bar.value(), barAfter);
        if (!message.isEmpty())
            QCOMPARE(answerer.shown().front().caption, QStringLiteral("2008 ヌペラ北海道"));
    }

    void addressColumnCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString("") << kAddressNotANumber;
        QTest::newRow("abc") << QString("abc") << kAddressNotANumber;
        QTest::newRow("beyond the sheet") << QString("6") << kAddressTooFar;
        QTest::newRow("the last column") << QString("5") << QString();
        QTest::newRow("05") << QString("05") << QString();
        // The fraction counts against the limit of 5 columns: 4.4 passes, while 5.4 is too far
        // although its whole part is the last column.
        QTest::newRow("4.4") << QString("4.4") << QString();
        QTest::newRow("5.4, past the last column") << QString("5.4") << kAddressTooFar;
        // Numbers that name no column of the sheet.
        QTest::newRow("0") << QString("0") << kAddressNotANumber;
        QTest::newRow("-2") << QString("-2") << kAddressNotANumber;
        QTest::newRow("0.3") << QString("0.3") << kAddressNotANumber;
    }

    void addressColumnCheck()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        showSheetOfColumns(5);
        // The bar is put at 9, away from every text in the table, and before the text because it
        // writes the box. A passing check must leave it at 9: unlike the output checks, this one
        // does not move the bar to the number read.
        m_panel->HScroll1->setValue(9);
        m_panel->Text1->setText(text);

        test::MessageAnswerer answerer;
        answerer.answer(0);
        QCOMPARE(m_panel->対象住所列チェック(5), !message.isEmpty());
        QCOMPARE(answerer.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // A refused address column falls back to 1 in both box and bar, where a refused output
        // column leaves its box empty.
        QCOMPARE(m_panel->Text1->text(), message.isEmpty() ? text : QStringLiteral("1"));
        QCOMPARE(m_panel->HScroll1->value(), message.isEmpty() ? 9 : 1);
    }
};

}  // namespace nupera::ui

// The panel needs a GUI application object, which this main creates. The moc include below is
// needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(nupera::ui::ColumnSettingsPanelTest)
#include "column_settings_panel_test.moc"
