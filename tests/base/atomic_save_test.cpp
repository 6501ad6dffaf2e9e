#include "base/atomic_save.h"
#include "base/error.h"
#include "base/save_target.h"
#include "save_test_folder.h"
#include "system_call_faults.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nupera {
namespace {

using testing::contentOf;
using testing::failureOf;
using testing::writeContent;

// Cast once here because failureOf returns the number as a plain int.
constexpr int kSaveFailed = static_cast<int>(ErrorCode::WorkbookSaveFailed);
constexpr int kChanged = static_cast<int>(ErrorCode::WorkbookChangedSinceRead);
constexpr int kOpenElsewhere = static_cast<int>(ErrorCode::WorkbookOpenElsewhere);
constexpr int kHardLinks = static_cast<int>(ErrorCode::WorkbookHasHardLinks);

// Gives the system calls the same bytes for a name that QFile uses. The string is a temporary at
// each call, so its c_str() is good only until the end of that full expression.
std::string encoded(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Reads the identity as it is at the moment of the call, so a test has to call it before the
// change it wants noticed. A failing stat marks the test as failed but does not stop it.
FileIdentity identityOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(encoded(path).c_str(), &status), 0);
    return FileIdentity::of(status);
}

class AtomicSave : public testing::SaveTestFolder {};

// Each system call of the save fails in turn. Before the rename a failure
// leaves the old file, no temporary file, and a message that names the file
// and says why in Japanese; after it the new file is in place.
TEST_F(AtomicSave, EachFailingSystemCallLeavesTheOldFileOrTheNewOne)
{
    struct Case {
        const char* call;
        int error;
        int expectedNumber;  // 0: the failure is ignored and the save goes through
        const char* reason;  // what the message says, or why the failure is ignored
    };
    const Case cases[] = {
        {"create", EACCES, kSaveFailed, "書き込む権限がありません"},
        {"write", ENOSPC, kSaveFailed, "ディスクの空き容量が足りません"},
        {"fchmod", EPERM, kSaveFailed, "書き込む権限がありません"},
        // Only root can give a file to another owner; anyone else owns what they save.
        {"fchown", EPERM, 0, "ignored"},
        {"fsync", EIO, kSaveFailed, "ディスクの読み書きに失敗しました"},
        {"fstat", EIO, kSaveFailed, "ディスクの読み書きに失敗しました"},
        // The old file has no ACL: one the folder would give the new file is dropped.
        {"removeAttribute", EIO, kSaveFailed, "ディスクの読み書きに失敗しました"},
        {"rename", EBUSY, kSaveFailed, "ファイルが使用中です"},
        // After the rename the new file is complete; a folder that cannot be flushed changes nothing.
        {"syncDirectory", EIO, 0, "ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        writeContent(book, "old");
        testing::SystemCallFaults faults;
        faults.fail(c.call, 1, c.error);
        SaveOptions options;
        options.calls = &faults.calls();

        const auto [number, message] = failureOf([&] { writeFileAtomically(book, QByteArray("new"), options); });
        EXPECT_GE(faults.uses(c.call), 1);
        EXPECT_EQ(number, c.expectedNumber);
        EXPECT_EQ(contentOf(book), c.expectedNumber ? "old" : "new");
        EXPECT_EQ(entries(), QStringList{QStringLiteral("book.xls")});
        if (c.expectedNumber) {
            EXPECT_TRUE(message.contains(book)) << message.toStdString();
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason))) << message.toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("元のファイルは変更されていません"))) << message.toStdString();
        }
    }
}

