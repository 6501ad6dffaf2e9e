/*
 * Walks a path name by name, as the kernel would, and refuses a link that another user may have
 * planted in a shared folder. Two values carry the walk: the part already reached, which contains
 * no links, and the list of names still to come. A link's target is put in front of that list, so
 * links inside targets and chains of links pass the same test. The walk ends quietly where the
 * path ends, where a name is missing, or where a link cannot be followed.
 */
#include "base/trusted_links.h"

#include "base/error.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <climits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace nupera {
namespace {

// As the kernel, which gives up on a path after 40 links.
constexpr int kMostLinks = 40;

// Mode 1777, as /tmp has it, matches; 0755 does not, nor does 0777 without the sticky bit.
bool isSharedStickyFolder(const struct stat& folder)
{
    return S_ISDIR(folder.st_mode) && (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
}

std::optional<QString> linkTarget(const QString& link)
{
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t size = ::readlink(QFile::encodeName(link).constData(), target.data(), target.size());
    // readlink cuts a long target short without an error, so a completely filled buffer counts as
    // a failure.
    if (size < 0 || static_cast<size_t>(size) >= target.size())
        return std::nullopt;
    return QFile::decodeName(QByteArray(target.data(), size));
}

Error untrusted(const QString& path, const QString& link, const QString& folder, uid_t owner)
{
    // The message says either that the path is itself the link or that it passes through one.
    const QString what = QDir::cleanPath(QDir(path).absolutePath()) == link
                             ? QStringLiteral("シンボリックリンクです")
                             : QStringLiteral("シンボリックリンク %1 を通ります").arg(QDir::toNativeSeparators(link));
    return Error(ErrorCode::UntrustedSymbolicLink,
                 QStringLiteral("「%1」は、誰でも書き込めるフォルダ %2 にある、ほかのユーザー（%3）の%4。"
                                "リンク先のファイルを書き換えてしまわないよう、書き込みません。"
                                "別の場所か、リンクを通らない名前を指定して下さい。")
                     .arg(path, QDir::toNativeSeparators(folder))
                     .arg(owner)
                     .arg(what));
}

}  // namespace

void checkLinksTrusted(const QString& path)
{
    // The effective user is the one whose rights the writing uses.
    const uid_t user = ::geteuid();
    QStringList pending = QDir::fromNativeSeparators(QDir(path).absolutePath()).split(u'/', Qt::SkipEmptyParts);
    QString reached = QStringLiteral("/");
    int linksFollowed = 0;
    while (!pending.isEmpty()) {
        const QString name = pending.takeFirst();
        if (name == u'.')
            continue;
        if (name == QStringLiteral("..")) {
            // What is reached holds no links, so taking off its last name as text gives the real
            // parent folder.
            reached = QDir::cleanPath(reached + QStringLiteral("/.."));
            continue;
        }
        const QString next = reached == u'/' ? u'/' + name : reached + u'/' + name;
        struct stat entry {};
        if (::lstat(QFile::encodeName(next).constData(), &entry) != 0)
            return;  // nothing there yet: what is created is no link
        if (!S_ISLNK(entry.st_mode)) {
            reached = next;
            continue;
        }
        struct stat folder {};
        // In a /tmp owned by root, user 1000 may follow links owned by 1000 or by root; one owned
        // by 1001 is refused.
        if (::stat(QFile::encodeName(reached).constData(), &folder) == 0 && isSharedStickyFolder(folder) &&
            entry.st_uid != user && entry.st_uid != folder.st_uid)
            throw untrusted(path, next, reached, entry.st_uid);
        const std::optional<QString> target = linkTarget(next);
        if (!target || ++linksFollowed > kMostLinks)
            return;  // the system refuses the path itself, and says why
        // An absolute target starts again at the root. A relative one goes on from the folder that
        // holds the link, which is why the link's own name was not added to what is reached.
        if (target->startsWith(u'/'))
            reached = QStringLiteral("/");
        // With f still to come, a link to x/y leaves x, y, f.
        pending = target->split(u'/', Qt::SkipEmptyParts) + pending;
    }
}

}  // namespace nupera
