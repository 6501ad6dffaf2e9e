/*
 * Checks when a save may follow a symbolic link by building, for each case, a private folder with
 * the target and a shared folder with the link, then setting owners and mode. The path through the
 * link goes first to the check made at the start and then to the save itself, and both must give
 * the same answer. The target's content afterwards shows whether the save reached it.
 */
#include "base/atomic_save.h"
#include "base/error.h"
#include "base/save_target.h"
#include "save_test_folder.h"

#include <sys/stat.h>
#include <unistd.h>

namespace nupera {
namespace {

using testing::contentOf;
using testing::failureOf;
using testing::writeContent;

constexpr int kUntrusted = static_cast<int>(ErrorCode::UntrustedSymbolicLink);
constexpr uid_t kFolderOwner = 4000;
constexpr uid_t kOtherUser = 65534;

// Returned by value, so c_str() of the result lasts until the end of the system call it is passed
// to.
std::string encoded(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A link planted in a shared folder (sticky, writable by all, as /tmp) leads
// to a file of the user's; whether a save may go through it depends on who
// owns the link, as with the kernel's protected_symlinks.
TEST(TrustedLinks, ASaveDoesNotGoThroughAnotherUsersLinkInASharedStickyFolder)
{
    // Root also plays the user who saves, so link owner 0 in the cases below means the user's own
    // link.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give links to other users";
    struct Case {
        const char* what;
        mode_t sharedMode;
        uid_t linkOwner;
        bool throughFolderLink;  // the link names the folder, not the file
        bool targetExists;
        int expectedNumber;
    };
    // A refusal needs both the sticky bit and a link owner who is neither the user nor the
    // folder's owner; the last three cases each lift one of these conditions.
    const Case cases[] = {
        {"another user's link", 01777, kOtherUser, false, true, kUntrusted},
        {"another user's link to a file not there yet", 01777, kOtherUser, false, false, kUntrusted},
        {"another user's link to the folder of the file", 01777, kOtherUser, true, true, kUntrusted},
        {"the user's own link", 01777, 0, false, true, 0},
        {"the shared folder's owner's link", 01777, kFolderOwner, false, true, 0},
        {"another user's link in a folder without the sticky bit", 0777, kOtherUser, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        const QString home = root.filePath(QStringLiteral("home"));
        const QString shared = root.filePath(QStringLiteral("shared"));
        ASSERT_TRUE(QDir().mkdir(home) && QDir().mkdir(shared));
        ASSERT_EQ(::chown(encoded(shared).c_str(), kFolderOwner, kFolderOwner), 0);
        // Set by chmod because a mode given when the folder is made would be reduced by the umask.
        ASSERT_EQ(::chmod(encoded(shared).c_str(), c.sharedMode), 0);
        const QString victim = home + QStringLiteral("/book.xls");
        if (c.targetExists)
            writeContent(victim, "mine");
        const QString link = shared + (c.throughFolderLink ? QStringLiteral("/folder") : QStringLiteral("/book.xls"));
        ASSERT_EQ(::symlink(encoded(c.throughFolderLink ? home : victim).c_str(), encoded(link).c_str()), 0);
        // lchown changes the link itself; chown would follow it and change the owner of the
        // target.
        ASSERT_EQ(::lchown(encoded(link).c_str(), c.linkOwner, c.linkOwner), 0);
        // Through a folder link the path is shared/folder/book.xls, so the link is in the middle
        // of the path rather than at its end.
        const QString written = c.throughFolderLink ? link + QStringLiteral("/book.xls") : link;

        // The check comes before the save, while a target that is not there yet is still missing.
        const auto atStart = failureOf([&] { checkSaveTarget(written); });
        const auto atSave = failureOf([&] { writeFileAtomically(written, QByteArray("new")); });

        EXPECT_EQ(atStart.first, c.expectedNumber);
        EXPECT_EQ(atSave.first, c.expectedNumber);
        if (c.expectedNumber) {
            EXPECT_TRUE(atSave.second.contains(written) && atSave.second.contains(QStringLiteral("シンボリックリンク")))
                << atSave.second.toStdString();
            // A refused save neither changes an existing target nor creates a missing one, for
            // which contentOf gives "<missing>".
            EXPECT_EQ(contentOf(victim), c.targetExists ? "mine" : "<missing>");
        } else {
            EXPECT_EQ(contentOf(victim), "new");
        }
    }
}

}  // namespace
}  // namespace nupera