// What the user did not hand over is refused before the run and at the save,
// and stays as it was.
TEST_F(AtomicSave, ReadOnlyFilesHardLinksAndFilesOpenElsewhereAreRefused)
{
    struct Case {
        const char* what;
        std::function<void(const QString& book)> arrange;
        int expectedNumber;
        QString saying;
    };
    const Case cases[] = {
        {"read-only for everyone", [](const QString& b) { ::chmod(encoded(b).c_str(), 0444); }, kSaveFailed,
         QStringLiteral("読み取り専用")},
        {"read-only for its owner", [](const QString& b) { ::chmod(encoded(b).c_str(), 0400); }, kSaveFailed,
         QStringLiteral("読み取り専用")},
        {"a second name",
         [](const QString& b) { ::link(encoded(b).c_str(), encoded(b + QStringLiteral(".bak")).c_str()); }, kHardLinks,
         QStringLiteral("ハードリンク")},
        {"open in LibreOffice",
         [](const QString& b) { writeContent(QFileInfo(b).dir().filePath(QStringLiteral(".~lock.book.xls#")), "x"); },
         kOpenElsewhere, QStringLiteral(".~lock.book.xls#")},
        {"open in LibreOffice, its lock file a link to nowhere",
         [](const QString& b) {
             ::symlink("/nonexistent",
                       encoded(QFileInfo(b).dir().filePath(QStringLiteral(".~lock.book.xls#"))).c_str());
         },
         kOpenElsewhere, QStringLiteral(".~lock.book.xls#")},
        {"open in Excel",
         [](const QString& b) { writeContent(QFileInfo(b).dir().filePath(QStringLiteral("~$book.xls")), "x"); },
         kOpenElsewhere, QStringLiteral("~$book.xls")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir caseFolder;
        const QString path = caseFolder.filePath(QStringLiteral("book.xls"));
        writeContent(path, "old");
        c.arrange(path);
        const QStringList before = QDir(caseFolder.path()).entryList(QDir::Files | QDir::Hidden);
        for (const bool atRunStart : {true, false}) {
            const auto [number, message] = failureOf([&] {
                if (atRunStart)
                    checkSaveTarget(path);
                else
                    writeFileAtomically(path, QByteArray("new"));
            });
            EXPECT_EQ(number, c.expectedNumber) << (atRunStart ? "at run start" : "at the save");
            EXPECT_TRUE(message.contains(path) && message.contains(c.saying)) << message.toStdString();
        }
        EXPECT_EQ(contentOf(path), "old");
        EXPECT_EQ(QDir(caseFolder.path()).entryList(QDir::Files | QDir::Hidden), before);
        ::chmod(encoded(path).c_str(), 0644);
    }
}

TEST_F(AtomicSave, AFileThatIsNotThereYetAndAnOrdinaryOnePassTheRunStartCheck)
{
    EXPECT_EQ(failureOf([&] { checkSaveTarget(book); }).first, 0);
    // new.xls is never created, and its absence is no error here. In the "deleted" row further
    // down it is one, because there options.expected says that a file had been read.
    EXPECT_EQ(failureOf([&] { checkSaveTarget(folder.filePath(QStringLiteral("new.xls"))); }).first, 0);
}

// Another program changes the file after it was read: before the save
// starts, or while the new file is being written. Its version stays.
TEST_F(AtomicSave, AFileChangedSinceItWasReadIsNotOverwritten)
{
    // The rename puts a different inode under the book's name, as a program that itself saves
    // through a temporary file would.
    const auto replace = [](const QString& b) {
        const QString other = b + QStringLiteral(".other");
        writeContent(other, "theirs");
        ::rename(encoded(other).c_str(), encoded(b).c_str());
    };
    const auto rewriteInPlace = [](const QString& b) {
        writeContent(b, "xyz");  // same size, same inode: only the time tells
        // UTIME_OMIT leaves the access time alone; the modification time becomes a fixed second
        // long past. Without this, a rewrite right after the first write could carry the same
        // timestamp on a file system with coarse times, and the row would pass or fail by luck.
        const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
        ::utimensat(AT_FDCWD, encoded(b).c_str(), times, 0);
    };
    // Keeps the inode and adds one byte, so the size goes from 3 to 4.
    const auto append = [](const QString& b) {
        QFile file(b);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("+");
    };
    const auto remove = [](const QString& b) { QFile::remove(b); };
    // Leaves the book itself alone and adds a lock file beside it, which is why this row expects
    // another number and the content "old".
    const auto openElsewhere = [](const QString& b) {
        writeContent(QFileInfo(b).dir().filePath(QStringLiteral(".~lock.book.xls#")), "x");
    };
    struct Case {
        const char* what;
        std::function<void(const QString&)> meanwhile;
        int expectedNumber;
        // What the other program left behind; "<missing>" is what contentOf returns for a file it
        // cannot open.
        QByteArray contentAfter;
    };
    const Case cases[] = {
        {"replaced", replace, kChanged, "theirs"},
        {"rewritten in place", rewriteInPlace, kChanged, "xyz"},
        {"grown", append, kChanged, "old+"},
        {"deleted", remove, kChanged, "<missing>"},
        {"opened in another program", openElsewhere, kOpenElsewhere, "old"},
    };
    for (const Case& c : cases) {
        // The same change comes at two moments: before the save is called, and inside the
        // callback, when the new file is already open. A comparison made just once at the start of
        // the save would miss the second.
        for (const bool whileWriting : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (whileWriting ? " while the new file is written" : " before"));
            QTemporaryDir caseFolder;
            const QString path = caseFolder.filePath(QStringLiteral("book.xls"));
            writeContent(path, "old");
            SaveOptions options;
            // Has to be taken before either call of meanwhile, while the file is still the one
            // that was "read".
            options.expected = identityOf(path);
            if (!whileWriting)
                c.meanwhile(path);
            const auto [number, message] = failureOf([&] {
                writeFileAtomically(
                    path,
                    [&](int fd) {
                        if (whileWriting)
                            c.meanwhile(path);
                        // ASSERT_EQ returns from the lambda alone, so a short write is reported
                        // but the save still carries on after it.
                        ASSERT_EQ(::write(fd, "new", 3), 3);
                    },
                    options);
            });
            EXPECT_EQ(number, c.expectedNumber);
            EXPECT_TRUE(message.contains(path)) << message.toStdString();
            EXPECT_EQ(contentOf(path), c.contentAfter);
            // Looks for temporary names instead of comparing whole lists, since the lock file of
            // the last row rightly stays.
            for (const QString& entry : QDir(caseFolder.path()).entryList(QDir::Files | QDir::Hidden))
                EXPECT_FALSE(entry.contains(QStringLiteral(".nupera-"))) << entry.toStdString();
        }
    }
}

