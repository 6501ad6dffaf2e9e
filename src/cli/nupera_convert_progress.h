#pragma once

// A progress bar on stderr while rows are converted, only on a terminal.

#include <chrono>

namespace nupera::convert {

class ProgressBar {
public:
    // Draws nothing unless stderr is a terminal.
    ProgressBar();
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(int rowsDone, int rowCount);
    // Completes the bar and moves to a new line.
    void finish();

private:
    void draw(int rowsDone, int rowCount);

    bool m_enabled;
    bool m_drawn = false;
    int m_lastRowCount = 0;
    std::chrono::steady_clock::time_point m_lastDraw;
};

}  // namespace nupera::convert
