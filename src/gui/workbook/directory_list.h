#pragma once

// DirList: the open directory, "..", and the directory's subdirectories. A
// double click (or Enter) opens the entry; the open directory stays the
// highlighted entry until the user highlights another one.

#include <QListWidget>
#include <QString>

namespace nupera::ui {

class DirectoryList : public QListWidget {
    Q_OBJECT
public:
    explicit DirectoryList(QWidget* parent = nullptr);

    // The open directory, with the platform's separators.
    QString path() const;
    // Opens the directory; false, and nothing changes, when it cannot be read.
    bool setPath(const QString& path);

    // The directory an entry stands for.
    static QString entryPath(const QListWidgetItem& entry);

Q_SIGNALS:
    void pathChanged(const QString& path);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openEntry(const QListWidgetItem* entry);
    void listEntries();

    QString m_path;  // clean, with '/' separators
};

}  // namespace nupera::ui
