/*
 * Carries the old file's owner, group and extended attributes over to the file that will replace
 * it. checkOwnershipKeepable judges from status data alone whether this user could keep the
 * ownership, while keepOwnership and copyExtendedAttributes act on the new file's open descriptor.
 * Attributes are read from the old file by path, so it must still be in place when they are
 * copied. Changes to the new file go through SaveSystemCalls, and a refusal surfaces as a thrown
 * Error.
 */
#include "base/kept_attributes.h"

#include "base/error.h"
#include "base/save_failure.h"

#include <cerrno>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace nupera {
namespace {

// Linux exposes a file's access ACL as an extended attribute of this name, so ordinary attribute
// calls can copy or remove it.
constexpr char kAccessAcl[] = "system.posix_acl_access";

QString userName(uid_t user)
{
    // The strings that `entry` points to live in this buffer, so it has to outlast the use of
    // pw_name.
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // getpwuid_r also returns 0 when no such user exists and then leaves `found` null, hence both
    // tests.
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QStringLiteral("%1（%2）").arg(QString::fromLocal8Bit(found->pw_name)).arg(user);
    // A user without an account entry, say 1005, is shown as the bare number.
    return QString::number(user);
}

QString groupName(gid_t group)
{
    std::vector<char> buffer(16384);
    struct group entry {};
    struct group* found = nullptr;
    if (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QStringLiteral("%1（%2）").arg(QString::fromLocal8Bit(found->gr_name)).arg(group);
    return QString::number(group);
}

Error ownedByOther(const QString& shownPath, const struct stat& status)
{
    // The group is blamed only when the owner already is the effective user; if both differ, the
    // message names the owner.
    const QString whose = status.st_uid != ::geteuid()
                              ? QStringLiteral("所有者がほかのユーザー %1 です").arg(userName(status.st_uid))
                              : QStringLiteral("グループ %1 にあなたが属していません").arg(groupName(status.st_gid));
    return Error(ErrorCode::WorkbookOwnedByOther,
                 QStringLiteral("ファイル「%1」は%2。保存すると新しいファイルはあなたのものになり、"
                                "元の所有者やグループが書き込めなくなるため、保存しません。"
                                "--output で別のファイルに保存するか、ファイルを自分のフォルダに複製してから、"
                                "もう一度実行して下さい。元のファイルは変更されていません。")
                     .arg(shownPath, whose));
}

bool isMemberOf(gid_t group)
{
    // Tested separately because POSIX leaves open whether getgroups lists the effective group.
    if (group == ::getegid())
        return true;
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<size_t>(count > 0 ? count : 0));
    // A list that cannot be read in full counts as no membership, so the doubtful case ends in a
    // refusal.
    if (count > 0 && ::getgroups(count, groups.data()) == count)
        for (const gid_t member : groups)
            if (member == group)
                return true;
    return false;
}

// The names of the attributes of `path`, each ending in a zero; empty where
// the file system keeps none.
std::vector<char> attributeNames(const std::string& path, const QString& shownPath)
{
    for (;;) {
        const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
        if (size < 0) {
            // Gone meanwhile: the check before the rename tells the user.
            if (errno == ENOTSUP || errno == ENOENT)
                return {};
            throw saveFailed(shownPath, "listxattr", errno);
        }
        std::vector<char> names(static_cast<size_t>(size));
        // With a size of zero the call would only report the length again, so an empty list is not
        // read.
        const ssize_t got = size == 0 ? 0 : ::listxattr(path.c_str(), names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<size_t>(got));
            return names;
        }
        if (errno != ERANGE)  // grown in between: ask again
            throw saveFailed(shownPath, "listxattr", errno);
    }
}

// Nothing when the attribute or the file went meanwhile.
std::optional<std::vector<char>> attributeValue(const std::string& path, const char* name, const QString& shownPath)
{
    for (;;) {
        const ssize_t size = ::getxattr(path.c_str(), name, nullptr, 0);
        if (size < 0 && (errno == ENODATA || errno == ENOENT))
            return std::nullopt;
        if (size < 0)
            throw saveFailed(shownPath, "getxattr", errno);
        std::vector<char> value(static_cast<size_t>(size));
        // An attribute with an empty value yields an empty vector, which the caller still copies;
        // only nullopt means there is nothing to copy.
        const ssize_t got = size == 0 ? 0 : ::getxattr(path.c_str(), name, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<size_t>(got));
            return value;
        }
        if (errno != ERANGE)
            throw saveFailed(shownPath, "getxattr", errno);
    }
}

// Labels the system sets by its own rules (SELinux, file capabilities) and
// attributes only an administrator may write.
bool isLeftToTheSystem(const std::string& name, int error)
{
    // rfind from position 0 is a prefix test. EPERM on "security.selinux" is tolerated, but on a
    // "user." attribute it fails the save, as does a full disk in either namespace.
    const bool systemNamespace = name.rfind("security.", 0) == 0 || name.rfind("trusted.", 0) == 0;
    return systemNamespace && (error == EPERM || error == EACCES || error == ENOTSUP);
}

}  // namespace

void checkOwnershipKeepable(const QString& shownPath, const struct stat& status, const struct stat& folder)
{
    // Root may assign any owner and group, so there is nothing to foresee.
    if (::geteuid() == 0)
        return;
    // A folder with the set-group-ID bit gives new files its own group.
    const bool groupComesWithFolder = (folder.st_mode & S_ISGID) && folder.st_gid == status.st_gid;
    // For a file of group 50 in a set-group-ID folder of group 50, a saver outside that group
    // passes, since the new file gets group 50 by itself.
    if (status.st_uid != ::geteuid() || !(groupComesWithFolder || isMemberOf(status.st_gid)))
        throw ownedByOther(shownPath, status);
}

void keepOwnership(int fd, const QString& shownPath, const struct stat& status, const SaveSystemCalls& calls)
{
    if (calls.fchown(fd, status.st_uid, status.st_gid) == 0)
        return;
    // Refused, but the new file may have them already (the saver's own file).
    struct stat now {};
    if (calls.fstat(fd, &now) != 0)
        throw saveFailed(shownPath, "fstat", errno);
    if (now.st_uid != status.st_uid || now.st_gid != status.st_gid)
        throw ownedByOther(shownPath, status);
}

void copyExtendedAttributes(const std::string& sourcePath, int fd, const QString& shownPath,
                            const SaveSystemCalls& calls)
{
    const std::vector<char> names = attributeNames(sourcePath, shownPath);
    bool hasAccessAcl = false;
    // The list is walked by name length plus the closing zero: in "user.a", "user.b" the names
    // start at 0 and 7, and the walk ends at 14.
    for (size_t at = 0; at < names.size();) {
        const std::string name(names.data() + at);
        at += name.size() + 1;
        if (name.empty())
            continue;
        hasAccessAcl = hasAccessAcl || name == kAccessAcl;
        const std::optional<std::vector<char>> value = attributeValue(sourcePath, name.c_str(), shownPath);
        // errno is looked at only after setAttribute has failed; the order of these conditions
        // keeps it from being a stale value.
        if (value && calls.setAttribute(fd, name.c_str(), value->data(), value->size()) != 0 &&
            !isLeftToTheSystem(name, errno))
            throw saveFailed(shownPath, "fsetxattr", errno);
    }
    // ENODATA means the new file has no ACL to drop, and ENOTSUP that its file system keeps none;
    // neither loses anything.
    if (!hasAccessAcl && calls.removeAttribute(fd, kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP)
        throw saveFailed(shownPath, "fremovexattr", errno);
}

}  // namespace nupera
