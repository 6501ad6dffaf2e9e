// The pending events of a long run on the window thread: held back however
// often the run asks until the interval has passed, then let through together.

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

// What a run does after every row.
void afterRow(EventPump& pump)
{
    if (pump.isDue())
        pump.letEventsThrough();
}

}  // namespace

class EventPumpTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eventsWaitForTheIntervalThenGoThroughTogether()
    {
        EventCounter counter;
        EventPump pump(std::chrono::hours(1));
        for (int row = 0; row < 1000; ++row) {
            QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
            afterRow(pump);
        }
        QCOMPARE(counter.delivered, 0);
        pump.letEventsThrough();
        QCOMPARE(counter.delivered, 1000);
        QVERIFY(!pump.isDue());  // the interval starts again

        EventPump everyRow(std::chrono::milliseconds(0));
        QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
        afterRow(everyRow);
        QCOMPARE(counter.delivered, 1001);
    }

    void dueOnceTheIntervalHasPassed()
    {
        EventPump pump(std::chrono::milliseconds(50));
        QThread::msleep(60);
        QVERIFY(pump.isDue());
    }
};

QTEST_GUILESS_MAIN(EventPumpTest)
#include "event_pump_test.moc"