TEST_F(AtomicSave, TheNewFilesIdentityLetsTheNextSaveThrough)
{
    SaveOptions options;
    options.expected = identityOf(book);
    // The right side runs first and still checks against the old identity; then the result
    // replaces it. Had expected kept its first value, the second save would be refused as changed,
    // because the first save put a different file under the name.
    options.expected = writeFileAtomically(book, QByteArray("first"), options);
    writeFileAtomically(book, QByteArray("second"), options);
    EXPECT_EQ(contentOf(book), "second");
}

TEST_F(AtomicSave, ANewFileTakesTheUsualModeAndAnOldOneKeepsItsOwn)
{
    const auto modeOf = [](const QString& path) {
        struct stat status {};
        EXPECT_EQ(::stat(encoded(path).c_str(), &status), 0);
        return status.st_mode & 07777;
    };
    // The set-user-ID, set-group-ID and sticky bits are part of the mode too.
    for (const mode_t mode : {0640, 02660, 04640, 01644}) {
        ::chmod(encoded(book).c_str(), mode);
        writeFileAtomically(book, QByteArray("new"));
        EXPECT_EQ(modeOf(book), mode) << std::oct << mode;
    }
    const QString fresh = folder.filePath(QStringLiteral("fresh.xls"));
    const mode_t mask = ::umask(022);
    writeFileAtomically(fresh, QByteArray("new"));
    ::umask(mask);
    EXPECT_EQ(modeOf(fresh), 0644u);
}

