#pragma once

// 処理中画面: the small window that stands in for the main window during a
// run and shows how far it has got. It has no buttons and keeps its last
// progress text from one run to the next.

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace nupera::ui {

class ProcessingWindow : public QWidget {
    Q_OBJECT
public:
    ProcessingWindow();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    // The progress text; empty when the window is created.
    QLineEdit* Text1 = nullptr;
};

}  // namespace nupera::ui
