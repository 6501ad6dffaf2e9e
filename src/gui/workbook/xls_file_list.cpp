#include "gui/workbook/xls_file_list.h"

#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>

namespace nupera::ui {

XlsFileList::XlsFileList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

QString XlsFileList::path() const { return QDir::toNativeSeparators(m_path); }

void XlsFileList::setPath(const QString& path)
{
    m_path = QDir::cleanPath(QDir(QDir::fromNativeSeparators(path)).absolutePath());
    refresh();
}

void XlsFileList::refresh()
{
    clear();
    if (m_path.isEmpty())
        return;
    // Name filters match regardless of letter case unless told otherwise, so
    // "BOOK.XLS" is listed beside "book.xls" and "Book.Xlsx".
    const QStringList names =
        QDir(m_path).entryList({QStringLiteral("*.xls"), QStringLiteral("*.xlsx"), QStringLiteral("*.xlsm")},
                               QDir::Files, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    addItems(names);
}

QStringList XlsFileList::selectedNames() const
{
    QStringList names;
    for (int row = 0; row < count(); ++row) {
        if (item(row)->isSelected())
            names << item(row)->text();
    }
    return names;
}

void XlsFileList::mousePressEvent(QMouseEvent* event)
{
    // A click below the last entry leaves the selection alone and is no
    // click on the list at all.
    m_pressOnEntry = itemAt(event->position().toPoint()) != nullptr;
    if (m_pressOnEntry)
        QListWidget::mousePressEvent(event);
}

void XlsFileList::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressOnEntry)
        return;
    QListWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT Click();
}

void XlsFileList::keyPressEvent(QKeyEvent* event)
{
    const QStringList before = selectedNames();
    QListWidget::keyPressEvent(event);
    if (selectedNames() != before)
        Q_EMIT Click();
}

}  // namespace nupera::ui
