/*
 * Checks that reading and normalizing the address column ahead of the run changes nothing in its
 * outcome. Two equal sheets are converted, one row by row and one through PreparedAddresses, and
 * then compared cell by cell together with the statistics. The row counts are chosen so that the
 * work is cut into batches, thread ranges and separate searches at uneven places. Error values
 * need care: reading ahead leaves them without an entry, and the run meets them at their own row.
 */
#include "engine/normalization.h"
#include "engine/prepared_addresses.h"
#include "engine/row_conversion.h"
#include "fake_sheet.h"

#include <gtest/gtest.h>

namespace nupera {
namespace {

using testing::FakeKind;
using testing::FakeSheet;
using testing::RecordingPreview;

QString u(const char16_t* text) { return QString::fromUtf16(text); }

constexpr int kAddress = 2;
constexpr int kPostal = 4;
constexpr int kBlockRows = 8;
// Comes to 40 rows.
constexpr int kRows = 5 * kBlockRows;  // rows the run searches ahead in several batches
// Enough rows to be shared out to threads, in ranges that cut the blocks
// and the batches anywhere.
constexpr int kManyRows = 3 * 2048 + 5 * kBlockRows + 3;
// More rows than are searched ahead together.
constexpr int kRowsOfSeveralSearches = RowsSearchedAhead::kRowsSearchedTogether + 5 * kBlockRows + 3;

// Every outcome a row can have, in each block of rows: found with and
// without a merger, blanks, half-width text and quotes, the variant,
// nothing found, empty and a number.
void fill(FakeSheet& sheet, int rows = kRows)
{
    // Fills whole blocks only, so for 6187 rows it stops at 6184 and the last three stay empty.
    // Row 6 of each block is left out on purpose as the empty one.
    for (int block = 0; block + kBlockRows <= rows; block += kBlockRows) {
        sheet.putText(block + 1, kAddress, u(u"北海道甲町1-2"));
        sheet.putText(block + 2, kAddress, u(u" 札幌市中央区\u3000北1条"));
        sheet.putText(block + 3, kAddress, u(u"ｻｯﾎﾟﾛ\"市\"1"));
        // Becomes サッポロ市１ once widened and freed of quotes, which matches the サッポロ市 entry.
        sheet.putText(block + 4, kAddress, u(u"髙町髙1"));
        sheet.putText(block + 5, kAddress, u(u"旭川市1"));
        sheet.put(block + 7, kAddress, FakeKind::Number, "12");
        sheet.putText(block + 8, kAddress, u(u"北海道札幌市"));
    }
}

// Sets the converter to overwrite the address and write a postal code, so that both columns can
// reveal a difference.
class PreparedAddressesTest : public ::testing::Test {
protected:
    PreparedAddressesTest()
    {
        settings.addressColumn = QString::number(kAddress);
        settings.overwriteAddress = true;
        settings.writePostalCode = true;
        settings.postalColumn = QString::number(kPostal);
        settings.withPrefecture = true;
        settings.withHyphen = true;
        addresses.addInTableOrder(u(u"甲町"), "0123456", u(u"乙町"), 1);
        // The address in row 2 of a block begins with this entry and with the next one, so the
        // lookup has two candidates. The address in row 8 fits just the shorter.
        addresses.addInTableOrder(u(u"札幌市中央区"), "0600000", u(u"札幌市中央区"), 0);
        addresses.addInTableOrder(u(u"札幌市"), "0600099", u(u"札幌市"), 0);
        addresses.addInTableOrder(u(u"サッポロ市"), "0600098", u(u"札幌市"), 0);
        addresses.addInTableOrder(u(u"高町"), "0440000", u(u"高町"), 0);
    }

    // With prepared null the converter reads the sheet itself. The sheet is changed in place, so
    // each call needs a freshly filled one.
    void convertAll(FakeSheet& sheet, PreparedAddresses* prepared, 変換統計& counted)
    {
        RecordingPreview preview(kPostal + 1);
        RowConverter rows(settings, sheet, variants, addresses, preview, prepared);
        for (int row = 1; row <= sheet.lastRow(); ++row)
            rows.行変換(row);
        counted = rows.statistics();
    }

