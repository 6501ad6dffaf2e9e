#pragma once

// run_workbook.py from the window tests of the run: it writes their
// workbooks and dumps what xlrd reads back of a saved one.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace nupera::test {

inline QByteArray runWorkbookScript(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(NUPERA_PYTHON),
                  QStringList{QStringLiteral(NUPERA_SETTINGS_TEST_DIR "/run_workbook.py")} + arguments);
    // Writing a 65,536-row workbook in Python takes seconds alone but minutes
    // on a machine busy with builds; the limit only guards against a hang.
    if (!process.waitForFinished(300000) || process.exitCode() != 0)
        qFatal("run_workbook.py failed: %s", process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

// Font colours as xlrd reports them: palette entries, colour index + 7; 0x7FFF automatic.
constexpr int palette(int colorIndex) { return colorIndex + 7; }
constexpr int kAutomaticColor = 0x7FFF;

}  // namespace nupera::test
