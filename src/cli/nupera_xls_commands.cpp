/*
 * Carries out one parsed nupera-xls command on a workbook and writes what it finds as UTF-8 lines.
 * runXlsCommand picks the function by the type held in the variant; sheets and dump only read,
 * while set changes one cell of the open book and saves as its last step, so an exception before
 * that leaves the file as it was. Sheet names and cell texts go through escapedCellText, which
 * keeps one name or one sheet row on one line.
 */
#include "cli/nupera_xls_commands.h"

#include "base/program_version.h"
#include "base/save_target.h"
#include "formats/workbook/workbook_file.h"

#include <QByteArray>

#include <type_traits>
#include <unistd.h>

namespace nupera::cli {

namespace {

// What a terminal would take for a command of its own (ESC starts one, BEL
// rings): the C0 and C1 control characters and DEL.
bool isControlCharacter(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// One line stays one line, and a cell's tabs do not split it into columns.
// On a terminal, control characters are shown as \xHH and do nothing.
QString escapedCellText(const QString& text, bool forTerminal)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        // The backslash is doubled so that the output can be read back: a tab becomes \t, while a
        // cell that holds a backslash and a t becomes \\t.
        case u'\\':
            escaped += QLatin1String("\\\\");
            break;
        case u'\t':
            escaped += QLatin1String("\\t");
            break;
        case u'\n':
            escaped += QLatin1String("\\n");
            break;
        case u'\r':
            escaped += QLatin1String("\\r");
            break;
        default:
            // Sent to a file or a pipe, these characters pass unchanged. On a terminal ESC comes
            // out as \x1b, always with two hex digits.
            if (forTerminal && isControlCharacter(c.unicode()))
                escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                escaped += c;
            break;
        }
    }
    return escaped;
}

void writeLine(std::FILE* out, const QString& line)
{
    // The bytes are written by length, so a NUL inside a text does not cut the line short.
    QByteArray bytes = line.toUtf8();
    bytes.append('\n');
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out);
}

bool isTerminal(std::FILE* out) { return ::isatty(::fileno(out)) == 1; }

void runSheets(const SheetsCommand& command, std::FILE* out)
{
    const auto book = book::openWorkbook(command.file);
    const bool forTerminal = isTerminal(out);
    for (const QString& name : book->worksheetNames())
        writeLine(out, escapedCellText(name, forTerminal));
}

void runDump(const DumpCommand& command, std::FILE* out)
{
    const bool forTerminal = isTerminal(out);
    const auto book = book::openWorkbook(command.file);
    const book::Worksheet& sheet = book->worksheet(command.sheet);
    const book::SheetGrid grid = sheet.readGrid(sheet.maxColumns());  // every column, not the preview's
    // This tab is a real separator and is not escaped. With a row count of 0 the loop below does
    // not run and this line is the whole output.
    writeLine(out, QStringLiteral("%1\t%2").arg(grid.rowCount()).arg(grid.columnCount()));
    for (int row = 1; row <= grid.rowCount(); ++row) {
        QString line;
        for (int column = 1; column <= grid.columnCount(); ++column) {
            // A tab goes before every cell but the first, so empty cells at the end of a row still
            // keep their place.
            if (column > 1)
                line += u'\t';
            line += escapedCellText(grid.text(row, column), forTerminal);
        }
        writeLine(out, line);
    }
}

void runSet(const SetCommand& command)
{
    // The file that will be written, the output if given and else the input itself, is checked
    // before the workbook is opened or changed.
    checkSaveTarget(command.output ? *command.output : command.file);
    const auto book = book::openWorkbook(command.file);
    book::Worksheet& sheet = book->worksheet(command.sheet);
    // Assigning the empty text empties a cell in the spreadsheet application too.
    if (command.text.isEmpty()) {
        sheet.setEmpty(command.row, command.column);
    } else {
        sheet.setText(command.row, command.column, command.text);
    }
    // Tests whether a colour was given, not whether it is non-zero: --color 0 has to set the
    // automatic colour.
    if (command.colorIndex)
        sheet.setFontColorIndex(command.row, command.column, *command.colorIndex);
    if (command.textFormat)
        sheet.setTextFormat(command.row, command.column);
    if (command.output) {
        book->saveAs(*command.output);
    } else {
        book->save();
    }
}

}  // namespace

void runXlsCommand(const XlsCommand& command, std::FILE* out)
{
    // A type added to XlsCommand needs a branch of its own; without one it falls to the last
    // branch, where runSet accepts only a SetCommand.
    std::visit(
        [out](const auto& chosen) {
            using Chosen = std::decay_t<decltype(chosen)>;
            if constexpr (std::is_same_v<Chosen, HelpCommand>) {
                writeLine(out, xlsUsageText());
            } else if constexpr (std::is_same_v<Chosen, VersionCommand>) {
                writeLine(out, versionText(QStringLiteral("nupera-xls")));
            } else if constexpr (std::is_same_v<Chosen, SheetsCommand>) {
                runSheets(chosen, out);
            } else if constexpr (std::is_same_v<Chosen, DumpCommand>) {
                runDump(chosen, out);
            } else {
                runSet(chosen);
            }
        },
        command);
}

}  // namespace nupera::cli
