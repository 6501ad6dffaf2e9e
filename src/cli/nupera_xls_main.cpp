// nupera-xls: lists, shows and edits cells of a workbook through the program's
// own workbook engine, for support work and for tests.

#include "base/error.h"
#include "base/memory_exhausted.h"
#include "cli/nupera_xls_arguments.h"
#include "cli/nupera_xls_commands.h"
#include "cli/usage_error.h"
#include "engine/error_report.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <new>

namespace {

enum ExitStatus { kSuccess = 0, kFailure = 1, kWrongUsage = 2, kInternalFailure = 3 };

void writeError(QString text)
{
    // Messages are built with CR LF; a terminal wants LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QByteArray bytes = (text + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
}

QStringList argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromUtf8(argv[i]));
    return arguments;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace nupera::cli;
    XlsCommand command;
    try {
        command = parseXlsArguments(argumentsOf(argc, argv));
    } catch (const UsageError& error) {
        writeError(usageErrorText(error, xlsUsageText()));
        return kWrongUsage;
    }
    try {
        runXlsCommand(command, stdout);
        return std::fflush(stdout) == 0 ? kSuccess : kFailure;
    } catch (const nupera::Error& error) {
        // The layout of nupera-convert: the number, an empty line, the description.
        writeError(nupera::errorReport(error));
        return kFailure;
    } catch (const std::bad_alloc&) {
        writeError(nupera::errorReport(nupera::memoryExhausted()));
        return kFailure;
    } catch (const std::exception& error) {
        // Not one of the engine's own failures: a fault in the program itself.
        writeError(QStringLiteral("予期しないエラーです。%1").arg(QString::fromLocal8Bit(error.what())));
        return kInternalFailure;
    }
}
