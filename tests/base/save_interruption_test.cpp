/*
 * Runs a save in a forked child that raises a signal halfway through writing, then judges it from
 * the parent by the child's wait status, the book's content and the names left in the folder. The
 * signal may end the child, be ignored so that the save finishes, or be a kill whose leftover the
 * next save has to remove.
 */
#include "base/atomic_save.h"
#include "save_test_folder.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace nupera {
namespace {

using testing::contentOf;

// Saves in a child process whose write of the new file is cut short by
// `signal`; the parent sees how the child ended.
int statusOfSaveInterruptedBy(const QString& book, int signal, bool ignored)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (ignored)
            std::signal(signal, SIG_IGN);
        SaveSystemCalls calls = systemSaveCalls();
        bool raised = false;
        calls.write = [signal, &raised](int fd, const void* bytes, size_t count) {
            // The first call writes half of what it is given, for example 50000 of 100000 bytes,
            // and then raises the signal with the file incomplete. If the signal is ignored, the
            // short count tells the save to write the rest, and later calls pass everything on.
            const ssize_t written = ::write(fd, bytes, raised ? count : count / 2);
            if (!raised) {
                raised = true;
                ::raise(signal);
            }
            return written;
        };
        SaveOptions options;
        options.calls = &calls;
        // Both ways out use _exit, so the child neither returns into the test runner nor deletes
        // the parent's folder through its copy of QTemporaryDir.
        try {
            writeFileAtomically(book, QByteArray(100000, 'n'), options);
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

class SaveInterruption : public testing::SaveTestFolder {};

TEST_F(SaveInterruption, ACatchableSignalEndsTheProgramAndRemovesItsTemporaryFile)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const int status = statusOfSaveInterruptedBy(book, signal, false);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(contentOf(book), "old");
        EXPECT_EQ(entries(), QStringList{QStringLiteral("book.xls")});
    }
}

TEST_F(SaveInterruption, AnIgnoredSignalLetsTheSaveFinish)
{
    const int status = statusOfSaveInterruptedBy(book, SIGHUP, true);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(contentOf(book), QByteArray(100000, 'n'));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("book.xls")});
}

TEST_F(SaveInterruption, AKillLeavesItsTemporaryFileForTheNextSaveToRemove)
{
    const int status = statusOfSaveInterruptedBy(book, SIGKILL, false);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(contentOf(book), "old");
    // The book and one leftover; the dot sorts first, so front() is the temporary file.
    ASSERT_EQ(entries().size(), 2);
    EXPECT_TRUE(entries().front().startsWith(QStringLiteral(".book.xls.nupera-")));

    writeFileAtomically(book, QByteArray("new"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("book.xls")});
    EXPECT_EQ(contentOf(book), "new");
}

}  // namespace
}  // namespace nupera
