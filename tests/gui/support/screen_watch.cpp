// Watches the desktop from beside a window test, for what the test itself
// cannot see: a window shown while the program's only thread is busy (the
// reading window during a sheet load) draws only what the program drew
// before it got busy, and a picture taken by the program afterwards would
// show a screen that has moved on.
//   nupera_screen_watch CAPTION OUT.png
// Waits up to half a minute for a visible window of that caption, lets the window
// manager settle its frame, saves a picture of the whole screen and prints
// the window's place as "x y width height", after a first line "watching"
// once it has begun to look. Exits 1 if no such window came.

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTextStream>
#include <QThread>

namespace {

// The place, "x y width height", of the first window on the window
// manager's list (the mapped windows it manages) with exactly this caption;
// empty when there is none.
QString placeOfWindow(const QString& caption, QString& listing)
{
    QProcess process;
    process.start(QStringLiteral("wmctrl"), {QStringLiteral("-l"), QStringLiteral("-G")});
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return {};
    // Each line: id, desktop, x, y, width, height, host, caption.
    static const QRegularExpression line(QStringLiteral("^\\S+ +\\S+ +(-?\\d+) +(-?\\d+) +(\\d+) +(\\d+) +\\S+ (.*)$"),
                                         QRegularExpression::MultilineOption);
    listing = QString::fromUtf8(process.readAllStandardOutput());
    auto matches = line.globalMatch(listing);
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
    QString listing;
    QElapsedTimer waited;
    waited.start();
    QTextStream out(stdout);
    bool announced = false;
    int looks = 0;
    while (place.isEmpty() && waited.elapsed() < 30000) {
        place = placeOfWindow(arguments.at(1), listing);
        ++looks;
        // The test may show the window once it is being watched for.
        if (!announced) {
            out << "watching\n";
            out.flush();
            announced = true;
        }
        if (place.isEmpty())
            QThread::msleep(20);
    }
    if (place.isEmpty()) {
        QTextStream(stderr) << "no window \"" << arguments.at(1) << "\" came in " << looks
                            << " looks; the last windows listed:\n"
                            << listing;
        return 1;
    }
    QThread::msleep(100);
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    if (!screen.save(arguments.at(2)))
        return 1;
    out << place << '\n';
    return 0;
}
