#pragma once

// FileList: the "*.xls", "*.xlsx" and "*.xlsm" files of one directory, whatever the letter case of
// the extension, several of which may be selected at once. Click is
// announced after every mouse click on an entry and after every key that changes the
// selection, once the selection has settled.

#include <QListWidget>
#include <QString>
#include <QStringList>

namespace nupera::ui {

class XlsFileList : public QListWidget {
    Q_OBJECT
public:
    explicit XlsFileList(QWidget* parent = nullptr);

    // The directory listed, with the platform's separators.
    QString path() const;
    void setPath(const QString& path);
    // Reads the directory again; the selection is dropped.
    void refresh();

    // The names of the selected files, in list order.
    QStringList selectedNames() const;

Q_SIGNALS:
    void Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_path;  // clean, with '/' separators
    bool m_pressOnEntry = false;
};

}  // namespace nupera::ui
