// The start: each refusal with its message, in the order the checks run, the
// normal start with its one warning, a second instance started while the
// first one runs, and the database beside the program found from elsewhere.

#include "gui/shell/main_window.h"
#include "gui/shell/startup_sequence.h"
#include "gui/support/message_answerer.h"
#include "gui/widgets/message_test_aid.h"
#include "gui/widgets/picture_button.h"
#include "gui/widgets/round_window.h"
#include "system/desktop_environment.h"
#include "test_database.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace nupera;
using namespace nupera::ui;
using nupera::test::MessageAnswerer;

namespace {

// Runs the start-up checks twice over: inside the test process with a faked spreadsheet probe, and
// as the real program read through its standard error. The in-process table gives every start a
// combination of lock, database, settings and spreadsheet, then compares the messages shown with
// the one expected. The child-process tests cover what depends on the runtime folder and on where
// the program file lies. All tests share one temporary folder, which is the working directory
// during a test and is emptied after it, so no database or lock passes from one row to the next.
const QString kDatabaseName = QStringLiteral("2008 ヌペラ北海道.MDB");
const QString kTitle = QStringLiteral("2008 ヌペラ北海道");

const QString kAlreadyRunning = QStringLiteral("既に起動されています。");
const QString kDatabaseMissing = QStringLiteral(
    "★ 2008 ヌペラ北海道.MDB が存在しません ★\r\n\r\n < 2008 ヌペラ北海道.EXE > と同じフォルダ配下に 2008 "
    "ヌペラ北海道.MDB を置いて下さい");
const QString kSpreadsheetRunning = QStringLiteral(
    "Excelが起動中です！！！\r\n\r\nExcelを終了させてから < 2008 ヌペラ北海道.EXE > を起動させて下さい。");
// Five rows of the table expect this one text: wrong password, 北海道 only in the second record, no
// prefecture, not a database, and no settings file. The message alone therefore does not tell
// these causes apart.
const QString kDatabaseBroken =
    QStringLiteral("この　2008 ヌペラ北海道.MDB　は壊れています。　再度ダウンロードしてください");
// The only text of a successful start. checks() compares the expected messages with it to decide
// whether a row is the normal one.
const QString kWarning =
    QStringLiteral("<2008 ヌペラ北海道>を起動中は、エクセルを起動しての作業は行わないで下さい。\r\n\r\n"
                   "作成／修正したエクセルファイルを保存しないうちに終了させてしまう可能性があります。");

// Answers for the spreadsheet check without looking at real processes, so a spreadsheet open on
// the developer's machine cannot change a result. The name it returns is LibreOffice while the
// expected message speaks of Excel: the text does not depend on which application was found.
class FakeProbe final : public SpreadsheetProbe {
public:
    explicit FakeProbe(bool running) : m_running(running) {}
    std::optional<QString> runningSpreadsheetApplication() const override
    {
        ++calls;
        return m_running ? std::optional<QString>(QStringLiteral("LibreOffice")) : std::nullopt;
    }
    // Mutable because the overridden query is const. A count of 0 after a run proves that the
    // start stopped before the spreadsheet check.
    mutable int calls = 0;

private:
    bool m_running;
};

// Each value stands for a state of the database file and the settings file together. WrongPassword
// and NoSettings use the same database as Serving and differ only in the settings file.
enum class Database {
    Missing,
    Serving,
    WrongPassword,
    PrefectureInSecondRecord,
    NoPrefecture,
    NotADatabase,
    NoSettings
};

// Relies on an empty folder: for Missing and NoSettings the state consists of a file that is not
// written, so a leftover from an earlier row would turn it into another case.
void prepare(Database database, const QDir& folder)
{
    const QString path = folder.filePath(kDatabaseName);
    const QString settings = folder.filePath(QStringLiteral("nupera.ini"));
    switch (database) {
    case Database::Missing:
        testing::writeSettingsFile(settings);
        return;
    case Database::NotADatabase: {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The length is given because the text holds zero bytes, at which a plain C string would
        // end: 15 characters, 3 zeros and 11 more characters make 29.
        file.write("Standard Jet DB\0\0\0 not really", 29);
        testing::writeSettingsFile(settings);
        return;
    }
    case Database::PrefectureInSecondRecord: {
        testing::TestDatabaseContent content;
        content.prefecture = QStringLiteral("青森県");
        testing::writeTestDatabase(path, content);
        // The first record is 青森県 and 北海道 is added after it. The table expects a refusal, so a
        // matching record further down is not enough.
        testing::executeOnTestDatabase(path, QStringLiteral("INSERT INTO 対象都道府県 VALUES ('北海道')"));
        break;
    }
    case Database::NoPrefecture: {
        testing::TestDatabaseContent content;
        content.prefecture = std::nullopt;
        testing::writeTestDatabase(path, content);
        break;
    }
    default:
        testing::writeTestDatabase(path, {});
        break;
    }
    // Reached only by the cases that wrote a real database. NoSettings matches neither branch and
    // leaves the folder without a settings file.
    if (database == Database::WrongPassword)
        testing::writeSettingsFile(settings, "Wr0ngPwd");
    else if (database != Database::NoSettings)
        testing::writeSettingsFile(settings);
}

void saveScreenshot(QWidget& window, const QString& name) { QVERIFY(window.grab().save(test::screenshotPath(name))); }

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void checks_data();
    void checks();
    void secondInstance_refusedWhileTheFirstRuns();
    void databaseBesideTheProgram_usedWhenTheWorkingDirectoryHasNone();

private:
    QTemporaryDir m_folder;
    QString m_previousDirectory;
};

