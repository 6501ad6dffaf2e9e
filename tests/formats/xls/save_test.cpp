/*
 * Checks what a save writes and what it leaves alone, in the cells, in the single records and in
 * the file system. Most tests copy a fixture into a temporary folder, edit it through Workbook,
 * save, and then open it again or take it apart. For the record checks, parsed() splits a file
 * into its globals and sheets, and the helpers after it compare records and follow the stored
 * positions. A state to compare with must be taken before save(), which replaces the file. The
 * later tests make saves fail, or let the file change in between, and check that nothing is lost.
 */
#include "test_support.h"

#include "base/save_failure.h"
#include "formats/cell/color_index.h"
#include "formats/xls/byte_io.h"
#include "formats/xls/compound_file.h"
#include "formats/xls/globals.h"
#include "formats/xls/sheet_cells.h"
#include "system_call_faults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nupera::xls {
namespace {

using test::copyOfFixture;
using test::fileBytes;
using test::fixture;

struct Substream {
    std::vector<Record> records;
};

// The whole stream stays beside what was parsed from it: a Record gives its content as a pointer
// and a size, and the row block check follows positions counted from the start of the stream.
struct ParsedStream {
    QByteArray bytes;
    Globals globals;
    std::vector<SheetCells> sheets;
};

// The globals come first because they list where each sheet's substream begins. sheets[i]
// therefore belongs to globals.sheets[i]. Only records are gathered here; a test that needs cells
// calls parseCells on its own copy.
ParsedStream parsed(const QString& path)
{
    ParsedStream result;
    result.bytes = test::workbookStream(fileBytes(path));
    result.globals = parseGlobals(result.bytes);
    for (const SheetEntry& sheet : result.globals.sheets)
        result.sheets.push_back(scanSheet(result.bytes, sheet.position, SheetScan::Records));
    return result;
}

// Copies the payload without the four bytes of type and size in front of it, so the result does
// not depend on the stream any longer.
QByteArray bytesOf(const Record& record) { return QByteArray(record.payload, record.size); }

// Every record of the substream the INDEX points at must be a DBCELL, and
// each DBCELL must point back at a ROW record and at cells of its rows.
void expectRowBlockIndexHolds(const QByteArray& stream, const SheetCells& sheet)
{
    // The assertions below leave only this function when they fail, not the test that called it,
    // and they require it to return void.
    for (const SheetRecord& entry : sheet.records) {
        if (entry.nested || entry.record.type != record_type::kIndex)
            continue;
        const Record& index = entry.record;
        // An INDEX has 16 bytes of fixed fields, then one four-byte stream position for each
        // DBCELL. A payload of 24 bytes thus names two of them, at 16 and at 20.
        for (uint32_t at = 16; at + 4 <= index.size; at += 4) {
            const uint32_t dbCell = readU32(index.payload + at);
            // A wrong position could lie anywhere, so it is checked before the record header there
            // is read.
            ASSERT_LT(dbCell + 4, static_cast<uint32_t>(stream.size()));
            ASSERT_EQ(readU16(stream.constData() + dbCell), record_type::kDbCell);
            const uint16_t size = readU16(stream.constData() + dbCell + 2);
            // The first field of a DBCELL is the distance back to the first ROW of its block. A
            // DBCELL at 5000 that holds 400 belongs to a ROW at 4600.
            const uint32_t firstRow = dbCell - readU32(stream.constData() + dbCell + 4);
            ASSERT_EQ(readU16(stream.constData() + firstRow), record_type::kRow);
            // The first cell offset counts from the end of that first ROW, and each later one from
            // the cell before it. With the ROW at 4600 and its usual 16 bytes of data the count
            // starts at 4620, and offsets of 100 and 30 lead to 4720 and 4750.
            uint32_t cell = firstRow + 4 + readU16(stream.constData() + firstRow + 2);
            // The offsets start after the four bytes of the distance and take two bytes each.
            for (uint32_t k = 4; k + 2 <= size; k += 2) {
                cell += readU16(stream.constData() + dbCell + 4 + k);
                const uint16_t type = readU16(stream.constData() + cell);
                // An offset may also land on the DBCELL that closes the block.
                EXPECT_TRUE(isCellRecordType(type) || type == record_type::kDbCell) << std::hex << type;
            }
        }
    }
}

// Gives the records in a form that can be compared across two files. INDEX holds stream positions
// and DIMENSIONS the used range, both of which a save may rightly change, so the sheet's own are
// left out. The cell table is included only for sheets that were not edited.
std::vector<QByteArray> recordsApartFrom(const SheetCells& sheet, bool withCellTable)
{
    std::vector<QByteArray> out;
    for (const SheetRecord& entry : sheet.records) {
        const uint16_t type = entry.record.type;
        // Nested records of these types are kept, so they must come through a save unchanged.
        if (!entry.nested && (type == record_type::kIndex || type == record_type::kDimensions))
            continue;
        if (entry.cellTable && !withCellTable)
            continue;
        // The type goes in front so that two records with equal content but different types do not
        // compare as equal.
        out.push_back(QByteArray::number(type) + ':' + bytesOf(entry.record));
    }
    return out;
}

// GoogleTest makes a new object for each test, so each one starts with an empty folder, which is
// removed again when the test ends.
class WorkbookSave : public ::testing::Test {
protected:
    QTemporaryDir folder;
};

TEST_F(WorkbookSave, EveryCellOfEverySheetSurvivesAnEdit)
{
    for (const QString& name : {QStringLiteral("read.xls"), QStringLiteral("libreoffice.xls"),
                                QStringLiteral("formula_string.xls"), QStringLiteral("dates1904.xls")}) {
        auto book = Workbook::open(fixture(name));
        const QStringList original = test::everyCell(*book);
        Worksheet& sheet = book->worksheet(book->worksheetNames().front());
        sheet.setText(sheet.lastRow() + 1, 1, QStringLiteral("新しい行"));
        // The colour goes to a cell apart from the new text, so that both kinds of edit go through
        // the same save.
        sheet.setFontColorIndex(1, 1, cell::color_index::kRed);
        // The expected cells are taken from the edited book in memory, so the file must agree with
        // what the book showed before it was saved.
        const QStringList edited = test::everyCell(*book);
        const QString path = folder.filePath(name);
        book->saveAs(path);
        auto again = Workbook::open(path);
        EXPECT_EQ(test::everyCell(*again), edited) << name.toStdString();
        // Exactly one cell more than at first: the text in the new row. Recolouring A1 may neither
        // add a cell to the list nor drop one.
        EXPECT_EQ(edited.size(), original.size() + 1);
    }
}

TEST_F(WorkbookSave, OnlyWhatMustChangeChanges)
{
    const QString path = copyOfFixture(folder, QStringLiteral("libreoffice.xls"));
    // This must be parsed before the save below, which writes to the same path.
    const ParsedStream before = parsed(path);
    auto book = Workbook::open(path);
    Worksheet& sheet = book->worksheet(QStringLiteral("住所 一覧"));
    for (int r = 1; r <= 606; ++r) {
        sheet.setText(r, 8, QStringLiteral("郵便 %1").arg(r));  // new strings: the SST grows
        sheet.setFontColorIndex(r, 1, cell::color_index::kGreen);
    }
    book->save();
    const ParsedStream after = parsed(path);

    // The globals: the same records, but for the positions, the strings and the appended formats.
    std::vector<QByteArray> globalsBefore, globalsAfter;
    for (const ParsedStream* stream : {&before, &after}) {
        auto& out = stream == &before ? globalsBefore : globalsAfter;
        for (const Record& record : stream->globals.records) {
            // These types may grow or be split differently. The formats are compared one by one
            // further down; CONTINUE is left out wherever it occurs.
            if (record.type == record_type::kSst || record.type == record_type::kContinue ||
                record.type == record_type::kExtSst || record.type == record_type::kFont ||
                record.type == record_type::kXf)
                continue;
            // The first four bytes of a BOUNDSHEET are the stream position of its sheet, which
            // moves when the globals grow. The rest, such as the name, must stay.
            out.push_back(record.type == record_type::kBoundSheet ? bytesOf(record).mid(4) : bytesOf(record));
        }
    }
    EXPECT_EQ(globalsAfter, globalsBefore);
    // The loop below reads as many formats from the new file as the old one had, and the unsigned
    // subtraction further down would wrap if there were fewer.
    ASSERT_GE(after.globals.xfRecords.size(), before.globals.xfRecords.size());
    // Cells name their format by its position in this list, so the old ones must keep their places
    // and new ones may only follow them. xfRecords holds indexes into the globals' records.
    for (size_t i = 0; i < before.globals.xfRecords.size(); ++i)
        EXPECT_EQ(bytesOf(after.globals.records[after.globals.xfRecords[i]]),
                  bytesOf(before.globals.records[before.globals.xfRecords[i]]));
    // A recoloured cell takes its format with the green font: at most one new
    // format for each format the recoloured cells had as read (how many that
    // is depends on the fonts LibreOffice found when it wrote the fixture).
    SheetCells cellsBefore = before.sheets[0];
    // This fills the rows of a copy, since the parsed file is const and its records are compared
    // again below.
    parseCells(cellsBefore);
    std::set<int> recoloredFormats;
    for (size_t r = 0; r < 606; ++r) {
        int format = -1;  // no cell yet: it takes its row's or column's format
        // Rows and columns count from 0 here, so column 0 is the column 1 that was recoloured.
        if (r < cellsBefore.rows.size()) {
            for (const Cell& cell : cellsBefore.rows[r].cells)
                format = cell.column == 0 ? cell.xf : format;
        }
        // A row without a cell adds -1, which counts as one format for all such rows. If the cells
        // had formats 15 and 20 and some rows had none, the set would be {15, 20, -1} and three
        // new formats would be allowed for 606 edits.
        recoloredFormats.insert(format);
    }
    EXPECT_LE(after.globals.xfRecords.size() - before.globals.xfRecords.size(), recoloredFormats.size());

    // The edited sheet keeps every record apart from its cell table, in order.
    EXPECT_EQ(recordsApartFrom(after.sheets[0], false), recordsApartFrom(before.sheets[0], false));
    expectRowBlockIndexHolds(after.bytes, after.sheets[0]);
    // The sheets nobody edited moved, but are the same records.
    for (size_t s = 1; s < before.sheets.size(); ++s) {
        // The globals in front have grown, so a position that stayed the same would point into the
        // wrong place.
        EXPECT_NE(after.globals.sheets[s].position, before.globals.sheets[s].position);
        EXPECT_EQ(recordsApartFrom(after.sheets[s], true), recordsApartFrom(before.sheets[s], true));
        // INDEX holds positions in the whole stream, so it has to be adjusted even in a sheet that
        // was only moved. recordsApartFrom leaves INDEX out, and this check covers it.
        expectRowBlockIndexHolds(after.bytes, after.sheets[s]);
    }
}

// The SST's header holds how many cells refer to a string, then how many
// strings there are: a new text written into two cells counts twice, once.
TEST_F(WorkbookSave, TheSharedStringTableCountsEveryReferenceAndEveryString)
{
    const auto countsOf = [](const ParsedStream& stream) {
        for (const Record& record : stream.globals.records)
            if (record.type == record_type::kSst)
                return std::pair{readU32(record.payload), readU32(record.payload + 4)};
        // ASSERT macros cannot be used in a lambda that returns a value, so the failure is
        // recorded and zeros are returned.
        ADD_FAILURE() << "no SST";
        return std::pair{0u, 0u};
    };
    const QString path = copyOfFixture(folder, QStringLiteral("libreoffice.xls"));
    const auto [referencesBefore, stringsBefore] = countsOf(parsed(path));
    auto book = Workbook::open(path);
    Worksheet& sheet = book->worksheet(QStringLiteral("住所 一覧"));
    // Both cells must be empty at first. Writing over a cell that already held a string would take
    // one reference away, and the sum of two below would not hold.
    ASSERT_EQ(sheet.kind(1, 20), ValueKind::Empty);
    ASSERT_EQ(sheet.kind(2, 20), ValueKind::Empty);
    sheet.setText(1, 20, QStringLiteral("二度使う新しい文字列"));
    sheet.setText(2, 20, QStringLiteral("二度使う新しい文字列"));
    book->save();
    const auto [references, strings] = countsOf(parsed(path));
    // Two cells refer to the text, but it is stored once: the references grow by 2 and the strings
    // by 1.
    EXPECT_EQ(references, referencesBefore + 2);
    EXPECT_EQ(strings, stringsBefore + 1);
}

// DIMENSIONS: the first row, the row after the last, the first column and
// the column after the last that hold a cell. A write past the last row or
// column moves its end.
TEST_F(WorkbookSave, DimensionsFollowAWritePastTheLastRowOrColumn)
{
    // Both ends are one past the last, so an end counted from 0 equals the number of the last row
    // or column counted from 1.
    struct Dimensions {
        uint32_t firstRow, rowEnd;
        uint16_t firstColumn, columnEnd;
        bool operator==(const Dimensions&) const = default;
    };
    const auto dimensionsOf = [](const ParsedStream& stream) {
        for (const SheetRecord& entry : stream.sheets[0].records)
            if (!entry.nested && entry.record.type == record_type::kDimensions)
                return Dimensions{readU32(entry.record.payload), readU32(entry.record.payload + 4),
                                  readU16(entry.record.payload + 8), readU16(entry.record.payload + 10)};
        ADD_FAILURE() << "no DIMENSIONS";
        return Dimensions{};
    };
    struct Case {
        const char* what;
        int rowsPast;
        int columnsPast;
    };
    // Each case moves one end only, so a write that also widened the other direction would be
    // noticed.
    for (const Case& c : {Case{"three rows past the last", 3, 0}, Case{"two columns past the last", 0, 2}}) {
        SCOPED_TRACE(c.what);
        const QString path = copyOfFixture(folder, QStringLiteral("small.xls"));
        const Dimensions before = dimensionsOf(parsed(path));
        auto book = Workbook::open(path);
        // Rows and columns are counted from 1 here, from 0 in the record.
        const int row =
            c.rowsPast ? static_cast<int>(before.rowEnd) + c.rowsPast : static_cast<int>(before.firstRow) + 1;
        // The direction that is not under test uses the first column in use, which lies inside the
        // range and leaves it as it is. The row above is chosen likewise.
        const int column = c.columnsPast ? before.columnEnd + c.columnsPast : before.firstColumn + 1;
        book->worksheet(QStringLiteral("First")).setText(row, column, QStringLiteral("外"));
        book->save();
        Dimensions expected = before;
        // If rowEnd was 2, the text went to row 2 + 3 = 5, which is index 4 in the record, so the
        // new end is 5: the old one plus rowsPast.
        expected.rowEnd += static_cast<uint32_t>(c.rowsPast);
        expected.columnEnd = static_cast<uint16_t>(expected.columnEnd + c.columnsPast);
        EXPECT_TRUE(dimensionsOf(parsed(path)) == expected);
    }
}

// A MULBLANK holds the cells from its first column to the last one, which
// its final field names: that field is no cell's format.
TEST_F(WorkbookSave, AMulBlankHoldsTheCellsFromItsFirstToItsLastColumn)
{
    const ParsedStream stream = parsed(fixture(QStringLiteral("libreoffice.xls")));
    // The cells are worked out on a copy, while the loop walks the records as they were scanned.
    SheetCells cells = stream.sheets[0];
    parseCells(cells);
    int seen = 0;
    for (const SheetRecord& entry : stream.sheets[0].records) {
        const Record& record = entry.record;
        if (entry.nested || record.type != record_type::kMulBlank)
            continue;
        ++seen;
        // The payload is the row, the first column, one two-byte format for each cell, then the
        // last column. For columns 0 to 3 that makes 14 bytes: the formats start at 4, the last
        // column is at 12, and the format of column 2 is at 4 + 2 * 2 = 8.
        const uint16_t row = readU16(record.payload);
        const uint16_t first = readU16(record.payload + 2);
        const uint16_t last = readU16(record.payload + record.size - 2);
        std::vector<uint16_t> columns;
        for (const Cell& cell : cells.rows.at(row).cells) {
            // A row can hold several such records, so only the cells whose source is this record's
            // offset are taken.
            if (cell.origin != CellOrigin::MulBlank || cell.source != record.offset)
                continue;
            columns.push_back(cell.column);
            EXPECT_EQ(cell.xf, readU16(record.payload + 4 + 2 * (cell.column - first))) << cell.column;
        }
        std::vector<uint16_t> expected;
        for (uint16_t column = first; column <= last; ++column)
            expected.push_back(column);
        // Comparing the whole list catches a missing cell as well as one too many, which is what
        // reading the final field as a format would give.
        EXPECT_EQ(columns, expected) << "row " << row;
    }
    // Without this the test would also pass on a file that has no MULBLANK at all.
    EXPECT_GT(seen, 0);
}

// The system may interrupt a read (EINTR) or return less than asked: the
// read is taken up again where it stopped.
TEST(CompoundFileRead, InterruptedAndShortReadsAreTakenUpAgain)
{
    const QString path = fixture(QStringLiteral("small.xls"));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    testing::SystemCallFaults faults;
    // The first pread fails with EINTR and the later ones return at most 100 bytes. 512 bytes then
    // take five full pieces and one of 12, so with the interrupted call there are at least seven.
    faults.fail("pread", 1, EINTR);
    faults.cutShort(100);
    CompoundFile file = CompoundFile::read(fd, path, faults.calls());
    ::close(fd);
    // The descriptor is already closed, so the stream must be found in what was read before.
    EXPECT_NE(file.findRootStream(QStringLiteral("Workbook")), nullptr);
    EXPECT_GE(faults.uses("pread"), 7);  // interrupted once, then 512 bytes in pieces of 100
}

TEST_F(WorkbookSave, TheOtherStreamsAndStoragesAreCopiedUnchanged)
{
    const QString path = copyOfFixture(folder, QStringLiteral("libreoffice.xls"));
    const CompoundFile before = CompoundFile::parse(fileBytes(path));
    auto book = Workbook::open(path);
    book->worksheet(QStringLiteral("Data")).setText(1, 1, QStringLiteral("変更"));
    book->save();
    const CompoundFile after = CompoundFile::parse(fileBytes(path));
    // Equal counts let the loop use one index for both files, which also means that the order must
    // stay the same.
    ASSERT_EQ(after.root.children.size(), before.root.children.size());
    // With the workbook stream alone there would be nothing to compare.
    EXPECT_GE(before.root.children.size(), 2u);
    for (size_t i = 0; i < before.root.children.size(); ++i) {
        const CompoundEntry& old = before.root.children[i];
        const CompoundEntry& now = after.root.children[i];
        EXPECT_EQ(now.name, old.name);
        // Only the workbook's own stream may differ in content; its name is compared like the
        // others.
        if (old.name != QStringLiteral("Workbook")) {
            EXPECT_EQ(now.data, old.data) << old.name.toStdString();
        }
    }
    EXPECT_EQ(after.root.classId, before.root.classId);
}

TEST_F(WorkbookSave, AnUneditedWorkbookIsWrittenBackAsItWas)
{
    const QString path = copyOfFixture(folder, QStringLiteral("read.xls"));
    const QByteArray stream = test::workbookStream(fileBytes(path));
    auto book = Workbook::open(path);
    // Reading must not count as a change: the grid is built here so that any trace it left would
    // show in the saved stream.
    book->worksheet(QStringLiteral("Data")).readGrid();
    book->save();
    EXPECT_EQ(test::workbookStream(fileBytes(path)), stream);
}

TEST_F(WorkbookSave, PermissionsAndSymbolicLinksAreKept)
{
    const QString target = copyOfFixture(folder, QStringLiteral("small.xls"));
    // Read and write for the owner and read for the group, which is the 0640 expected below.
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QFile::setPermissions(target, mode);
    const QString link = folder.filePath(QStringLiteral("link.xls"));
    ASSERT_TRUE(QFile::link(target, link));
    // The book is opened through the link. A save that put a new file in place of the path it was
    // given would turn the link into a plain file and leave the target with its old content.
    auto book = Workbook::open(link);
    book->worksheet(QStringLiteral("First")).setText(1, 1, QStringLiteral("リンク経由"));
    book->save();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(target).absoluteFilePath());
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &status), 0);
    // The mask drops the bits for the file type and keeps the permissions together with the
    // setuid, setgid and sticky bits.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(Workbook::open(target)->worksheet(QStringLiteral("First")).displayText(1, 1),
              QStringLiteral("リンク経由"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no temporary file left
}

