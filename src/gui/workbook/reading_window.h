#pragma once

// Form1, the reading window shown in place of the main window while a sheet
// is read into the preview: the file, the sheet, and a request to wait. It
// has no buttons and no window menu.

#include <QLineEdit>
#include <QWidget>

namespace nupera::ui {

class ReadingWindow : public QWidget {
    Q_OBJECT
public:
    ReadingWindow();

    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
};

}  // namespace nupera::ui
