#pragma once

// Lets the window system's pending events through during long work that runs
// on the window thread, but no more often than every `interval`: one round of
// events costs far more than a row of the work, and a window drawn a few
// dozen times a second looks and answers the same as one drawn after every row.

#include <QElapsedTimer>

#include <chrono>

namespace nupera::ui {

class EventPump {
public:
    explicit EventPump(std::chrono::milliseconds interval);

    // Whether the interval has passed since the events last went through.
    bool isDue() const;
    // Processes the pending events now, and starts the interval again.
    void letEventsThrough();

private:
    qint64 m_intervalMs;
    QElapsedTimer m_sinceLast;
};

}  // namespace nupera::ui
