// The instance lock lies where no other user can create it first.

#include "system/instance_lock_place.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace nupera::testing {
namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedVariable {
public:
    // An unset variable is remembered as nullopt and an empty one as an empty string, since
    // qEnvironmentVariable alone returns an empty string for both.
    ScopedVariable(const char* name, const std::optional<QString>& value)
        : m_name(name),
          m_previous(qEnvironmentVariableIsSet(name) ? std::optional(qEnvironmentVariable(name)) : std::nullopt)
    {
        set(value);
    }
    ~ScopedVariable() { set(m_previous); }

private:
    // nullopt removes the variable, while an empty QString leaves it set to nothing; the "set but
    // empty" case below depends on that difference.
    void set(const std::optional<QString>& value)
    {
        if (value)
            qputenv(m_name, value->toLocal8Bit());
        else
            qunsetenv(m_name);
    }
    // Only the pointer is kept, so the name must outlive the object; the string literals passed
    // here do.
    const char* m_name;
    std::optional<QString> m_previous;
};

// The mode is set by chmod after the folder exists, because modes given at creation are cut down
// by the umask: 0770 under umask 022 would come out as 0750. Parents that mkpath makes on the way
// keep their default mode.
QString folderWithMode(const QTemporaryDir& base, const char* name, mode_t mode)
{
    const QString path = QDir(base.path()).filePath(QString::fromLatin1(name));
    EXPECT_TRUE(QDir().mkpath(path));
    EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    return path;
}

TEST(InstanceLockPlace, RuntimeFolderOnlyWhenItIsPrivateElseTheUsersCacheFolder)
{
    QTemporaryDir base;
    const QString cache = QDir(base.path()).filePath(QStringLiteral("cache"));
    const QString fallback = QDir(cache).filePath(QStringLiteral("nupera-hokkaido"));
    const QString runtime = folderWithMode(base, "runtime", 0700);
    const QString shared = folderWithMode(base, "shared", 01777);  // as /tmp is
    const QString groupWritable = folderWithMode(base, "group", 0770);
    const QString link = QDir(base.path()).filePath(QStringLiteral("link"));
    // The link leads to the folder that passes as private, so its case can only fall back because
    // of the link itself.
    ASSERT_TRUE(QFile::link(runtime, link));

    const struct {
        const char* what;
        std::optional<QString> runtimeVariable;
        QString expected;
    } cases[] = {
        {"private runtime folder", runtime, runtime},
        {"no runtime folder set", std::nullopt, fallback},
        {"set but empty", QString(), fallback},
        {"world-writable", shared, fallback},
        {"group-writable", groupWritable, fallback},
        {"missing", QDir(base.path()).filePath(QStringLiteral("none")), fallback},
        {"a symbolic link", link, fallback},
    };
    // Declared after the temporary folder, so the old value is back before that folder is deleted.
    const ScopedVariable cacheHome("XDG_CACHE_HOME", cache);
    for (const auto& c : cases) {
        const ScopedVariable runtimeDirectory("XDG_RUNTIME_DIR", c.runtimeVariable);
        // The test never creates the cache folder, so the first case that falls back needs it made
        // and the later ones find it there already.
        EXPECT_EQ(ui::instanceLockFolder(), c.expected) << c.what;
    }
    // The fallback is made the user's alone.
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(fallback).constData(), &status), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST(InstanceLockPlace, AFolderOfAnotherUserIsNotPrivate)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    QTemporaryDir base;
    const QString foreign = folderWithMode(base, "foreign", 0700);
    // The mode stays 0700, so the owner is all that can make this folder fail.
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    EXPECT_FALSE(ui::isPrivateFolder(foreign));

    // A cache folder that someone else made first is not taken either.
    const QString cache = QDir(base.path()).filePath(QStringLiteral("cache"));
    const QString planted = folderWithMode(base, "cache/nupera-hokkaido", 0700);
    ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
    const ScopedVariable cacheHome("XDG_CACHE_HOME", cache);
    const ScopedVariable runtimeDirectory("XDG_RUNTIME_DIR", std::nullopt);
    // With no runtime folder and the cache folder owned by someone else, the temporary folder is
    // the last choice.
    EXPECT_EQ(ui::instanceLockFolder(), QDir::tempPath());
}

}  // namespace
}  // namespace nupera::testing
