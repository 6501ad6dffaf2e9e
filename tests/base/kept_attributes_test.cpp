/*
 * Tests that replacing a workbook keeps its mode, owner, group and extended attributes, and that a
 * save which cannot keep them fails with the old file left in place. The attribute tests compare a
 * snapshot taken before the save with the state after it, or inject a failing call through
 * SaveOptions. The ownership test forks a child for each case, because it changes the ids of a
 * whole process; the child reports through a pipe and the parent, still root, does the checking.
 * Tests are skipped where setfacl, extended attributes or root rights are lacking.
 */
#include "base/atomic_save.h"
#include "base/error.h"
#include "base/save_target.h"
#include "save_test_folder.h"
#include "system_call_faults.h"

#include <QStandardPaths>

#include <cerrno>
#include <grp.h>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace nupera {
namespace {

using testing::contentOf;
using testing::failureOf;

constexpr int kSaveFailed = static_cast<int>(ErrorCode::WorkbookSaveFailed);
constexpr int kOwnedByOther = static_cast<int>(ErrorCode::WorkbookOwnedByOther);

std::string encoded(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Every extended attribute of a file with its value; ACLs show as
// system.posix_acl_access.
std::map<std::string, std::string> attributesOf(const QString& path)
{
    std::map<std::string, std::string> attributes;
    std::vector<char> names(65536);
    const ssize_t size = ::listxattr(encoded(path).c_str(), names.data(), names.size());
    // The names come back to back, each ended by a NUL: "user.a" and "user.b" fill 14 bytes, so at
    // goes 0, 7, 14 and stops. If listxattr fails, size is -1 and the map stays empty.
    for (ssize_t at = 0; at < size;) {
        const std::string name(names.data() + at);
        at += static_cast<ssize_t>(name.size()) + 1;
        std::vector<char> value(65536);
        const ssize_t length = ::getxattr(encoded(path).c_str(), name.c_str(), value.data(), value.size());
        // A value that is empty or cannot be read is stored as an empty string, so its name still
        // counts in the comparison.
        attributes[name] = std::string(value.data(), static_cast<size_t>(length > 0 ? length : 0));
    }
    return attributes;
}

struct stat statusOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(encoded(path).c_str(), &status), 0);
    return status;
}

// Runs the program through the shell and returns true only for exit status 0. Each argument is put
// in single quotes, so paths with spaces work, but an argument must not contain a single quote
// itself.
bool run(const QString& program, const QStringList& arguments)
{
    QStringList quoted;
    for (const QString& argument : arguments)
        quoted << u'\'' + argument + u'\'';
    return std::system((program + u' ' + quoted.join(u' ')).toLocal8Bit().constData()) == 0;
}

class KeptAttributes : public testing::SaveTestFolder {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("setfacl")).isEmpty())
            GTEST_SKIP() << "setfacl (Debian package acl) is not installed";
        // Tries a real attribute on the book, since support depends on the file system under the
        // temporary folder; it is removed again so that the tests start without it.
        if (::setxattr(encoded(book).c_str(), "user.probe", "1", 1, 0) != 0)
            GTEST_SKIP() << "the file system keeps no extended attributes";
        ::removexattr(encoded(book).c_str(), "user.probe");
    }
};

