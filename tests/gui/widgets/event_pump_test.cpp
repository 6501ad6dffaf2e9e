// The pending events of a long run on the window thread: let through once the
// interval has passed, and not before, however often the run asks.

#include "gui/widgets/event_pump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QtTest>

using namespace nupera::ui;

namespace {

class EventCounter : public QObject {
public:
    int delivered = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        ++delivered;
        return true;
    }
};

}  // namespace

class EventPumpTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eventsWaitForTheIntervalThenGoThroughTogether()
    {
        EventCounter counter;
        EventPump pump(std::chrono::milliseconds(300));
        for (int row = 0; row < 1000; ++row) {
            QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
            pump.letEventsThrough();
        }
        QCOMPARE(counter.delivered, 0);

        QThread::msleep(320);
        pump.letEventsThrough();
        QCOMPARE(counter.delivered, 1000);

        // The interval starts again from the last round of events.
        QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
        pump.letEventsThrough();
        QCOMPARE(counter.delivered, 1000);
        QThread::msleep(320);
        pump.letEventsThrough();
        QCOMPARE(counter.delivered, 1001);
    }
};

QTEST_GUILESS_MAIN(EventPumpTest)
#include "event_pump_test.moc"
