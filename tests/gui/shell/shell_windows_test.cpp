// The main window as it opens, the processing window, and the end of the
// program: the exit question both ways, the windows it closes, and the
// closes that ask nothing.

#include "gui/shell/main_window.h"
#include "gui/shell/processing_window.h"
#include "gui/support/message_answerer.h"
#include "gui/widgets/own_frame.h"
#include "gui/widgets/picture_button.h"
#include "gui/widgets/round_window.h"
#include "gui/widgets/twips.h"
#include "gui/workbook/preview_grid.h"

#include <QCloseEvent>
#include <QFontInfo>
#include <QtTest>

#include <memory>

using namespace nupera;
using namespace nupera::ui;
using nupera::test::MessageAnswerer;

namespace {

// Checks how the main window is built, how the processing window looks and takes its place, and
// which ways of closing ask the exit question. The closing tests build a Program, queue a press in
// MessageAnswerer and then start the close. The answerer's timer presses the button while the
// question is open, so the wanted answer has to be queued beforehand. Once the close call has
// returned, the tests read the recorded messages, the visibility of the windows and the count kept
// by LoadedWindow.
const QString kExitQuestion = QStringLiteral("終了して良いですか？");

// A hidden, loaded window such as the file chooser: notes when it is closed
// and whether the main window was still open then.
class LoadedWindow : public QWidget {
public:
    // Only a reference is kept, so the main window has to outlive this one.
    explicit LoadedWindow(const QWidget& mainWindow) : m_mainWindow(mainWindow)
    {
        // Must not be Form3: MessageAnswerer takes a visible top-level window of that name for a
        // message.
        setObjectName(QStringLiteral("Form2"));
    }
    int closes = 0;
    bool mainWindowOpenAtClose = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // Qt sends a close event to a hidden window too, so the count also rises for a chooser
        // that is not on screen.
        ++closes;
        // Read at the moment of closing; once the main window has gone as well, the order could no
        // longer be told.
        mainWindowOpenAtClose = m_mainWindow.isVisible();
        event->accept();
    }

private:
    const QWidget& m_mainWindow;
};

struct Program {
    Program() : mainWindow(std::make_unique<c_n_gamen>(DesktopEnvironment{})), chooser(*mainWindow)
    {
        mainWindow->show();
        // Shown once and hidden again, the chooser is a window that exists but is out of sight
        // when the close starts.
        chooser.show();
        chooser.hide();
    }
    // Declared before chooser, whose initializer dereferences it. Destruction runs the other way
    // round, so the chooser goes before the window it refers to.
    std::unique_ptr<c_n_gamen> mainWindow;
    LoadedWindow chooser;
};

enum class Way { Command4, CloseBox };

// The callers check the outcome on the next line, so they rely on either way returning only after
// the question has been answered.
void askToEnd(c_n_gamen& mainWindow, Way way)
{
    if (way == Way::Command4)
        mainWindow.Command4->click();
    else
        mainWindow.close();
}

}  // namespace

class ShellWindowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mainWindow_startState();
    void processingWindow_design();
    void processingWindow_standsInForTheMainWindow();
    void exitQuestion_declined_data();
    void exitQuestion_declined();
    void exitQuestion_accepted_data();
    void exitQuestion_accepted();
    void closeByProgram_asksNothing();
    void applicationQuit_asksNothing();
    void closeButton_takenOffAndGivenBack();
};