// Lets no file grow past a few bytes while it lives: the save cannot be written.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default SIGXFSZ ends the process when a write goes past the limit. Once it is
        // ignored, the write fails with EFBIG instead. It stays ignored after this object is gone.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        // Only the soft limit is lowered. The hard one stays, so the destructor may raise the soft
        // limit again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit holds for the whole process and every file it writes, so an object of this class
    // should live no longer than the save under test.
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }

private:
    rlimit m_saved{};
};

TEST_F(WorkbookSave, AFailedSaveLeavesTheOldFileAndNoTemporaryFile)
{
    const QString path = copyOfFixture(folder, QStringLiteral("read.xls"));
    const QByteArray original = fileBytes(path);
    auto book = Workbook::open(path);
    book->worksheet(QStringLiteral("Data")).setText(1, 1, QStringLiteral("保存されない"));
    // If save() throws nothing this stays empty, and the search for its parts below fails.
    QString message;
    {
        // The limit ends with this block, before the files are compared and the save is tried
        // again.
        FileSizeLimit limit(4096);
        try {
            book->save();
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), ErrorCode::WorkbookSaveFailed);
            message = error.description();
        }
    }
    // The failure inside the compound-file writer is told as any other save's.
    for (const QString& part :
         {path, QStringLiteral("ファイルの大きさの上限を超えます"), QString::fromLocal8Bit(std::strerror(EFBIG)),
          QStringLiteral("元のファイルは変更されていません")})
        EXPECT_TRUE(message.contains(part)) << message.toStdString() << " lacks " << part.toStdString();
    EXPECT_EQ(fileBytes(path), original);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("read.xls")});
    // The edit is still pending, so the caller can save again without losing it.
    EXPECT_TRUE(book->isModified());
    // A failed saveAs must not move the workbook either: the save that follows still goes to the
    // old path, where the text is then looked for.
    EXPECT_EQ(test::errorNumberOf([&] { book->saveAs(folder.filePath(QStringLiteral("no/such/folder.xls"))); }),
              static_cast<int>(ErrorCode::WorkbookSaveFailed));
    book->save();  // and once the disk allows it, the same edit saves
    EXPECT_EQ(Workbook::open(path)->worksheet(QStringLiteral("Data")).displayText(1, 1),
              QStringLiteral("保存されない"));
}

