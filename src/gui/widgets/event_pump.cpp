/*
 * Only reports when a round of events is due; the caller decides whether to run it.
 */
#include "gui/widgets/event_pump.h"

#include <QCoreApplication>

namespace nupera::ui {

EventPump::EventPump(std::chrono::milliseconds interval) : m_intervalMs(interval.count()) { m_sinceLast.start(); }

bool EventPump::isDue() const { return m_sinceLast.elapsed() >= m_intervalMs; }

void EventPump::letEventsThrough()
{
    QCoreApplication::processEvents();
    // Restarted after the events, so the time they took does not count towards the next interval.
    m_sinceLast.restart();
}

}  // namespace nupera::ui
