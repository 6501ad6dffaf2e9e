/*
 * Fills a list with the open directory, its parent and its subdirectories, and keeps the full path
 * in a data role of the entry. Double click, Enter and leaving the control go through openEntry to
 * setPath, which checks the directory, rebuilds the list and announces a change.
 */
#include "gui/workbook/directory_list.h"

#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QStyle>

namespace nupera::ui {
namespace {

constexpr int kPathRole = Qt::UserRole;

// The entry has no owner until addItem hands it to the list.
QListWidgetItem* makeEntry(const QString& caption, const QString& path, const QIcon& icon)
{
    auto* entry = new QListWidgetItem(icon, caption);
    entry->setData(kPathRole, path);
    return entry;
}

}  // namespace

DirectoryList::DirectoryList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* entry) { openEntry(entry); });
}

QString DirectoryList::path() const { return QDir::toNativeSeparators(m_path); }

QString DirectoryList::entryPath(const QListWidgetItem& entry) { return entry.data(kPathRole).toString(); }

bool DirectoryList::setPath(const QString& directory)
{
    const QFileInfo wanted(QDir::fromNativeSeparators(directory));
    // On Unix, execute permission on a directory is what allows entering it; the checks come
    // before any change of state.
    if (!wanted.isDir() || !wanted.isReadable() || !wanted.isExecutable())
        return false;
    const QString clean = QDir::cleanPath(wanted.absoluteFilePath());
    QDir probe(clean);
    if (!probe.isReadable())
        return false;
    const bool changed = clean != m_path;
    m_path = clean;
    // Rebuilt even for the same directory, which picks up new subdirectories. The signal comes
    // last, so its receivers see the new path and list.
    listEntries();
    if (changed)
        Q_EMIT pathChanged(path());
    return true;
}

void DirectoryList::listEntries()
{
    clear();
    const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    QDir directory(m_path);
    QListWidgetItem* current = makeEntry(QDir::toNativeSeparators(m_path), m_path, open);
    addItem(current);
    // A root has no parent to offer.
    if (!directory.isRoot()) {
        QDir parent(directory);
        parent.cdUp();
        addItem(makeEntry(QStringLiteral(".."), QDir::cleanPath(parent.absolutePath()), folder));
    }
    const QStringList names =
        directory.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QString& name : names)
        addItem(makeEntry(name, QDir::cleanPath(directory.absoluteFilePath(name)), folder));
    // With the open directory highlighted, leaving the control merely relists it.
    setCurrentItem(current);
}

void DirectoryList::openEntry(const QListWidgetItem* entry)
{
    // entryPath returns its own string, which stays valid while setPath clears the list and
    // deletes the entry.
    if (entry)
        setPath(entryPath(*entry));
}

void DirectoryList::focusOutEvent(QFocusEvent* event)
{
    QListWidget::focusOutEvent(event);
    // Only a move to another control counts; a message window or another
    // program taking the focus leaves the highlighted entry where it is.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    // Leaving the control opens the highlighted entry, as a double click would.
    openEntry(currentItem());
}

void DirectoryList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        openEntry(currentItem());
        // Enter is not passed on, so the base class does not act on it too.
        return;
    }
    QListWidget::keyPressEvent(event);
}

}  // namespace nupera::ui