void ShellWindowsTest::mainWindow_startState()
{
    c_n_gamen mainWindow{DesktopEnvironment{}};
    QCOMPARE(mainWindow.size(), QSize(588, 480));
    const QString caption = mainWindow.windowTitle();
    // Exactly 24 ideographic spaces lead the caption: positions 0 to 23 match the prefix, and
    // position 24 must already be another character.
    QVERIFY(caption.startsWith(QString(24, QChar(0x3000))));
    QVERIFY(caption.at(24) != QChar(0x3000));
    QVERIFY(caption.endsWith(QStringLiteral("     <2008 ヌペラ北海道>")));
    QCOMPARE(mainWindow.palette().color(QPalette::Window), QColor(192, 192, 255));
    const Qt::WindowFlags flags = mainWindow.windowFlags();
    QVERIFY(!flags.testFlag(Qt::CustomizeWindowHint));
    QCOMPARE(mainWindow.windowType(), Qt::Window);

    // This window is never shown, so isVisible() would be false for each child; isVisibleTo()
    // tells whether the child would appear together with the window.
    for (QWidget* shown :
         std::initializer_list<QWidget*>{mainWindow.Label1, mainWindow.Text_in_file, mainWindow.in_file_select,
                                         mainWindow.Command2, mainWindow.Command4})
        QVERIFY2(shown->isVisibleTo(&mainWindow), qPrintable(shown->objectName()));
    for (QWidget* hidden : std::initializer_list<QWidget*>{mainWindow.Label2, mainWindow.Combo1, mainWindow.Command3,
                                                           mainWindow.MSFlexGrid1})
        QVERIFY2(!hidden->isVisibleTo(&mainWindow), qPrintable(hidden->objectName()));
    QVERIFY(!mainWindow.Command2->isEnabled());
    QVERIFY(mainWindow.Command4->isEnabled());
    QVERIFY(mainWindow.in_file_select->isEnabled());
    QCOMPARE(mainWindow.Command4->geometry(), pixelRect({6000, 6360, 2600, 615}));
}

void ShellWindowsTest::processingWindow_design()
{
    ProcessingWindow window;
    QCOMPARE(clientSizeOf(window), QSize(pixels(4680), pixels(1950)));
    QCOMPARE(window.palette().color(QPalette::Window), QColor(192, 192, 255));
    QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(!window.windowTitle().isEmpty());
    QCOMPARE(roundingEllipseOf(window), QSize(100, 100));
    // QWidget::mask() is empty as long as no mask is set, so this proves that the window is
    // clipped to a shape.
    QVERIFY(!window.mask().isEmpty());

    QCOMPARE(window.Label1->text(), QStringLiteral("  処理中です。"));
    QCOMPARE(window.Label2->text(), QStringLiteral("  暫くお待ちください。"));
    QCOMPARE(window.Label1->geometry(), pixelRect({240, 240, 4215, 375}));
    QCOMPARE(window.Label2->geometry(), pixelRect({240, 600, 4215, 375}));
    QCOMPARE(window.Text1->geometry(), pixelRect({240, 1200, 4335, 495}));
    QVERIFY(window.Text1->text().isEmpty());
    QVERIFY(!window.Text1->hasFrame());
    for (QLabel* label : {window.Label1, window.Label2}) {
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QCOMPARE(label->font().pointSizeF(), 14.25);
        QVERIFY(label->font().bold());
    }
    QCOMPARE(window.Text1->palette().color(QPalette::Text), QColor(0, 0, 255));
    QCOMPARE(window.Text1->font().pointSizeF(), 9.0);
    QVERIFY(window.Text1->font().bold());
    // The design font, or its metric twin where it is not installed.
    const QString family = QFontInfo(window.Label1->font()).family();
    // QFontInfo gives the family really matched, not the one asked for, so the result depends on
    // the fonts installed on the machine.
    QVERIFY2(family == QStringLiteral("IPAPGothic") || family.contains(QStringLiteral("ＭＳ Ｐゴシック")) ||
                 family == QStringLiteral("MS PGothic"),
             qPrintable(family));
}

void ShellWindowsTest::processingWindow_standsInForTheMainWindow()
{
    c_n_gamen mainWindow{DesktopEnvironment{}};
    mainWindow.show();
    QVERIFY(!mainWindow.has処理中画面());
    mainWindow.処理中画面表示();
    QVERIFY(mainWindow.処理中画面().isVisible());
    QVERIFY(!mainWindow.isVisible());
    // Set while the window is up and read again after it has been hidden and shown, so a window
    // rebuilt in between would fail the test.
    mainWindow.処理中画面().Text1->setText(QStringLiteral("50 行まで終了しています。"));
    mainWindow.処理中画面消去();
    QVERIFY(mainWindow.isVisible());
    QVERIFY(!mainWindow.処理中画面().isVisible());
    // The same window comes back with its last progress text.
    ProcessingWindow* first = &mainWindow.処理中画面();
    mainWindow.処理中画面表示();
    QCOMPARE(&mainWindow.処理中画面(), first);
    QCOMPARE(first->Text1->text(), QStringLiteral("50 行まで終了しています。"));
}

void ShellWindowsTest::exitQuestion_declined_data()
{
    // The way travels as an int and is cast back at the call, so the enum need not be known to
    // Qt's meta-type system.
    QTest::addColumn<int>("way");
    QTest::newRow("Command4") << static_cast<int>(Way::Command4);
    QTest::newRow("close box") << static_cast<int>(Way::CloseBox);
}