// What a shared folder keeps on a workbook, unchanged by a save: an ACL
// whose mask is wider than the group's own access, Samba's DOS attributes,
// and no ACL where the folder's default ACL would have given the new file one.
TEST_F(KeptAttributes, TheSavedFileKeepsItsAclsAndExtendedAttributes)
{
    struct Case {
        const char* what;
        std::function<void(const QString& book, const QString& folder)> arrange;
    };
    const Case cases[] = {
        {"an ACL that lets another user write",
         [](const QString& b, const QString&) {
             ::chmod(encoded(b).c_str(), 0640);
             // From mode 0640, setfacl widens the mask to rw- while the group's own entry stays
             // r--. stat shows the mask in the group bits, so the mode reads 0660; copying the
             // mode alone would lose that difference.
             ASSERT_TRUE(run(QStringLiteral("setfacl"), {QStringLiteral("-m"), QStringLiteral("u:65534:rw-"), b}));
         }},
        {"Samba's DOS attributes",
         [](const QString& b, const QString&) {
             ASSERT_EQ(::setxattr(encoded(b).c_str(), "user.DOSATTRIB", "0x21", 4, 0), 0);
         }},
        {"no ACL in a folder with a default ACL",
         [](const QString&, const QString& f) {
             // The default ACL is set after the book was written, so it reaches only files created
             // later, such as the save's new file, and not the book.
             ASSERT_TRUE(run(QStringLiteral("setfacl"),
                             {QStringLiteral("-d"), QStringLiteral("-m"), QStringLiteral("u:65534:rwx"), f}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir caseFolder;
        const QString path = caseFolder.filePath(QStringLiteral("book.xls"));
        testing::writeContent(path, "old");
        c.arrange(path, caseFolder.path());
        // Taken after arrange, because setfacl can change the mode as well as the attributes.
        const std::map<std::string, std::string> before = attributesOf(path);
        const mode_t modeBefore = statusOf(path).st_mode;

        writeFileAtomically(path, QByteArray("new"));

        EXPECT_EQ(contentOf(path), "new");
        EXPECT_EQ(attributesOf(path), before);
        EXPECT_EQ(statusOf(path).st_mode, modeBefore);
    }
}

TEST_F(KeptAttributes, AnAttributeThatCannotBeKeptFailsTheSave)
{
    ASSERT_EQ(::setxattr(encoded(book).c_str(), "user.DOSATTRIB", "0x21", 4, 0), 0);
    testing::SystemCallFaults faults;
    faults.fail("setAttribute", 1, EDQUOT);
    SaveOptions options;
    options.calls = &faults.calls();

    const auto [number, message] = failureOf([&] { writeFileAtomically(book, QByteArray("new"), options); });

    EXPECT_EQ(number, kSaveFailed);
    // The message names the system call, which tells this failure from others with the same error
    // number.
    EXPECT_TRUE(message.contains(QStringLiteral("fsetxattr"))) << message.toStdString();
    EXPECT_EQ(contentOf(book), "old");
    EXPECT_EQ(entries(), QStringList{QStringLiteral("book.xls")});
}

// Who saves what, in a child process with the saver's ids: a file the saver
// cannot give back to its owner or group is refused at the run's start and at
// the save, and stays as it was; a file whose owner and group the new file
// can keep is saved with them.
TEST(KeptOwnership, AFileThatWouldPassToTheSaverIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hand files to other users";
    constexpr uid_t kSaver = 4321;
    constexpr uid_t kOther = 65534;
    struct Case {
        const char* what;
        uid_t fileOwner;
        gid_t fileGroup;
        uid_t saver;  // with its own group and kOther's among its groups
        int expectedNumber;
    };
    // The saver 4321 belongs to groups 4321 and 65534. An owner without root rights may give a
    // file only to a group of their own, so 1111 is refused and 65534 is accepted; giving a file
    // to another owner takes root.
    const Case cases[] = {
        {"a group-writable file of another user", kOther, kOther, kSaver, kOwnedByOther},
        {"the saver's own file in a group the saver is not in", kSaver, 1111, kSaver, kOwnedByOther},
        {"the saver's own file in one of the saver's groups", kSaver, kOther, kSaver, 0},
        {"another user's file saved by root", kOther, kOther, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // QTemporaryDir creates a folder that only its owner, here root, can enter; mode 0777 lets
        // the child create files in it as user 4321.
        QTemporaryDir folder;
        ::chmod(encoded(folder.path()).c_str(), 0777);
        const QString book = folder.filePath(QStringLiteral("book.xls"));
        testing::writeContent(book, "old");
        ASSERT_EQ(::chown(encoded(book).c_str(), c.fileOwner, c.fileGroup), 0);
        // With 0664 the saver can write to the book in every case, as owner, through group 65534
        // or as root, so a refusal comes from ownership and not from missing write permission.
        ASSERT_EQ(::chmod(encoded(book).c_str(), 0664), 0);

        int results[2];
        ASSERT_EQ(::pipe(results), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            const gid_t groups[] = {static_cast<gid_t>(c.saver), kOther};
            // The order matters: groups and group id are changed while the process is still root,
            // since after setresuid it may no longer do so. Leaving by _exit skips the
            // destructors, so the child does not delete the folder the parent still inspects.
            if (c.saver != 0 && (::setgroups(2, groups) != 0 || ::setresgid(c.saver, c.saver, c.saver) != 0 ||
                                 ::setresuid(c.saver, c.saver, c.saver) != 0))
                ::_exit(9);
            const int atStart = failureOf([&] { checkSaveTarget(book); }).first;
            const auto [atSave, message] = failureOf([&] { writeFileAtomically(book, QByteArray("new")); });
            // A save that went through has no message to judge, so it counts as fine.
            const bool saysWhatToDo = atSave == 0 || (message.contains(book) && message.contains(u"--output"));
            const int reported[3] = {atStart, atSave, saysWhatToDo};
            ::_exit(::write(results[1], reported, sizeof reported) == sizeof reported ? 0 : 8);
        }
        ::close(results[1]);
        int reported[3] = {-1, -1, -1};
        // The parent has closed its own write end, so if the child ends without reporting, read
        // returns 0 and this check fails instead of waiting forever.
        ASSERT_EQ(::read(results[0], reported, sizeof reported), static_cast<ssize_t>(sizeof reported));
        ::close(results[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        EXPECT_EQ(reported[0], c.expectedNumber) << "at the run's start";
        EXPECT_EQ(reported[1], c.expectedNumber) << "at the save";
        EXPECT_TRUE(reported[2]) << "the message names the file and --output";
        EXPECT_EQ(contentOf(book), c.expectedNumber ? "old" : "new");
        const struct stat after = statusOf(book);
        // Holds for both outcomes: a refused file was never touched, and a saved one was given
        // back, even when root created the new file.
        EXPECT_EQ(after.st_uid, c.fileOwner);
        EXPECT_EQ(after.st_gid, c.fileGroup);
        EXPECT_EQ(after.st_mode & 07777, 0664u);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("book.xls")});
    }
}

// Only what the system does not let the saver keep is refused: a refused
// chown of a file the saver owns already changes nothing.
TEST(KeptOwnership, ARefusedChownOfTheSaversOwnFileIsNoFailure)
{
    QTemporaryDir folder;
    const QString book = folder.filePath(QStringLiteral("book.xls"));
    testing::writeContent(book, "old");
    testing::SystemCallFaults faults;
    faults.fail("fchown", 1, EPERM);
    SaveOptions options;
    options.calls = &faults.calls();
    writeFileAtomically(book, QByteArray("new"), options);
    // Exactly one use shows that the save did attempt the chown and went on after the refusal
    // without a second try.
    EXPECT_EQ(faults.uses("fchown"), 1);
    EXPECT_EQ(contentOf(book), "new");
}

}  // namespace
}  // namespace nupera