// The system may interrupt a write (EINTR) or write less than asked: the
// whole file still goes in. A write that fails, once or from then on, fails
// the save.
TEST_F(AtomicSave, InterruptedAndShortWritesWriteTheWholeFile)
{
    const QByteArray bytes(100000, 'n');
    struct Case {
        const char* what;
        int nth;
        int error;
        bool persistent;
        size_t most;
        int expectedNumber;
    };
    const Case cases[] = {
        {"the first write interrupted", 1, EINTR, false, bytes.size(), 0},
        {"writes of 1000 bytes, the fifth interrupted", 5, EINTR, false, 1000, 0},
        {"writes of 1000 bytes, the third failing", 3, ENOSPC, false, 1000, kSaveFailed},
        {"writes of 1000 bytes, all from the third on failing", 3, EIO, true, 1000, kSaveFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeContent(book, "old");
        testing::SystemCallFaults faults;
        faults.fail("write", c.nth, c.error, c.persistent);
        faults.cutShort(c.most);
        SaveOptions options;
        options.calls = &faults.calls();
        EXPECT_EQ(failureOf([&] { writeFileAtomically(book, bytes, options); }).first, c.expectedNumber);
        EXPECT_EQ(contentOf(book), c.expectedNumber ? QByteArray("old") : bytes);
        EXPECT_EQ(entries(), QStringList{QStringLiteral("book.xls")});
    }
}

// Whoever puts a link under the temporary file's name between the choice of
// the name and its creation does not get the new bytes written through it.
TEST_F(AtomicSave, WhatAppearsUnderTheTemporaryNameIsNeverWrittenInto)
{
    const QString victim = folder.filePath(QStringLiteral("victim"));
    writeContent(victim, "theirs");
    SaveSystemCalls calls = systemSaveCalls();
    int creates = 0;
    calls.create = [&](const char* path, int flags, mode_t mode) {
        if (++creates == 1)
            EXPECT_EQ(::symlink(encoded(victim).c_str(), path), 0);
        return ::open(path, flags, mode);
    };
    SaveOptions options;
    options.calls = &calls;
    writeFileAtomically(book, QByteArray("new"), options);
    EXPECT_GE(creates, 2);
    EXPECT_EQ(contentOf(victim), "theirs");
    EXPECT_EQ(contentOf(book), "new");
    EXPECT_FALSE(QFileInfo(book).isSymLink());
}

// A failed save whose temporary file cannot be removed leaves it unlocked:
// the next save takes it for a leftover and removes it.
TEST_F(AtomicSave, ATemporaryFileThatCouldNotBeRemovedGoesWithTheNextSave)
{
    testing::SystemCallFaults faults;
    faults.fail("write", 1, ENOSPC);
    faults.fail("unlink", 1, EIO);
    SaveOptions options;
    options.calls = &faults.calls();
    EXPECT_EQ(failureOf([&] { writeFileAtomically(book, QByteArray("new"), options); }).first, kSaveFailed);
    EXPECT_EQ(contentOf(book), "old");
    ASSERT_EQ(entries().size(), 2);

    writeFileAtomically(book, QByteArray("new"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("book.xls")});
    EXPECT_EQ(contentOf(book), "new");
}

// On a file system without locks (flock fails) a save still goes through;
// a leftover it cannot tell from another save's file under way is kept.
TEST_F(AtomicSave, WithoutFileLocksASaveGoesThroughAndKeepsWhatItCannotTellApart)
{
    const QString leftover = folder.filePath(QStringLiteral(".book.xls.nupera-Ab12Cd"));
    writeContent(leftover, "partial");
    testing::SystemCallFaults faults;
    faults.fail("flock", 1, ENOLCK, true);
    SaveOptions options;
    options.calls = &faults.calls();
    writeFileAtomically(book, QByteArray("new"), options);
    EXPECT_GE(faults.uses("flock"), 2);
    EXPECT_EQ(contentOf(book), "new");
    EXPECT_EQ(entries(), QStringList({QStringLiteral(".book.xls.nupera-Ab12Cd"), QStringLiteral("book.xls")}));
}

// A save killed outright leaves its temporary file; the next save of the same
// file removes it, unless a save under way still holds it.
TEST_F(AtomicSave, LeftoversOfKilledSavesGoWithTheNextSave)
{
    // The first two names have the form of this book's temporary files and differ only in the lock
    // taken below. The other two must survive because of their names: one has another ending, the
    // other belongs to other.xls.
    const QString abandoned = folder.filePath(QStringLiteral(".book.xls.nupera-Ab12Cd"));
    const QString held = folder.filePath(QStringLiteral(".book.xls.nupera-Zz99Yy"));
    const QString someoneElses = folder.filePath(QStringLiteral(".book.xls.swp"));
    const QString otherBooks = folder.filePath(QStringLiteral(".other.xls.nupera-Ab12Cd"));
    for (const QString& path : {abandoned, held, someoneElses, otherBooks})
        writeContent(path, "partial");
    // A flock lock belongs to the open file description, not to the process, so it conflicts with
    // a descriptor the save opens itself, just as a lock held by another process would.
    const int holder = ::open(encoded(held).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    // Has to run before holder is closed, since closing releases the lock and the held file would
    // then look abandoned.
    writeFileAtomically(book, QByteArray("new"));
    ::close(holder);

    // The names come sorted, and the dot sorts before "b", so the hidden ones stand first.
    EXPECT_EQ(entries(), QStringList({QStringLiteral(".book.xls.nupera-Zz99Yy"), QStringLiteral(".book.xls.swp"),
                                      QStringLiteral(".other.xls.nupera-Ab12Cd"), QStringLiteral("book.xls")}));
    EXPECT_EQ(contentOf(book), "new");
}

}  // namespace
}  // namespace nupera
