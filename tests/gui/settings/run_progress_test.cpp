// The progress box during a run: it shows the latest text once the events go
// through, never a text given after it, and the last text whenever the run
// ends, even a run too short for the events to have gone through at all.

#include "gui/settings/run_progress.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

using namespace nupera::ui;

class RunProgressTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theBoxFollowsTheLatestText()
    {
        QLineEdit waiting;
        RunProgress notYetDue(waiting, std::chrono::hours(1));
        notYetDue.showProgress(QStringLiteral("50 行まで終了しています。"));
        notYetDue.afterRow();
        QCOMPARE(waiting.text(), QString());
        notYetDue.showProgress(QStringLiteral("100 行まで終了しています。"));
        notYetDue.showLatest();
        QCOMPARE(waiting.text(), QStringLiteral("100 行まで終了しています。"));
        // Nothing new: the box keeps what it shows.
        waiting.setText(QStringLiteral("other"));
        notYetDue.showLatest();
        QCOMPARE(waiting.text(), QStringLiteral("other"));

        QLineEdit box;
        RunProgress alwaysDue(box, std::chrono::milliseconds(0));
        alwaysDue.showProgress(QStringLiteral("50 行まで終了しています。"));
        alwaysDue.showProgress(QStringLiteral("100 行まで終了しています。"));
        QCOMPARE(box.text(), QStringLiteral("100 行まで終了しています。"));
    }

    void aRunThatEndsShowsItsLastText()
    {
        QLineEdit box;
        {
            RunProgress progress(box, std::chrono::hours(1));
            progress.showProgress(QStringLiteral("50 行まで終了しています。"));
            progress.afterRow();
        }  // as when a row fails and the run unwinds
        QCOMPARE(box.text(), QStringLiteral("50 行まで終了しています。"));

        QLineEdit untouched;
        {
            RunProgress progress(untouched);
        }
        QCOMPARE(untouched.text(), QString());  // no progress, no text
    }
};

QTEST_MAIN(RunProgressTest)
#include "run_progress_test.moc"
