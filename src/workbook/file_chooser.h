#pragma once

// Form2, the file chooser: a drive list, a directory list, a file list of
// "*.xls" files, the chosen path and the two buttons.

#include <QWidget>

namespace nupera::ui {

class FileChooser : public QWidget {
    Q_OBJECT
public:
    FileChooser();
};

}  // namespace nupera::ui
