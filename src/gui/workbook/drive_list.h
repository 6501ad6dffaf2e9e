#pragma once

// DrvList: the drives the directory list can move to. On Windows the drive
// letters; elsewhere the file-system root and the mounted volumes that hold
// real, ready file systems. Each entry carries its root path.

#include <QComboBox>
#include <QString>

namespace nupera::ui {

class DriveList : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(QWidget* parent = nullptr);

    // Reads the drives afresh; the chosen one stays chosen when still there.
    void refresh();

    // The root path of the chosen drive.
    QString drive() const;
    // Chooses the drive that holds this path, without announcing a change.
    void showDriveOf(const QString& path);

    static constexpr int kRootRole = Qt::UserRole;

Q_SIGNALS:
    void driveChosen(const QString& rootPath);
    void focusLost();

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace nupera::ui
