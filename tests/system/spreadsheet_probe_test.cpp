// Which processes count as a spreadsheet application beside us.

#include "system/spreadsheet_probe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace nupera {
namespace {

// Lays out words as /proc/<pid>/cmdline does, with a NUL after each word, the last included:
// "vim", "soffice.bin" becomes 16 bytes. No words give an empty array.
QByteArray arguments(std::initializer_list<const char*> words)
{
    QByteArray line;
    // The NUL is added as a char, so it counts as data; the string literal "\0" would add nothing.
    for (const char* word : words)
        line += QByteArray(word) + '\0';
    return line;
}

struct ProcessCase {
    const char* name;
    // What /proc/<pid>/comm holds: the name with its newline, cut by the kernel to 15 characters.
    // Hence gnumeric-1.12.5 beside a command line ending in 1.12.55.
    QByteArray shortName;
    QByteArray commandLine;
    // The name expected back; nullopt when the process is no spreadsheet program.
    std::optional<QString> application;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ProcessCase. Failures then show the case name instead of raw bytes.
void PrintTo(const ProcessCase& c, std::ostream* out) { *out << c.name; }

class SpreadsheetApplicationOf : public ::testing::TestWithParam<ProcessCase> {};

TEST_P(SpreadsheetApplicationOf, NamesOnlySpreadsheetPrograms)
{
    const ProcessCase& c = GetParam();
    EXPECT_EQ(spreadsheetApplicationOf(c.shortName, c.commandLine), c.application);
}

// The cases pull against each other: gnumeric-1.12.5 must match although it is longer than the
// plain name, while etcd must not match for starting with et. A spreadsheet name in a later
// argument does not count. The lambda turns each name into a test name, so names must be unique
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Processes, SpreadsheetApplicationOf,
    ::testing::Values(
        // LibreOffice shows a text document as readily as a sheet, in the same process.
        ProcessCase{"libreoffice_writer", "soffice.bin\n",
                    arguments({"/usr/lib/libreoffice/program/soffice.bin", "--writer"}), QStringLiteral("LibreOffice")},
        ProcessCase{"libreoffice_headless", "soffice.bin\n",
                    arguments({"/opt/libreoffice7.6/program/soffice.bin", "--headless"}),
                    QStringLiteral("LibreOffice")},
        ProcessCase{"gnumeric", "gnumeric\n", arguments({"gnumeric", "book.xls"}), QStringLiteral("Gnumeric")},
        ProcessCase{"gnumeric_versioned", "gnumeric-1.12.5\n", arguments({"/usr/bin/gnumeric-1.12.55"}),
                    QStringLiteral("Gnumeric")},
        ProcessCase{"wps_spreadsheet", "et\n", arguments({"/opt/kingsoft/wps-office/office6/et"}),
                    QStringLiteral("WPS Spreadsheets")},
        // Wine shows the Windows path; the letter case varies.
        ProcessCase{"excel_under_wine", "EXCEL.EXE\n",
                    arguments({"C:\\Program Files\\Microsoft Office\\root\\Office16\\EXCEL.EXE", "/e"}),
                    QStringLiteral("Excel")},
        ProcessCase{"excel_lower_case", "excel.exe\n", arguments({"c:\\office\\excel.exe"}), QStringLiteral("Excel")},
        // A long name is cut short in comm; the command line still tells.
        ProcessCase{"excel_by_command_line", "wine-preloader\n", arguments({"C:\\Office\\Excel.exe"}),
                    QStringLiteral("Excel")},
        // Programs that merely mention a spreadsheet are none.
        ProcessCase{"editor_on_a_workbook", "vim\n", arguments({"vim", "soffice.bin"}), std::nullopt},
        ProcessCase{"libreoffice_launcher_script", "bash\n", arguments({"/bin/sh", "/usr/bin/libreoffice"}),
                    std::nullopt},
        ProcessCase{"excel_viewer", "xlview.exe\n", arguments({"C:\\xlview.exe", "EXCEL.EXE"}), std::nullopt},
        ProcessCase{"similar_name", "etcd\n", arguments({"/usr/bin/etcd"}), std::nullopt},
        ProcessCase{"kernel_thread", "kworker/0:1\n", QByteArray(), std::nullopt}),
    [](const ::testing::TestParamInfo<ProcessCase>& info) { return std::string(info.param.name); });

// Adds one process folder to a made-up /proc. The pid is text so that tests can also add folders
// that are not numbers. It returns void because ASSERT_* needs that; a failed one leaves only this
// helper, and the calling test goes on. Both files are flushed and closed on return, before the
// caller reads the table.
void addProcess(const QDir& table, const QString& pid, const QByteArray& shortName, const QByteArray& commandLine)
{
    ASSERT_TRUE(table.mkpath(pid));
    QFile comm(table.filePath(pid + QStringLiteral("/comm")));
    ASSERT_TRUE(comm.open(QIODevice::WriteOnly));
    comm.write(shortName);
    QFile cmdline(table.filePath(pid + QStringLiteral("/cmdline")));
    ASSERT_TRUE(cmdline.open(QIODevice::WriteOnly));
    cmdline.write(commandLine);
}

TEST(SpreadsheetProcessTable, FindsTheSpreadsheetAmongOtherProcesses)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir table(folder.path());
    addProcess(table, QStringLiteral("1"), "systemd\n", arguments({"/sbin/init"}));
    addProcess(table, QStringLiteral("812"), "bash\n", arguments({"bash"}));
    // Checked before the match is added, so the later result can only come from process 4711.
    EXPECT_EQ(spreadsheetApplicationInProcessTable(folder.path()), std::nullopt);

    addProcess(table, QStringLiteral("4711"), "soffice.bin\n", arguments({"/usr/lib/libreoffice/program/soffice.bin"}));
    EXPECT_EQ(spreadsheetApplicationInProcessTable(folder.path()), QStringLiteral("LibreOffice"));
}

TEST(SpreadsheetProcessTable, IgnoresFoldersThatAreNoProcesses)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir table(folder.path());
    // /proc/self and /proc/net are not processes of their own.
    addProcess(table, QStringLiteral("self"), "soffice.bin\n", arguments({"soffice.bin"}));
    // Both folders hold names that would match in a numbered folder, so the nullopt below shows
    // they were passed over for their folder names.
    addProcess(table, QStringLiteral("net"), "gnumeric\n", arguments({"gnumeric"}));
    // A process that ends while the table is read leaves nothing to read.
    ASSERT_TRUE(table.mkpath(QStringLiteral("999")));
    // Folder 999 looks like a process but has neither comm nor cmdline; it must count as no match.
    EXPECT_EQ(spreadsheetApplicationInProcessTable(folder.path()), std::nullopt);
    // This folder was never created: a process table that does not exist gives nullopt as well.
    EXPECT_EQ(spreadsheetApplicationInProcessTable(folder.filePath(QStringLiteral("missing"))), std::nullopt);
}

}  // namespace
}  // namespace nupera