void StartupTest::init()
{
    QVERIFY(m_folder.isValid());
    m_previousDirectory = QDir::currentPath();
    // The database file is looked for in the working directory.
    QVERIFY(QDir::setCurrent(m_folder.path()));
}

void StartupTest::cleanup()
{
    // The working directory goes back first, so that the folder removed next is not the current
    // one. The folder is then made again under the same path, because m_folder lives as long as
    // the test object and the next init() needs it.
    QDir::setCurrent(m_previousDirectory);
    QDir(m_folder.path()).removeRecursively();
    QDir().mkpath(m_folder.path());
}

void StartupTest::checks_data()
{
    QTest::addColumn<bool>("anotherInstance");
    QTest::addColumn<int>("database");
    QTest::addColumn<bool>("spreadsheetRunning");
    QTest::addColumn<QStringList>("messages");

    // The enum travels as an int, matching the column type; checks() casts it back.
    const auto row = [](const char* name, bool another, Database database, bool spreadsheet, QStringList messages) {
        QTest::newRow(name) << another << static_cast<int>(database) << spreadsheet << messages;
    };
    // Each check comes before the next: only the first failure is told.
    row("another instance first", true, Database::Missing, true, {kAlreadyRunning});
    // Two conditions fail at once here and in the rows around it, and the single expected message
    // shows which check runs first. The next row pairs a running spreadsheet with a wrong password
    // in the same way.
    row("database file before the spreadsheet", false, Database::Missing, true, {kDatabaseMissing});
    row("spreadsheet before the database opens", false, Database::WrongPassword, true, {kSpreadsheetRunning});
    row("wrong password", false, Database::WrongPassword, false, {kDatabaseBroken});
    row("北海道 only in the second record", false, Database::PrefectureInSecondRecord, false, {kDatabaseBroken});
    row("no target prefecture", false, Database::NoPrefecture, false, {kDatabaseBroken});
    row("not a database", false, Database::NotADatabase, false, {kDatabaseBroken});
    row("no settings file", false, Database::NoSettings, false, {kDatabaseBroken});
    row("normal start", false, Database::Serving, false, {kWarning});
}

void StartupTest::checks()
{
    QFETCH(bool, anotherInstance);
    QFETCH(int, database);
    QFETCH(bool, spreadsheetRunning);
    QFETCH(QStringList, messages);

    const QDir folder(m_folder.path());
    prepare(static_cast<Database>(database), folder);
    DesktopEnvironment environment;
    environment.databasePath = kDatabaseName;
    environment.settingsPath = folder.filePath(QStringLiteral("nupera.ini"));
    // Held here as well as in the environment, so the call count can be read after the run.
    auto probe = std::make_shared<FakeProbe>(spreadsheetRunning);
    environment.spreadsheetProbe = probe;
    environment.instanceLockPath = folder.filePath(QStringLiteral("nupera-hokkaido.lock"));

    // Constructed for every row but locked only where another instance is wanted. A second
    // QLockFile on the same path is refused even within one process, so no child process is needed
    // here.
    QLockFile firstInstance(environment.instanceLockPath);
    if (anotherInstance)
        QVERIFY(firstInstance.tryLock(0));

    c_n_gamen mainWindow(environment);
    StartupSequence startup;
    MessageAnswerer answerer;
    // One answer is enough, since every row expects exactly one message, the normal start's
    // warning included. It is queued before run(), which shows the message.
    answerer.answer(0);
    const bool started = startup.run(mainWindow);

    QCOMPARE(answerer.texts(), messages);
    QCOMPARE(answerer.unexpected(), 0);
    for (const auto& shown : answerer.shown())
        QCOMPARE(shown.caption, kTitle);
    QCOMPARE(answerer.shown().front().visibleButtons, 1);
    const bool normal = messages == QStringList{kWarning};
    QCOMPARE(started, normal);
    QCOMPARE(mainWindow.isVisible(), normal);
    if (anotherInstance) {
        // The running instance keeps its lock.
        QVERIFY(firstInstance.isLocked());
        QVERIFY(QFile::exists(environment.instanceLockPath));
    }
    // Holds for two rows, the second instance and the missing file. Both set the spreadsheet as
    // running, so a probe asked too early would be noticed here.
    if (static_cast<Database>(database) == Database::Missing)
        QCOMPARE(probe->calls, 0);
    if (!normal)
        return;

    QCOMPARE(mainWindow.pos(), QPoint(0, 0));
    for (PictureButton* button :
         {mainWindow.in_file_select, mainWindow.Command3, mainWindow.Command2, mainWindow.Command4})
        QCOMPARE(roundingEllipseOf(*button), QSize(20, 100));
    // A second start beside this one is refused.
    c_n_gamen secondWindow(environment);
    // The first startup and its window are still alive, and the second window gets the same
    // environment and so the same lock path.
    StartupSequence secondStart;
    answerer.answer(0);
    QVERIFY(!secondStart.run(secondWindow));
    QCOMPARE(answerer.texts().last(), kAlreadyRunning);
    saveScreenshot(mainWindow, QStringLiteral("main_window_at_start"));
}

