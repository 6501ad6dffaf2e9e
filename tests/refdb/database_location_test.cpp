// The reference database beside the program wins; the working directory's is
// taken only when there is none beside the program; with neither, the bare
// name is kept for the message.

#include "base/program_title.h"
#include "refdb/database_location.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace nupera::testing {
namespace {

// Moves the whole process into a folder and back again when the scope ends. Declare it after the
// temporary folders: it is then destroyed first, and the process has left the folder before that
// is removed.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const QString& path) : m_previous(QDir::currentPath()) { QDir::setCurrent(path); }
    ~CurrentDirectory() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

// Creates an empty file, enough because the search never has to open it as a database. ASSERT_TRUE
// needs a function returning void and leaves only this one when it fails.
void placeDatabase(const QString& folder)
{
    QFile file(QDir(folder).filePath(referenceDatabaseFileName()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(DatabaseLocation, BesideTheProgramFirstThenTheWorkingDirectory)
{
    enum class Found { InWorkingDirectory, BesideProgram, Nowhere };
    const struct {
        const char* what;
        bool inWorkingDirectory;
        bool besideProgram;
        Found expected;
    } cases[] = {
        {"in both", true, true, Found::BesideProgram},
        {"in the working directory only", true, false, Found::InWorkingDirectory},
        {"beside the program only", false, true, Found::BesideProgram},
        {"nowhere", false, false, Found::Nowhere},
    };
    for (const auto& c : cases) {
        QTemporaryDir working, program;
        if (c.inWorkingDirectory)
            placeDatabase(working.path());
        if (c.besideProgram)
            placeDatabase(program.path());
        const CurrentDirectory inWorking(working.path());
        const QString found = refdb::locateReferenceDatabase(program.path());
        switch (c.expected) {
        case Found::InWorkingDirectory:
        case Found::Nowhere:
            // The bare name: messages name the file as the user knows it.
            EXPECT_EQ(found, referenceDatabaseFileName()) << c.what;
            break;
        case Found::BesideProgram:
            EXPECT_EQ(found, QDir(program.path()).filePath(referenceDatabaseFileName())) << c.what;
            break;
        }
    }
}

TEST(DatabaseLocation, AFolderOfTheDatabaseNameIsNoDatabase)
{
    QTemporaryDir working, program;
    ASSERT_TRUE(QDir(program.path()).mkdir(referenceDatabaseFileName()));
    placeDatabase(working.path());
    const CurrentDirectory inWorking(working.path());
    EXPECT_EQ(refdb::locateReferenceDatabase(program.path()), referenceDatabaseFileName());
}

}  // namespace
}  // namespace nupera::testing
