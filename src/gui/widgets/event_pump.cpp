#include "gui/widgets/event_pump.h"

#include <QCoreApplication>

namespace nupera::ui {

EventPump::EventPump(std::chrono::milliseconds interval) : m_intervalMs(interval.count()) { m_sinceLast.start(); }

void EventPump::letEventsThrough()
{
    if (m_sinceLast.elapsed() < m_intervalMs)
        return;
    QCoreApplication::processEvents();
    m_sinceLast.restart();
}

}  // namespace nupera::ui
