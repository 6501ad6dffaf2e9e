// Watches the desktop from beside a window test, for what the test itself
// cannot see: a window shown while the program's only thread is busy (the
// reading window during a sheet load) draws only what the program drew
// before it got busy, and a picture taken by the program afterwards would
// show a screen that has moved on.
//   nupera_screen_watch CAPTION OUT.png
// Waits up to a minute for a visible window of that caption, lets the window
// manager settle its frame, saves a picture of the whole screen and prints
// the window's place as "x y width height". Exits 1 if no such window came.

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTextStream>
#include <QThread>

namespace {

// The place, "x y width height", of the first window on the window
// manager's list (the mapped windows it manages) with exactly this caption;
// empty when there is none.
QString placeOfWindow(const QString& caption)
{
    QProcess process;
    process.start(QStringLiteral("wmctrl"), {QStringLiteral("-l"), QStringLiteral("-G")});
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return {};
    // Each line: id, desktop, x, y, width, height, host, caption.
    static const QRegularExpression line(QStringLiteral("^\\S+ +\\S+ +(-?\\d+) +(-?\\d+) +(\\d+) +(\\d+) \\S+ (.*)$"),
                                         QRegularExpression::MultilineOption);
    auto matches = line.globalMatch(QString::fromUtf8(process.readAllStandardOutput()));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.captured(5) == caption)
            return QStringList{match.captured(1), match.captured(2), match.captured(3), match.captured(4)}.join(
                QLatin1Char(' '));
    }
    return {};
}

}  // namespace

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3)
        return 2;
    QString place;
    for (int attempt = 0; attempt < 1200 && place.isEmpty(); ++attempt) {
        place = placeOfWindow(arguments.at(1));
        if (place.isEmpty())
            QThread::msleep(50);
    }
    if (place.isEmpty())
        return 1;
    QThread::msleep(500);
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    if (!screen.save(arguments.at(2)))
        return 1;
    QTextStream(stdout) << place << '\n';
    return 0;
}
