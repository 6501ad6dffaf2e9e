/*
 * Holds back the latest progress text until events are due, then fills the box before letting them
 * through, so that the new text can be painted.
 */
#include "gui/settings/run_progress.h"

namespace nupera::ui {

RunProgress::RunProgress(QLineEdit& progressBox, std::chrono::milliseconds eventInterval)
    : m_progressBox(progressBox),
      m_events(eventInterval)
{
}

RunProgress::~RunProgress() { showLatest(); }

void RunProgress::showProgress(const QString& text)
{
    m_latest = text;
    afterRow();
}

void RunProgress::afterRow()
{
    if (!m_events.isDue())
        return;
    showLatest();
    m_events.letEventsThrough();
}

void RunProgress::showLatest()
{
    // A text that is empty but not null is still shown.
    if (m_latest.isNull())
        return;
    m_progressBox.setText(m_latest);
    m_latest = QString();
}

}  // namespace nupera::ui
