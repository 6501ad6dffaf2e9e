// The engine is chosen by the file's content, whatever its name says.

#include "base/error.h"
#include "formats/workbook/workbook_file.h"
#include "formats/xls/compound_file.h"
#include "package_builder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nupera::book {
namespace {

// Returns the bytes of a compound file with one stream per name under its root. The content is
// filler, so only the names can tell such files apart.
QByteArray compoundFileWith(const QStringList& streams)
{
    xls::CompoundFile file;
    file.root.name = QStringLiteral("Root Entry");
    file.root.isStorage = true;
    for (const QString& name : streams) {
        xls::CompoundEntry entry;
        entry.name = name;
        // Above the format's 4096-byte limit for mini streams, so the data belongs in ordinary
        // sectors.
        entry.data = QByteArray(5000, 'x');
        file.root.children.push_back(entry);
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("file"));
    // writeTo takes a raw descriptor, hence the POSIX open. The file is closed before it is read
    // back, and the folder is deleted with it on return.
    const int fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT, 0600);
    file.writeTo(fd);
    ::close(fd);
    QFile read(path);
    read.open(QIODevice::ReadOnly);
    return read.readAll();
}

// Gives 0 when the workbook opens, so 0 must not be the number of an Error. An exception of
// another type passes through and fails the test.
int errorOf(const QString& path)
{
    try {
        openWorkbook(path);
    } catch (const Error& error) {
        return error.number();
    }
    return 0;
}

TEST(OpenWorkbook, TheContentChoosesTheEngineAndEachRefusalHasItsNumber)
{
    xlsx::test::WorkbookParts xlsx;
    xlsx.sheetData = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>北見市</t></is></c></row>)";
    // The last field is the expected error number, 0 for success. An encrypted .xlsx is a compound
    // file, not a zip archive, so its stream names have to set it apart (1006) from one that
    // merely lacks a workbook (1004).
    const std::vector<std::tuple<const char*, QString, QByteArray, int>> cases = {
        {"an .xlsx named .xls", "book.xls", xlsx.zip(), 0},
        {"an .xlsx named .XLSM", "book.XLSM", xlsx.zip(), 0},
        {"an encrypted .xlsx", "secret.xlsx",
         compoundFileWith({QStringLiteral("EncryptionInfo"), QStringLiteral("EncryptedPackage")}), 1006},
        {"a compound file without a workbook", "other.xls", compoundFileWith({QStringLiteral("Other")}), 1004},
        {"a bare BIFF5 worksheet", "old.xls", QByteArray("\x09\x08\x08\x00\x00\x05\x10\x00", 8) + QByteArray(8, '\0'),
         1005},
        {"a text file", "notes.xlsx", "住所録\n", 1003},
        {"an empty file", "empty.xls", QByteArray(), 1003},
    };
    QTemporaryDir folder;
    for (const auto& [why, name, bytes, number] : cases) {
        const QString path = folder.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing flushes the buffered bytes; without it errorOf could see a shorter file.
        file.close();
        EXPECT_EQ(errorOf(path), number) << why;
    }
    EXPECT_EQ(errorOf(folder.filePath(QStringLiteral("missing.xlsx"))), 1001);
    // Reuses the first file of the table, still in the folder, to look inside it: despite the .xls
    // name it has the .xlsx format and row limit.
    const auto book = openWorkbook(folder.filePath(QStringLiteral("book.xls")));
    EXPECT_EQ(book->format(), Format::Xlsx);
    EXPECT_EQ(book->worksheet(QStringLiteral("Sheet1")).displayText(1, 1), QStringLiteral("北見市"));
    EXPECT_EQ(book->worksheet(QStringLiteral("Sheet1")).maxRows(), 1048576);
}

// A FIFO named like a workbook would hold an open without O_NONBLOCK until
// someone writes to it: every kind of non-file is refused at once.
TEST(OpenWorkbook, WhatIsNoRegularFileIsRefusedWithoutWaiting)
{
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("pipe.xls"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A link has to be judged by its target, as its own name and type reveal nothing.
    const QString linkToFifo = folder.filePath(QStringLiteral("link.xlsx"));
    ASSERT_TRUE(QFile::link(fifo, linkToFifo));
    const QString subfolder = folder.filePath(QStringLiteral("folder.xls"));
    ASSERT_TRUE(QDir().mkdir(subfolder));
    ::alarm(30);  // a wait ends the test program rather than hanging it
    // /dev/null can be opened and reads as empty, so a look at the content alone would give 1003,
    // as for an empty file. 1002 shows that the file type decides first.
    for (const QString& path : {fifo, linkToFifo, subfolder, QStringLiteral("/dev/null")})
        EXPECT_EQ(errorOf(path), 1002) << path.toStdString();
    ::alarm(0);
}

TEST(OpenWorkbook, AnXlsxSavedInPlaceKeepsItsEditsThroughTheInterface)
{
    xlsx::test::WorkbookParts xlsx;
    xlsx.sheetData = R"(<row r="1"><c r="A1"><v>1</v></c></row>)";
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("book.xlsx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xlsx.zip());
    file.close();
    {
        // The inner block destroys this book before the file is opened again, so the text found
        // below comes from the disk.
        const auto book = openWorkbook(path);
        // Row 70000 lies beyond the 65536 rows of an .xls sheet, so it also shows that the common
        // interface keeps no such limit.
        book->worksheet(QStringLiteral("Sheet1")).setText(70000, 2, QStringLiteral("七万行目"));
        book->save();
    }
    const auto book = openWorkbook(path);
    EXPECT_EQ(book->worksheet(QStringLiteral("Sheet1")).displayText(70000, 2), QStringLiteral("七万行目"));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".tmp")));
    // Catches a leftover under a name other than .tmp.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);
}

TEST(OpenWorkbook, AnXlsxSaveRefusesWhatTheSharedSaveRefuses)
{
    xlsx::test::WorkbookParts xlsx;
    xlsx.sheetData = R"(<row r="1"><c r="A1"><v>1</v></c></row>)";
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("book.xlsx"));
    // The QFile closes at the end of the lambda, so the bytes are on file before the open. A
    // failed ASSERT leaves only the lambda, not the test.
    auto write = [&](const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(xlsx.zip());
    const auto book = openWorkbook(path);
    book->worksheet(QStringLiteral("Sheet1")).setText(1, 1, QStringLiteral("書き換え"));
    QFile replaced(path + QStringLiteral(".new"));
    ASSERT_TRUE(replaced.open(QIODevice::WriteOnly));
    replaced.write("another program's file");
    replaced.close();
    // Puts a different file under the same path while the book is open. QFile::rename would not
    // do, as it refuses to replace an existing file.
    ASSERT_EQ(::rename(replaced.fileName().toLocal8Bit().constData(), path.toLocal8Bit().constData()), 0);
    try {
        book->save();
        FAIL() << "the save went ahead over another program's file";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), ErrorCode::WorkbookChangedSinceRead);
    }
    // Throwing is not enough: the refused save must also leave the other program's bytes as they
    // were.
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("another program's file"));
}

}  // namespace
}  // namespace nupera::book
