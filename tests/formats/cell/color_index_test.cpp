/*
 * Checks the conversion between stored palette indexes and colour numbers 1 to 56, with 0 for
 * automatic. Reading falls back to automatic outside the palette, while writing such a number
 * throws.
 */
#include "formats/cell/color_index.h"

#include "base/error.h"

#include <gtest/gtest.h>

namespace nupera::cell {
namespace {

TEST(ColorIndex, StoredPaletteIndexReadsAsTheAutomationsNumber)
{
    // Indexes 8 to 63 lie 7 above their number, so 63 gives 56; 0 to 7 lie 1 below it.
    const struct {
        int palette;
        int colorIndex;
    } cases[] = {
        {0, 1}, {7, 8},  // the eight fixed colours repeat the palette's first
        {8, 1}, {10, 3}, {63, 56}, {64, 0}, {kAutomaticPalette, 0}, {-1, 0},  // past the palette: automatic
    };
    for (const auto& c : cases)
        EXPECT_EQ(colorIndexOfPalette(c.palette), c.colorIndex) << c.palette;
}

TEST(ColorIndex, EveryWrittenNumberReadsBackAsItself)
{
    EXPECT_EQ(paletteIndexOfColorIndex(color_index::kAutomatic), kAutomaticPalette);
    // Only this direction can round-trip: palette indexes 0 and 8 both read as 1.
    for (int colorIndex = 1; colorIndex <= 56; ++colorIndex)
        EXPECT_EQ(colorIndexOfPalette(paletteIndexOfColorIndex(colorIndex)), colorIndex);
}

TEST(ColorIndex, NumbersOutsideThePaletteAreRefused)
{
    for (int colorIndex : {-1, 57, 0x7FFF}) {
        try {
            paletteIndexOfColorIndex(colorIndex);
            ADD_FAILURE() << colorIndex;
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), ErrorCode::ColorIndexInvalid);
        }
    }
}

}  // namespace
}  // namespace nupera::cell
