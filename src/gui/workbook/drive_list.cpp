/*
 * Offers the drives or mounted volumes in a combo box, with the caption as item text and the clean
 * root path as item data. A choice by the user is reported through driveChosen, whereas refresh
 * and showDriveOf change the selection with signals blocked, so following a path set elsewhere
 * sends nothing back.
 */
#include "gui/workbook/drive_list.h"

#include <QDir>
#include <QFocusEvent>
#include <QSignalBlocker>
#include <QStorageInfo>

#include <algorithm>

namespace nupera::ui {
namespace {

struct Drive {
    QString root;
    QString caption;
};

QString cleanRoot(const QString& path) { return QDir::cleanPath(QDir::fromNativeSeparators(path)); }

// Leaves out kernel file systems, which hold no user files, and volumes that are not ready or
// report no size.
bool isRealVolume(const QStorageInfo& volume)
{
    static const QStringList pseudo{
        QStringLiteral("proc"),       QStringLiteral("sysfs"),     QStringLiteral("devpts"),
        QStringLiteral("devtmpfs"),   QStringLiteral("cgroup"),    QStringLiteral("cgroup2"),
        QStringLiteral("securityfs"), QStringLiteral("debugfs"),   QStringLiteral("tracefs"),
        QStringLiteral("mqueue"),     QStringLiteral("hugetlbfs"), QStringLiteral("pstore"),
        QStringLiteral("bpf"),        QStringLiteral("autofs"),    QStringLiteral("binfmt_misc"),
        QStringLiteral("configfs"),   QStringLiteral("fusectl"),   QStringLiteral("squashfs"),
    };
    return volume.isValid() && volume.isReady() && !pseudo.contains(QString::fromLatin1(volume.fileSystemType())) &&
           volume.bytesTotal() > 0;
}

std::vector<Drive> availableDrives()
{
    std::vector<Drive> drives;
#ifdef Q_OS_WIN
    for (const QFileInfo& drive : QDir::drives())
        drives.push_back({cleanRoot(drive.absoluteFilePath()), QDir::toNativeSeparators(drive.absoluteFilePath())});
#else
    // The root is added by hand and skipped in the loop, so it is listed once and comes first; the
    // sort below starts after it.
    drives.push_back({QStringLiteral("/"), QStringLiteral("/")});
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = cleanRoot(volume.rootPath());
        if (root == QLatin1String("/") || !isRealVolume(volume))
            continue;
        const QString name = volume.displayName();
        // A volume named DATA at /mnt/d shows as "/mnt/d [DATA]"; a name that is empty or equals
        // the root adds nothing.
        drives.push_back(
            {root, name.isEmpty() || name == root ? root : root + QStringLiteral(" [") + name + QStringLiteral("]")});
    }
    std::sort(drives.begin() + 1, drives.end(), [](const Drive& a, const Drive& b) { return a.root < b.root; });
#endif
    return drives;
}

// Whether path is root or lies below it, ignoring case. The separator is part of the comparison,
// so /mnt/usb does not hold /mnt/usb2. A root such as C:/ also holds plain C:.
bool holds(const QString& root, const QString& path)
{
    if (root.endsWith(QLatin1Char('/')))
        return path.startsWith(root, Qt::CaseInsensitive) || path.compare(root.chopped(1), Qt::CaseInsensitive) == 0;
    return path.compare(root, Qt::CaseInsensitive) == 0 ||
           path.startsWith(root + QLatin1Char('/'), Qt::CaseInsensitive);
}

}  // namespace

DriveList::DriveList(QWidget* parent) : QComboBox(parent)
{
    refresh();
    // activated is sent for a choice by the user, even of the same drive again, and not for
    // setCurrentIndex.
    connect(this, &QComboBox::activated, this,
            [this](int index) { Q_EMIT driveChosen(itemData(index, kRootRole).toString()); });
}

void DriveList::refresh()
{
    // Must be read before clear() drops the items.
    const QString chosen = drive();
    const QSignalBlocker quiet(this);
    clear();
    for (const Drive& found : availableDrives())
        addItem(found.caption, found.root);
    const int again = findData(chosen, kRootRole);
    // If the earlier drive is gone, the combo box keeps the first item, which it selected on being
    // filled.
    if (again >= 0)
        setCurrentIndex(again);
}

QString DriveList::drive() const { return currentData(kRootRole).toString(); }

void DriveList::showDriveOf(const QString& path)
{
    const QString wanted = cleanRoot(path);
    int best = -1;
    qsizetype bestLength = -1;
    for (int index = 0; index < count(); ++index) {
        const QString root = itemData(index, kRootRole).toString();
        // Roots can nest, so the longest match wins: /mnt/data/x lies under both / and /mnt/data,
        // and the second is shown.
        if (holds(root, wanted) && root.size() > bestLength) {
            best = index;
            bestLength = root.size();
        }
    }
    const QSignalBlocker quiet(this);
    // Stays -1 when no root holds the path, which leaves the box without a selection.
    setCurrentIndex(best);
}

void DriveList::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // Focus that moves to another window, or to the drop-down list itself,
    // has not left the control.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        Q_EMIT focusLost();
}

}  // namespace nupera::ui