void ShellWindowsTest::exitQuestion_declined()
{
    QFETCH(int, way);
    Program program;
    program.mainWindow->Text_in_file->setText(QStringLiteral("/home/user/住所録.xls"));
    MessageAnswerer answerer;
    // Button 1 declines and button 0 accepts; the index picks the child named Command1_1.
    answerer.answer(1);
    askToEnd(*program.mainWindow, static_cast<Way>(way));

    QCOMPARE(answerer.texts(), QStringList{kExitQuestion});
    QCOMPARE(answerer.shown()[0].visibleButtons, 2);
    QVERIFY(program.mainWindow->isVisible());
    QCOMPARE(program.mainWindow->Text_in_file->text(), QStringLiteral("/home/user/住所録.xls"));
    QCOMPARE(program.chooser.closes, 0);
    // Asked again, and again, as long as the user declines.
    answerer.answer(1);
    // The press must be queued afresh for this second question: with an empty queue the answerer
    // presses button 0, which would end the program.
    askToEnd(*program.mainWindow, static_cast<Way>(way));
    QCOMPARE(answerer.texts().size(), 2);
    QVERIFY(program.mainWindow->isVisible());
}

// Qt Test finds the data slot by the test's name, so this test needs its own; delegating gives it
// the same two rows.
void ShellWindowsTest::exitQuestion_accepted_data() { exitQuestion_declined_data(); }

void ShellWindowsTest::exitQuestion_accepted()
{
    QFETCH(int, way);
    Program program;
    // Shown and taken away once, so that a hidden processing window exists when the close begins.
    program.mainWindow->処理中画面表示();
    program.mainWindow->処理中画面消去();
    MessageAnswerer answerer;
    answerer.answer(0);
    askToEnd(*program.mainWindow, static_cast<Way>(way));

    // One question; the hidden chooser and the processing window are closed
    // while the main window is still open, then the main window.
    QCOMPARE(answerer.texts(), QStringList{kExitQuestion});
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(program.chooser.closes, 1);
    QVERIFY(program.chooser.mainWindowOpenAtClose);
    QVERIFY(!program.mainWindow->isVisible());
    QVERIFY(!program.mainWindow->処理中画面().isVisible());
}

void ShellWindowsTest::closeByProgram_asksNothing()
{
    Program program;
    MessageAnswerer answerer;
    // No answer is queued. If a question did appear, the answerer would record it and press button
    // 0, so the check below would fail instead of the test waiting for a press.
    program.mainWindow->closeByProgram();
    QVERIFY(answerer.shown().empty());
    QCOMPARE(program.chooser.closes, 1);
    QVERIFY(!program.mainWindow->isVisible());
}

void ShellWindowsTest::applicationQuit_asksNothing()
{
    // The session ending or the application told to quit: the windows close unasked.
    Program program;
    MessageAnswerer answerer;
    QEvent quit(QEvent::Quit);
    // sendEvent() delivers the event before it returns, so the close() that follows meets a
    // program already told to quit.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    program.mainWindow->close();
    QVERIFY(answerer.shown().empty());
    QVERIFY(!program.mainWindow->isVisible());
}

void ShellWindowsTest::closeButton_takenOffAndGivenBack()
{
    c_n_gamen mainWindow{DesktopEnvironment{}};
    mainWindow.show();
    const Qt::WindowFlags original = mainWindow.windowFlags();
    // Given back to a window that has it: nothing changes.
    mainWindow.gfnEnableCloseButton(mainWindow, 1);
    QCOMPARE(mainWindow.windowFlags(), original);

    mainWindow.gfnEnableCloseButton(mainWindow, 0);
    QVERIFY(!mainWindow.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(mainWindow.windowFlags().testFlag(Qt::WindowTitleHint));
    QVERIFY(mainWindow.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    // QWidget::setWindowFlags() hides the widget, so after such a change the window has to be
    // shown again for this to hold.
    QVERIFY(mainWindow.isVisible());

    // Both 1 and -1 count as giving the button back; 0 takes it off.
    mainWindow.gfnEnableCloseButton(mainWindow, -1);
    QVERIFY(mainWindow.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(mainWindow.isVisible());
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(ShellWindowsTest)
#include "shell_windows_test.moc"