// The writer does not know the file it writes: it hands the system's errno
// to the save, which names the file.
TEST(CompoundFileWrite, AFullDiskIsReportedWithItsErrno)
{
    const CompoundFile file = CompoundFile::parse(fileBytes(fixture(QStringLiteral("read.xls"))));
    // Each write to this Linux device fails with ENOSPC, which stands in for a full disk.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0)
        GTEST_SKIP() << "no /dev/full";
    // Zero is no error number, so a write that reports nothing fails the comparison at the end.
    int reported = 0;
    try {
        file.writeTo(full);
    } catch (const ContentsWriteFailed& failure) {
        reported = failure.error;
    }
    ::close(full);
    EXPECT_EQ(reported, ENOSPC);
}

// What another program does between the read and the save: the workbook is
// not saved, its version stays, and a save after a save of our own goes through.
TEST_F(WorkbookSave, AWorkbookChangedOrOpenedElsewhereAfterItWasReadIsNotOverwritten)
{
    // Removing first makes this a new file at the same path, not the same file with other content.
    const auto replace = [](const QString& path) {
        QFile::remove(path);
        QFile::copy(fixture(QStringLiteral("read.xls")), path);
    };
    // LibreOffice marks an open document with a lock file of this form beside it. The name is
    // fixed here, so this works only for a copy of small.xls.
    const auto lockLikeLibreOffice = [](const QString& path) {
        QFile lock(QFileInfo(path).dir().filePath(QStringLiteral(".~lock.small.xls#")));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    };
    // The right to replace a file belongs to its folder, so a save that renames a new file into
    // place would succeed unless it looks at the file's own permissions.
    const auto makeReadOnly = [](const QString& path) { QFile::setPermissions(path, QFile::ReadOwner); };
    struct Case {
        const char* what;
        // Runs after the workbook was read and edited and before it is saved.
        std::function<void(const QString&)> meanwhile;
        ErrorCode expected;
        bool fileStays;
    };
    const Case cases[] = {
        {"replaced", replace, ErrorCode::WorkbookChangedSinceRead, true},
        {"deleted", [](const QString& path) { QFile::remove(path); }, ErrorCode::WorkbookChangedSinceRead, false},
        {"opened in LibreOffice", lockLikeLibreOffice, ErrorCode::WorkbookOpenElsewhere, true},
        {"made read-only", makeReadOnly, ErrorCode::WorkbookSaveFailed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir caseFolder;
        const QString path = copyOfFixture(caseFolder, QStringLiteral("small.xls"));
        auto book = Workbook::open(path);
        book->worksheet(QStringLiteral("First")).setText(1, 1, QStringLiteral("上書きしない"));
        c.meanwhile(path);
        // This is read after the change, so the comparison below is with the other program's
        // version and not with the one we opened.
        const QByteArray theirs = QFileInfo::exists(path) ? fileBytes(path) : QByteArray();
        EXPECT_EQ(test::errorNumberOf([&] { book->save(); }), static_cast<int>(c.expected));
        // A file that was deleted meanwhile must not come back through the save.
        EXPECT_EQ(QFileInfo::exists(path), c.fileStays);
        if (c.fileStays) {
            EXPECT_EQ(fileBytes(path), theirs);
        }
    }
    const QString path = copyOfFixture(folder, QStringLiteral("small.xls"));
    auto book = Workbook::open(path);
    book->worksheet(QStringLiteral("First")).setText(1, 1, QStringLiteral("一回目"));
    book->save();
    book->worksheet(QStringLiteral("First")).setText(1, 1, QStringLiteral("二回目"));
    // The first save changed the file as well. The workbook must take its own result as the state
    // it knows, or this second save would be refused as a change made elsewhere.
    book->save();
    EXPECT_EQ(Workbook::open(path)->worksheet(QStringLiteral("First")).displayText(1, 1), QStringLiteral("二回目"));
}

TEST_F(WorkbookSave, SaveAsLeavesTheOriginalAndMovesTheWorkbookToTheNewPath)
{
    const QString path = copyOfFixture(folder, QStringLiteral("small.xls"));
    const QByteArray original = fileBytes(path);
    const QString other = folder.filePath(QStringLiteral("other.xls"));
    auto book = Workbook::open(path);
    Worksheet& sheet = book->worksheet(QStringLiteral("First"));
    sheet.setText(1, 1, QStringLiteral("一回目"));
    book->saveAs(other);
    EXPECT_EQ(book->path(), other);
    EXPECT_FALSE(book->isModified());
    // The reference taken before saveAs is still used here: moving to a new path keeps the book's
    // worksheets in place.
    sheet.setText(1, 2, QStringLiteral("二回目"));
    book->save();
    // Neither saveAs nor the plain save after it may touch the first file; the second one belongs
    // to the new path.
    EXPECT_EQ(fileBytes(path), original);
    auto again = Workbook::open(other);
    EXPECT_EQ(again->worksheet(QStringLiteral("First")).displayText(1, 1), QStringLiteral("一回目"));
    EXPECT_EQ(again->worksheet(QStringLiteral("First")).displayText(1, 2), QStringLiteral("二回目"));
}

TEST_F(WorkbookSave, EditsThatAreNotSavedLeaveTheFileAlone)
{
    const QString path = copyOfFixture(folder, QStringLiteral("small.xls"));
    const QByteArray original = fileBytes(path);
    {
        // The book is destroyed at the end of this block with its edit pending, and that must not
        // write anything.
        auto book = Workbook::open(path);
        book->worksheet(QStringLiteral("First")).setText(1, 1, QStringLiteral("捨てる"));
    }
    EXPECT_EQ(fileBytes(path), original);
}

TEST_F(WorkbookSave, AWorkbookFromBytesSavesOnlyUnderANewPath)
{
    auto book = Workbook::openFromBytes(fileBytes(fixture(QStringLiteral("small.xls"))));
    book->worksheet(QStringLiteral("First")).setText(1, 1, QStringLiteral("メモリ"));
    // There is no path to write to, so save() fails with the usual code for a failed save. The
    // edit stays in the book and is written by saveAs below.
    EXPECT_EQ(test::errorNumberOf([&] { book->save(); }), static_cast<int>(ErrorCode::WorkbookSaveFailed));
    const QString path = folder.filePath(QStringLiteral("from_bytes.xls"));
    book->saveAs(path);
    EXPECT_EQ(Workbook::open(path)->worksheet(QStringLiteral("First")).displayText(1, 1), QStringLiteral("メモリ"));
    book->save();  // now it has a file of its own
}

}  // namespace
}  // namespace nupera::xls
