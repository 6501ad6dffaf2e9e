/*
 * Converts font colours between ColorIndex and palette index, where 3 is stored as 10 and read
 * back as 3.
 */
#include "formats/cell/color_index.h"

#include "base/error.h"

namespace nupera::cell {

uint16_t paletteIndexOfColorIndex(int colorIndex)
{
    if (colorIndex == color_index::kAutomatic)
        return kAutomaticPalette;
    // Zero has already returned as automatic, so the lower bound here is 1.
    if (colorIndex < 1 || colorIndex > 56)
        throw Error(ErrorCode::ColorIndexInvalid,
                    QStringLiteral("文字の色番号 %1 は使えません。0 ～ 56 の番号を指定して下さい。").arg(colorIndex));
    return static_cast<uint16_t>(colorIndex + 7);
}

int colorIndexOfPalette(int paletteIndex)
{
    if (paletteIndex >= 0 && paletteIndex < 8)
        return paletteIndex + 1;
    if (paletteIndex >= 8 && paletteIndex < 64)
        return paletteIndex - 7;
    return color_index::kAutomatic;
}

}  // namespace nupera::cell
