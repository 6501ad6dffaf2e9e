#pragma once

// Form1, the reading window shown while a sheet is read into the preview.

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
