// A1-style references, as the saved cells carry them.

#include "formats/xlsx/cell_reference.h"

#include <gtest/gtest.h>

namespace nupera::xlsx::test {
namespace {

// Checks that a row and column become an A1-style reference and parse back to the same pair.
TEST(XlsxCellReference, ReferencesAreWrittenAndReadBackAcrossTheLetterBoundaries)
{
    // Letters have no zero digit, so the columns straddle the changes in length: 26 is Z and 27 is
    // AA, 702 (26 × 26 + 26) is ZZ and 703 is AAA.
    const struct {
        int row, column;
        QByteArray reference;
    } cases[] = {
        {1, 1, "A1"},
        {9, 26, "Z9"},
        {10, 27, "AA10"},
        {65536, 52, "AZ65536"},
        {100, 53, "BA100"},
        {123456, 702, "ZZ123456"},
        {1048576, 703, "AAA1048576"},
        {1048576, 16384, "XFD1048576"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference.toStdString());
        EXPECT_EQ(cellReference(c.row, c.column), c.reference);
        const std::optional<CellPosition> read = parseCellReference(QString::fromLatin1(c.reference));
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->row, c.row);
        EXPECT_EQ(read->column, c.column);
    }
    EXPECT_EQ(columnLetters(16384), "XFD");
}

}  // namespace
}  // namespace nupera::xlsx::test
