#pragma once

// Font colours as the automation numbers them (ColorIndex 0 … 56) and as both
// formats store them: an index into the default palette of 64 entries, where
// ColorIndex n is palette index n + 7 and the eight fixed colours 0 … 7
// repeat the palette's first.

#include <cstdint>

namespace nupera::cell {

// The automation's ColorIndex numbers the program writes (default palette).
namespace color_index {
inline constexpr int kAutomatic = 0;
inline constexpr int kBlack = 1;
inline constexpr int kRed = 3;
inline constexpr int kBlue = 5;
inline constexpr int kGreen = 10;
}  // namespace color_index

// The palette index that stands for the automatic colour.
inline constexpr uint16_t kAutomaticPalette = 0x7FFF;

// The palette index that the automation's ColorIndex stands for; throws
// ColorIndexInvalid outside 0 … 56.
uint16_t paletteIndexOfColorIndex(int colorIndex);

// The ColorIndex of a stored palette index; automatic (0) for anything past
// the palette, the automatic colour and the system's window text colour among them.
int colorIndexOfPalette(int paletteIndex);

}  // namespace nupera::cell
