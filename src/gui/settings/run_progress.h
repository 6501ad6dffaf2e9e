#pragma once

// The processing window's progress text and the window events while the rows
// are converted. Laying out a new text costs as much as converting dozens of
// rows, and only the text on the screen is ever seen: the box takes the
// latest text each time the events go through, and once more at the end.

#include "gui/widgets/event_pump.h"

#include <QLineEdit>
#include <QString>

#include <chrono>

namespace nupera::ui {

// Often enough that the progress and a click on any window show without a
// felt delay.
inline constexpr std::chrono::milliseconds kRunEventInterval{40};

class RunProgress {
public:
    explicit RunProgress(QLineEdit& progressBox, std::chrono::milliseconds eventInterval = kRunEventInterval);
    // The box shows the text last given, also when the run ends in a failure.
    ~RunProgress();
    RunProgress(const RunProgress&) = delete;
    RunProgress& operator=(const RunProgress&) = delete;

    void showProgress(const QString& text);
    // Between two rows: the events go through when they are due.
    void afterRow();
    // The text last given goes into the box now.
    void showLatest();

private:
    QLineEdit& m_progressBox;
    QString m_latest;  // null once it is in the box
    EventPump m_events;
};

}  // namespace nupera::ui