    変換設定 settings;
    VariantMap variants{VariantTable{{u(u"髙"), u(u"高")}}};
    refdb::AddressIndex addresses;
};

class PreparedAddressesOverRows : public PreparedAddressesTest, public ::testing::WithParamInterface<int> {};

TEST_P(PreparedAddressesOverRows, RowsReadAheadComeOutAsRowsTheRunReads)
{
    FakeSheet readByRun;
    FakeSheet readAhead;
    fill(readByRun, GetParam());
    fill(readAhead, GetParam());
    // Must happen before convertAll, which overwrites the address cells. The number of reads is
    // kept so that the later check can show that the conversion added none.
    PreparedAddresses prepared = PreparedAddresses::read(readAhead, kAddress, readAhead.lastRow());
    const int readsAhead = readAhead.rowsRead();

    変換統計 byRun, ahead;
    convertAll(readByRun, nullptr, byRun);
    convertAll(readAhead, &prepared, ahead);

    EXPECT_EQ(readAhead.rowsRead(), readsAhead) << "the run read again what was read ahead";
    EXPECT_EQ(ahead, byRun);
    ASSERT_EQ(readAhead.lastRow(), readByRun.lastRow());
    // Compares colour and text format as well as the value, since a row's outcome also shows in
    // its formatting.
    for (int row = 1; row <= readAhead.lastRow(); ++row) {
        for (int column : {kAddress, kPostal}) {
            SCOPED_TRACE(QStringLiteral("row %1, column %2").arg(row).arg(column).toStdString());
            EXPECT_EQ(readAhead.cell(row, column).kind, readByRun.cell(row, column).kind);
            EXPECT_EQ(readAhead.cell(row, column).text, readByRun.cell(row, column).text);
            EXPECT_EQ(readAhead.cell(row, column).colorIndex, readByRun.cell(row, column).colorIndex);
            EXPECT_EQ(readAhead.cell(row, column).textFormat, readByRun.cell(row, column).textFormat);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FewAndMany, PreparedAddressesOverRows,
                         ::testing::Values(kRows, kManyRows, kRowsOfSeveralSearches));

// Rows on either side of where the threads' ranges meet.
TEST_F(PreparedAddressesTest, AnErrorValueIsLeftUnreadWhereverTheRangesCut)
{
    FakeSheet sheet;
    fill(sheet, kManyRows);
    // The last of these rows is one that fill leaves empty, so the error value there also moves
    // lastRow up to kManyRows.
    for (int row : {2047, 2048, 2049, kManyRows})
        sheet.put(row, kAddress, FakeKind::Error, "#N/A");
    const PreparedAddresses prepared = PreparedAddresses::read(sheet, kAddress, sheet.lastRow());
    for (int row = 1; row <= kManyRows; ++row) {
        SCOPED_TRACE(row);
        const PreparedAddress* address = prepared.find(row);
        if (sheet.cell(row, kAddress).kind == FakeKind::Error) {
            EXPECT_EQ(address, nullptr);
            // Going on would call valueText on the error value, which throws.
            continue;
        }
        // Empty rows have an entry too; a missing one stands for an address the run has to read
        // itself.
        ASSERT_NE(address, nullptr);
        EXPECT_EQ(address->restSource, addressRestSource(sheet.valueText(row, kAddress)));
    }
}

TEST_F(PreparedAddressesTest, AnErrorValueStillStopsTheRunAtItsOwnRow)
{
    FakeSheet sheet;
    fill(sheet);
    // Row 6 is the empty one of the first block, so no other outcome is lost.
    sheet.put(6, kAddress, FakeKind::Error, "#N/A");
    PreparedAddresses prepared = PreparedAddresses::read(sheet, kAddress, sheet.lastRow());
    EXPECT_NE(prepared.find(5), nullptr);
    EXPECT_EQ(prepared.find(6), nullptr);

    RecordingPreview preview(kPostal + 1);
    // Rows 1 to 5 come from the prepared entries. Row 6 has none, so the converter reads the cell
    // and the error arises there, after the rows before it are done, just as without reading
    // ahead.
    RowConverter rows(settings, sheet, variants, addresses, preview, &prepared);
    for (int row = 1; row <= 5; ++row)
        rows.行変換(row);
    try {
        rows.行変換(6);
        FAIL() << "the error value was converted";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), ErrorCode::CellValueHasNoText);
    }
}

TEST_F(PreparedAddressesTest, NothingIsReadAheadOutsideTheSheet)
{
    FakeSheet sheet;
    fill(sheet);
    // One column on either side of the sheet's 1 to 256. The read count of 0 shows that the column
    // is refused before a cell is touched, rather than read and thrown away.
    for (int column : {0, 257}) {
        const PreparedAddresses prepared = PreparedAddresses::read(sheet, column, sheet.lastRow());
        EXPECT_EQ(prepared.find(1), nullptr);
    }
    EXPECT_EQ(sheet.rowsRead(), 0);
}

}  // namespace
}  // namespace nupera