void StartupTest::secondInstance_refusedWhileTheFirstRuns()
{
    // The program keeps its lock in the user's runtime folder; this test is the first instance.
    const QDir folder(m_folder.path());
    // The lock must carry the name the program itself uses, in the folder that the child gets as
    // XDG_RUNTIME_DIR; otherwise the two would not meet.
    QLockFile firstInstance(folder.filePath(instanceLockFileName()));
    QVERIFY(firstInstance.tryLock(0));

    // A copy of the program in a folder of its own: the build's has its database beside it.
    const QString loneProgram = folder.filePath(QStringLiteral("program/nupera-hokkaido"));
    QVERIFY(folder.mkpath(QStringLiteral("program")));
    QVERIFY(QFile::copy(QStringLiteral(NUPERA_PROGRAM), loneProgram));

    // Runs the copy to its end and returns its exit code with everything it wrote to standard
    // error. The variables send its messages there and let it run without a display. A start that
    // has not ended after 60 seconds is killed, so the test cannot hang.
    const auto start = [&] {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QString::fromLatin1(kMessagesToStandardErrorVariable), QStringLiteral("1"));
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(folder.path());
        program.start(loneProgram, {});
        if (!program.waitForFinished(60000))
            program.kill();
        return std::make_pair(program.exitCode(), QString::fromLocal8Bit(program.readAllStandardError()));
    };

    const auto [refusedCode, refusedMessages] = start();
    QCOMPARE(refusedCode, 1);
    QVERIFY2(refusedMessages.contains(kAlreadyRunning), qPrintable(refusedMessages));
    // Among the expected texts only the missing-database message has a star. The folder has no
    // database either, so its absence shows that the start stopped at the lock.
    QVERIFY2(!refusedMessages.contains(QStringLiteral("★")), qPrintable(refusedMessages));
    // The first instance is undisturbed: its lock is its own still.
    QVERIFY(firstInstance.isLocked());
    // isLocked() speaks only for this object, so the lock file itself is read too: it must still
    // name this test's process.
    qint64 pid = 0;
    QString host;
    QString application;
    QVERIFY(firstInstance.getLockInfo(&pid, &host, &application));
    QCOMPARE(pid, QCoreApplication::applicationPid());

    // Once the first has gone, a start goes on to the next check (no database here).
    firstInstance.unlock();
    const auto [nextCode, nextMessages] = start();
    QCOMPARE(nextCode, 1);
    QVERIFY2(!nextMessages.contains(kAlreadyRunning), qPrintable(nextMessages));
    QVERIFY2(nextMessages.contains(QStringLiteral("★ 2008 ヌペラ北海道.MDB が存在しません ★")),
             qPrintable(nextMessages));
}

void StartupTest::databaseBesideTheProgram_usedWhenTheWorkingDirectoryHasNone()
{
    // The build's program has its database and settings beside it; this folder has neither.
    const QDir folder(m_folder.path());
    QVERIFY(!folder.exists(kDatabaseName));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QString::fromLatin1(kMessagesToStandardErrorVariable), QStringLiteral("1"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder.path());
    program.start(QStringLiteral(NUPERA_PROGRAM), {});
    QVERIFY(program.waitForStarted());

    // The warning comes once the database opened with its password; a
    // spreadsheet program that another test runs at this moment is refused
    // earlier, but only after the database file was found.
    const QString warningStart = QStringLiteral("<2008 ヌペラ北海道>を起動中は");
    const QString spreadsheetStart = QStringLiteral("Excelが起動中です");
    QString messages;
    QDeadlineTimer deadline(60000);
    // A normal start stays open after its warning, so the loop cannot wait for the program to end.
    // It stops at either known message, at the deadline, or when the program has gone; the last
    // two without a message fail the final check. Output is collected because it may arrive in
    // pieces.
    while (!messages.contains(warningStart) && !messages.contains(spreadsheetStart) && !deadline.hasExpired() &&
           program.state() != QProcess::NotRunning) {
        program.waitForReadyRead(200);
        messages += QString::fromLocal8Bit(program.readAllStandardError());
    }
    program.kill();
    program.waitForFinished();
    messages += QString::fromLocal8Bit(program.readAllStandardError());
    // No star means the database file was found although the working directory has none. The next
    // check rules out that it was found but refused.
    QVERIFY2(!messages.contains(QStringLiteral("★")), qPrintable(messages));
    QVERIFY2(!messages.contains(kDatabaseBroken), qPrintable(messages));
    QVERIFY2(messages.contains(warningStart) || messages.contains(spreadsheetStart), qPrintable(messages));
}

// Supplies main() with the application object that the windows need. The .moc file is included
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(StartupTest)
#include "startup_test.moc"
