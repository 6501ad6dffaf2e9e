/*
 * Redraws one terminal line in place, starting each draw with a carriage return and leaving out
 * updates that come within 100 ms of the last one drawn. m_drawn means that the line still lacks
 * its newline, which either finish or the destructor supplies.
 */
#include "cli/nupera_convert_progress.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace nupera::convert {
namespace {

constexpr int kBarWidth = 40;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

ProgressBar::ProgressBar() : m_enabled(isatty(STDERR_FILENO) == 1) {}

ProgressBar::~ProgressBar()
{
    // Leave the terminal on a fresh line if the run stopped half-way.
    if (m_drawn)
        std::fputs("\n", stderr);
}

void ProgressBar::update(int rowsDone, int rowCount)
{
    if (!m_enabled)
        return;
    m_lastRowCount = rowCount;
    const auto now = std::chrono::steady_clock::now();
    if (m_drawn && now - m_lastDraw < kRedrawInterval)
        return;
    m_lastDraw = now;
    draw(rowsDone, rowCount);
}

void ProgressBar::finish()
{
    if (!m_enabled || m_lastRowCount == 0)
        return;
    // The interval may have swallowed the last update, so the full bar is drawn here regardless of
    // it.
    draw(m_lastRowCount, m_lastRowCount);
    std::fputs("\n", stderr);
    m_drawn = false;
}

void ProgressBar::draw(int rowsDone, int rowCount)
{
    // Widened so that the product cannot overflow an int. 50 of 200 rows fill 50 * 40 / 200 = 10
    // places; rowsDone must not exceed rowCount, or the count of dashes turns negative.
    const int filled = rowCount > 0 ? int(static_cast<long long>(rowsDone) * kBarWidth / rowCount) : kBarWidth;
    const std::string bar = std::string(filled, '#') + std::string(kBarWidth - filled, '-');
    std::fprintf(stderr, "\r変換中 [%s] %d / %d 行", bar.c_str(), rowsDone, rowCount);
    std::fflush(stderr);
    m_drawn = true;
}

}  // namespace nupera::convert
