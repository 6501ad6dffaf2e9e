// The database the start-up check keyed is what the first run loads, without
// opening the file again, as long as the database and the settings file are
// the ones it was keyed from; any change to either is opened afresh and the
// run finds what a fresh open finds.

#include "base/error.h"
#include "engine/conversion_run.h"
#include "engine/database_start_check.h"
#include "engine/run_opening.h"
#include "test_database.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace nupera {
namespace {

QString u(const char16_t* text) { return QString::fromUtf16(text); }

// Gives each test its own folder with a matching database and settings file. Loads go through
// countingOpener(), so opens tells a reused keyed database (0) from a fresh open (1).
class KeyedDatabaseTest : public ::testing::Test {
protected:
    KeyedDatabaseTest()
    {
        databasePath = dir.filePath(QStringLiteral("ref.MDB"));
        settingsPath = dir.filePath(QStringLiteral("nupera.ini"));
        testing::writeSettingsFile(settingsPath);
        testing::writeTestDatabase(databasePath, twoRecords());
    }

    // Returns a new object each time, so a test can add records to its copy while the starting
    // content stays at two.
    static testing::TestDatabaseContent twoRecords()
    {
        testing::TestDatabaseContent content;
        content.addresses = {{u(u"甲町"), "0123456", u(u"乙町"), 1}, {u(u"高町"), "0440000", u(u"高町"), 0}};
        return content;
    }

    // The run's load, with the database the start-up check keyed.
    ReferenceData loadAfterStart(const std::function<void()>& changeBetween = [] {})
    {
        // Gets no opener from the test, so the open done for keying does not show up in opens.
        std::unique_ptr<KeyedDatabase> keyed = keyServingDatabase(databasePath, settingsPath);
        EXPECT_NE(keyed, nullptr);
        // Runs after keying and before the run's opener is made, which is the gap between program
        // start and first run.
        changeBetween();
        CheckedDatabaseOpener open = databaseFromFiles(databasePath, settingsPath, std::move(keyed), countingOpener());
        return loadReferenceData(open());
    }

    // Counts before it opens, so an attempt that throws is counted as well. The lambda holds this
    // and must not outlive the fixture.
    DatabaseOpener countingOpener()
    {
        return [this](const QString& path, const QByteArray& password) {
            ++opens;
            return refdb::ReferenceDatabase::open(path, password);
        };
    }

    QTemporaryDir dir;
    QString databasePath;
    QString settingsPath;
    int opens = 0;
};

TEST_F(KeyedDatabaseTest, RunAfterTheStartLoadsTheKeyedDatabaseWithoutOpeningItAgain)
{
    const ReferenceData reference = loadAfterStart();
    EXPECT_EQ(opens, 0);
    EXPECT_EQ(reference.addresses.size(), 2);
    ASSERT_NE(reference.addresses.find(u(u"甲町")), nullptr);
}

TEST_F(KeyedDatabaseTest, RunWithoutAKeyedDatabaseOpensItsOwn)
{
    CheckedDatabaseOpener open = databaseFromFiles(databasePath, settingsPath, nullptr, countingOpener());
    EXPECT_EQ(loadReferenceData(open()).addresses.size(), 2);
    EXPECT_EQ(opens, 1);
}

TEST_F(KeyedDatabaseTest, FilesChangedSinceTheStartAreOpenedAfresh)
{
    // Sets access and modification time without touching the content. The ASSERT inside leaves
    // only the lambda, so after a failed call the case still goes on to load.
    const auto setModified = [](const QString& path, time_t seconds) {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    };
    testing::TestDatabaseContent threeRecords = twoRecords();
    threeRecords.addresses.push_back({u(u"丙町"), "0550000", u(u"丙町"), 0});
    struct Case {
        const char* name;
        std::function<void()> change;
        std::optional<ErrorCode> failure;  // nothing: the load succeeds
        // Compared only when the load succeeds; cases that expect a failure leave it at 0.
        qsizetype records = 0;
    };
    // The changes are stored here and run later, one per loop pass. After "database keyed anew"
    // the settings still hold the old password, and after "settings with another password" the
    // database does, so both fresh opens fail. The touched files and the changed permissions leave
    // the content as it was: they still load 2 records, but must be opened again.
    const Case cases[] = {
        {"database rewritten", [&] { testing::writeTestDatabase(databasePath, threeRecords); }, {}, 3},
        {"database keyed anew", [&] { testing::writeTestDatabase(databasePath, twoRecords(), "Other123"); },
         ErrorCode::DatabaseOpenFailed},
        {"database without its address table",
         [&] { testing::executeOnTestDatabase(databasePath, QStringLiteral("DROP TABLE 大合併")); },
         ErrorCode::DatabaseTableMissing},
        {"database removed", [&] { QFile::remove(databasePath); }, ErrorCode::DatabaseNotFound},
        {"database cut short", [&] { QFile(databasePath).resize(1000); }, ErrorCode::DatabaseDamaged},
        {"database touched", [&] { setModified(databasePath, 1000000000); }, {}, 2},
        {"database permissions changed", [&] { QFile::setPermissions(databasePath, QFile::ReadOwner); }, {}, 2},
        {"settings with another password", [&] { testing::writeSettingsFile(settingsPath, "Other123"); },
         ErrorCode::DatabaseOpenFailed},
        {"settings touched", [&] { setModified(settingsPath, 1000000000); }, {}, 2},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Undoes the previous case, which may have left another password in the settings.
        testing::writeSettingsFile(settingsPath);
        // The previous case may have left the file read-only, cut short or without a table.
        // Removing it needs write access to the folder only, so this works for a read-only file
        // too.
        QFile::remove(databasePath);
        testing::writeTestDatabase(databasePath, twoRecords());
        opens = 0;
        try {
            const ReferenceData reference = loadAfterStart(testCase.change);
            // Catches a load that succeeds though a failure was expected. The opposite fails in
            // the handler, where an error code is compared with an empty optional.
            EXPECT_FALSE(testCase.failure.has_value());
            EXPECT_EQ(reference.addresses.size(), testCase.records);
        } catch (const Error& error) {
            EXPECT_EQ(std::optional<ErrorCode>(error.code()), testCase.failure);
        }
        // Stands after the try block because it holds for failures as well: even for a removed or
        // damaged file the opener is called exactly once.
        EXPECT_EQ(opens, 1);
    }
}

}  // namespace
}  // namespace nupera
