/*
 * Finds a running spreadsheet application by comparing process names with a short list of known
 * programs. Elsewhere than on Windows, the probe walks the numbered folders of /proc, reads the
 * two name files of each process the current user owns, and lets the name matcher decide. On
 * Windows it walks a system snapshot of the processes and looks for Excel alone. Both walks stop
 * at the first match, and a table that cannot be read counts as nothing running.
 */
#include "system/spreadsheet_probe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_WIN
#include <tlhelp32.h>
#include <windows.h>

#include <memory>
#else
#include <unistd.h>
#endif

namespace nupera {
namespace {

// The file name of a program path, with either kind of separator (Wine
// shows Windows paths).
QString programName(const QByteArray& commandLine)
{
    // Only the first argument, up to its NUL byte, names the program; an empty command line gives
    // an empty name.
    const QString program = QString::fromLocal8Bit(commandLine.left(commandLine.indexOf('\0')));
    // The later separator of either kind wins. With none, the result is -1 and mid(0) keeps the
    // whole name.
    const qsizetype separator = std::max(program.lastIndexOf(QLatin1Char('/')), program.lastIndexOf(QLatin1Char('\\')));
    return program.mid(separator + 1);
}

bool isGnumeric(const QString& name)
{
    // The program is often a link to a versioned file (gnumeric-1.12.55).
    return name == QLatin1String("gnumeric") || name.startsWith(QLatin1String("gnumeric-"));
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A process may end between the listing and this read; the empty result then matches no
    // application.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

}  // namespace

std::optional<QString> spreadsheetApplicationOf(const QByteArray& shortName, const QByteArray& commandLine)
{
    // The kernel ends comm with a newline, which would defeat the exact comparisons below.
    const QString name = QString::fromLocal8Bit(shortName).trimmed();
    const QString program = programName(commandLine);
    // Linux cuts comm to 15 characters and a process can rename itself, so the command line gets a
    // say as well.
    const auto either = [&](auto test) { return test(name) || test(program); };

    // LibreOffice runs every one of its applications in soffice.bin.
    if (either([](const QString& n) { return n == QLatin1String("soffice.bin"); }))
        return QStringLiteral("LibreOffice");
    if (either(isGnumeric))
        return QStringLiteral("Gnumeric");
    // WPS Office's spreadsheet program.
    if (either([](const QString& n) { return n == QLatin1String("et"); }))
        return QStringLiteral("WPS Spreadsheets");
    if (either([](const QString& n) { return n.compare(QLatin1String("excel.exe"), Qt::CaseInsensitive) == 0; }))
        return QStringLiteral("Excel");
    return std::nullopt;
}

std::optional<QString> spreadsheetApplicationInProcessTable(const QString& processTable)
{
#ifdef Q_OS_WIN
    Q_UNUSED(processTable);
    return std::nullopt;
#else
    const QDir table(processTable);
    const uint user = ::getuid();
    for (const QFileInfo& process : table.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        // Folders such as /proc/sys are not processes; only a wholly numeric name is a process id.
        process.fileName().toLongLong(&isNumber);
        // Another user's spreadsheet cannot hold this user's workbook open.
        if (!isNumber || process.ownerId() != user)
            continue;
        const QString folder = process.filePath();
        if (auto application = spreadsheetApplicationOf(readAll(folder + QStringLiteral("/comm")),
                                                        readAll(folder + QStringLiteral("/cmdline"))))
            return application;
    }
    return std::nullopt;
#endif
}

#ifdef Q_OS_WIN
namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};

}  // namespace

std::optional<QString> SystemSpreadsheetProbe::runningSpreadsheetApplication() const
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return std::nullopt;
    // Taken over only after the check above, because INVALID_HANDLE_VALUE is not null and would be
    // passed to CloseHandle.
    const std::unique_ptr<void, HandleCloser> owner(snapshot);
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (QString::fromWCharArray(entry.szExeFile).compare(QLatin1String("EXCEL.EXE"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Excel");
    }
    return std::nullopt;
}
#else
std::optional<QString> SystemSpreadsheetProbe::runningSpreadsheetApplication() const
{
    return spreadsheetApplicationInProcessTable(QStringLiteral("/proc"));
}
#endif

}  // namespace nupera
