/*
 * Checks that files and calls that cannot be served are refused with the right ErrorCode and leave
 * nothing changed. Most tests wrap the call in a lambda for errorNumberOf and compare the number
 * it returns with the enum value cast to int. Unusable files come from the fixtures or are made in
 * a temporary folder. The later tests open a good workbook, make bad calls on it and then look at
 * isModified to see that no edit slipped in.
 */
#include "test_support.h"

#include <QDir>
#include <QFile>

namespace nupera::xls {
namespace {

using test::errorNumberOf;
using test::fixture;

TEST(WorkbookErrors, EveryKindOfUnusableFileHasItsNumber)
{
    // The content decides, not the name: each of these files ends in .xls.
    const struct {
        const char* file;
        ErrorCode code;
    } cases[] = {
        {"text.xls", ErrorCode::NotCompoundFile},
        {"empty.xls", ErrorCode::NotCompoundFile},
        {"renamed_xlsx.xls", ErrorCode::NotCompoundFile},
        {"no_workbook_stream.xls", ErrorCode::NoWorkbookStream},
        {"book_stream.xls", ErrorCode::WorkbookFormatTooOld},
        {"biff5_version.xls", ErrorCode::WorkbookFormatTooOld},
        {"biff4_bare.xls", ErrorCode::WorkbookFormatTooOld},
        {"password.xls", ErrorCode::WorkbookPasswordProtected},
        {"record_overrun.xls", ErrorCode::WorkbookDamaged},
        {"sheet_offset.xls", ErrorCode::WorkbookDamaged},
        {"sheets_overlap.xls", ErrorCode::WorkbookDamaged},
        {"sector_loop.xls", ErrorCode::WorkbookDamaged},
    };
    // Both ways in have to agree, since open reads from the path and openFromBytes from memory.
    for (const auto& c : cases) {
        const QString path = fixture(QString::fromLatin1(c.file));
        EXPECT_EQ(errorNumberOf([&] { Workbook::open(path); }), static_cast<int>(c.code)) << c.file;
        const QByteArray bytes = test::fileBytes(path);
        EXPECT_EQ(errorNumberOf([&] { Workbook::openFromBytes(bytes); }), static_cast<int>(c.code)) << c.file;
    }
}

// A file cut short (a copy broken off, a disk that filled up) is read from
// its path sector by sector: it has to be refused just as its bytes are.
TEST(WorkbookErrors, AFileCutShortIsRefusedFromItsPathAsFromItsBytes)
{
    const QByteArray whole = test::fileBytes(fixture(QStringLiteral("read.xls")));
    QTemporaryDir folder;
    // 511 and 512 lie on either side of a complete compound-file header, which takes 512 bytes.
    // The last two lengths lose 512 bytes and a single byte from the end, so even the smallest
    // loss is covered.
    for (const qsizetype length :
         {qsizetype{511}, qsizetype{512}, qsizetype{4096}, whole.size() / 2, whole.size() - 512, whole.size() - 1}) {
        SCOPED_TRACE(length);
        const QByteArray cut = whole.left(length);
        const QString path = folder.filePath(QStringLiteral("cut.xls"));
        // Each round writes to the same name, so Truncate has to clear what the round before left;
        // an old tail would make the file longer than the bytes it is compared with.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(cut), cut.size());
        // Closing flushes what QFile still buffers; opened before that, the file on disk could be
        // shorter than the cut under test.
        file.close();
        // The bytes set the expected number. The test asks for agreement and does not fix which
        // error a given length has.
        const int fromBytes = errorNumberOf([&] { Workbook::openFromBytes(cut); });
        EXPECT_EQ(errorNumberOf([&] { Workbook::open(path); }), fromBytes);
    }
}

TEST(WorkbookErrors, DamagedFilesLeaveNothingButTheErrorOnTheConsole)
{
    ::testing::internal::CaptureStderr();
    // The error numbers are dropped here; the files are opened only for what they might print.
    for (const char* file : {"sector_loop.xls", "record_overrun.xls", "sheet_offset.xls"})
        errorNumberOf([&] { Workbook::open(fixture(QString::fromLatin1(file))); });
    // Fetching the text also ends the capture, so this has to come after the last open. Any line
    // on stderr fails the test, a Qt warning included.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(WorkbookErrors, TheOldFormatMessageTellsHowToSaveItAgain)
{
    try {
        Workbook::open(fixture(QStringLiteral("biff5_version.xls")));
        // Reached only when open does not throw; without it the test would pass with no message
        // checked.
        FAIL();
    } catch (const Error& error) {
        // This is the name of the file type in the save dialog of a Japanese Excel, so the user
        // can find it there.
        EXPECT_TRUE(error.description().contains(QStringLiteral("Excel 97-2003 ブック")));
    }
}

TEST(WorkbookErrors, MissingFolderAndOversizedFiles)
{
    QTemporaryDir folder;
    EXPECT_EQ(errorNumberOf([&] { Workbook::open(folder.filePath(QStringLiteral("none.xls"))); }),
              static_cast<int>(ErrorCode::WorkbookNotFound));
    // A folder can bear an .xls name too. It exists, so the answer is WorkbookUnreadable and not
    // WorkbookNotFound.
    QDir(folder.path()).mkdir(QStringLiteral("folder.xls"));
    EXPECT_EQ(errorNumberOf([&] { Workbook::open(folder.filePath(QStringLiteral("folder.xls"))); }),
              static_cast<int>(ErrorCode::WorkbookUnreadable));
    // A sparse file: refused by its size before anything is read.
    QFile huge(folder.filePath(QStringLiteral("huge.xls")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // The exact limit is not tested, only that 600 MiB, 629,145,600 bytes, lies above it.
    ASSERT_TRUE(huge.resize(600LL * 1024 * 1024));
    huge.close();
    EXPECT_EQ(errorNumberOf([&] { Workbook::open(huge.fileName()); }), static_cast<int>(ErrorCode::WorkbookTooLarge));
}

TEST(WorkbookErrors, SheetNamesMustMatchExactly)
{
    auto book = Workbook::open(fixture(QStringLiteral("read.xls")));
    // The sheet is called Data. Excel takes names that differ only in case as the same, but this
    // lookup does not, nor does it trim spaces.
    EXPECT_EQ(errorNumberOf([&] { book->worksheet(QStringLiteral("data")); }),
              static_cast<int>(ErrorCode::WorksheetNotFound));
    EXPECT_EQ(errorNumberOf([&] { book->worksheet(QStringLiteral("Data ")); }),
              static_cast<int>(ErrorCode::WorksheetNotFound));
    EXPECT_EQ(errorNumberOf([&] { book->worksheet(QString()); }), static_cast<int>(ErrorCode::WorksheetNotFound));
}

TEST(WorkbookErrors, CellsOutsideTheSheetAreRefusedByEveryCall)
{
    auto book = Workbook::open(fixture(QStringLiteral("small.xls")));
    Worksheet& sheet = book->worksheet(QStringLiteral("First"));
    // Rows and columns count from 1, and a sheet of this format has 65536 rows and 256 columns, so
    // the pairs step just past each edge.
    const std::pair<int, int> outside[] = {{0, 1}, {1, 0}, {65537, 1}, {1, 257}, {-1, -1}};
    for (const auto& [row, column] : outside) {
        // copyValue is listed twice so that its target and its source are both checked, each with
        // a valid cell at the other end.
        const std::vector<std::function<void()>> calls = {
            [&] { sheet.kind(row, column); },
            [&] { sheet.displayText(row, column); },
            [&] { sheet.valueText(row, column); },
            [&] { sheet.setText(row, column, QStringLiteral("x")); },
            [&] { sheet.setEmpty(row, column); },
            [&] { sheet.copyValue(1, 1, row, column); },
            [&] { sheet.copyValue(row, column, 1, 1); },
            [&] { sheet.setFontColorIndex(row, column, 3); },
            [&] { sheet.setTextFormat(row, column); },
        };
        for (const auto& call : calls)
            EXPECT_EQ(errorNumberOf(call), static_cast<int>(ErrorCode::CellOutOfRange)) << row << "," << column;
    }
    // Looked at once after all the calls: a setter that changed something before it threw would
    // show up here.
    EXPECT_FALSE(book->isModified());
}

TEST(WorkbookErrors, BadColorsAndOverlongTextsChangeNothing)
{
    auto book = Workbook::open(fixture(QStringLiteral("small.xls")));
    Worksheet& sheet = book->worksheet(QStringLiteral("First"));
    // 57 is one past the 56 colors of the palette. 0x7FFF is what a font record stores for the
    // automatic color, and it is refused as an index as well.
    for (int color : {-1, 57, 0x7FFF})
        EXPECT_EQ(errorNumberOf([&] { sheet.setFontColorIndex(1, 1, color); }),
                  static_cast<int>(ErrorCode::ColorIndexInvalid));
    // One character over the 32767 that a cell can hold.
    EXPECT_EQ(errorNumberOf([&] { sheet.setText(1, 1, QString(32768, u'x')); }),
              static_cast<int>(ErrorCode::CellTextTooLong));
    EXPECT_EQ(sheet.displayText(1, 1), QStringLiteral("住所"));
    EXPECT_FALSE(book->isModified());
    // The limit itself is still allowed, and the text has to come back whole, not shortened.
    sheet.setText(1, 1, QString(32767, u'x'));
    EXPECT_EQ(sheet.displayText(1, 1).size(), 32767);
}

}  // namespace
}  // namespace nupera::xls
