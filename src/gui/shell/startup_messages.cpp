/*
 * Assembles the start-up texts anew on each call, putting in the program's title or executable
 * name where a message mentions it.
 */
#include "gui/shell/startup_messages.h"

#include "base/program_title.h"

namespace nupera::ui {
namespace {
// The first line end finishes the current line, the second leaves one blank line.
const QString kEmptyLine = QStringLiteral("\r\n\r\n");
}

QString alreadyRunningMessage() { return QStringLiteral("既に起動されています。"); }

QString spreadsheetRunningMessage()
{
    return QStringLiteral("Excelが起動中です！！！") + kEmptyLine + QStringLiteral("Excelを終了させてから < ") +
           executableName() + QStringLiteral(" > を起動させて下さい。");
}

QString spreadsheetWarningMessage()
{
    return QStringLiteral("<") + programTitle() +
           QStringLiteral(">を起動中は、エクセルを起動しての作業は行わないで下さい。") + kEmptyLine +
           QStringLiteral("作成／修正したエクセルファイルを保存しないうちに終了させてしまう可能性があります。");
}

}  // namespace nupera::ui
