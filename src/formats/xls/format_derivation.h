#pragma once

// The cell formats (XF) and fonts of the workbook, and the new ones an edit
// derives from a cell's current format: the same format with only the font
// colour or only the number format changed. Each combination is derived once
// and reused; an identical existing record is reused before a new one is
// appended.

#include "formats/cell/cell_text.h"
#include "formats/xls/globals.h"
#include "formats/xls/workbook.h"

#include <QByteArray>
#include <QHash>
#include <algorithm>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace nupera::xls {

inline constexpr uint16_t kDefaultCellXf = 15;
inline constexpr uint16_t kTextFormatIndex = 49;  // the built-in "@"
// The format stops at about 4,050 cell formats; the application refuses more.
inline constexpr size_t kMaxXfCount = 4050;

class FormatTable {
public:
    FormatTable() = default;
    explicit FormatTable(const Globals& globals);

    cell::DateStyle dateStyle(uint16_t xf) const;
    // The font colour as the automation's ColorIndex (0 for automatic).
    int colorIndex(uint16_t xf) const;
    uint16_t numberFormat(uint16_t xf) const;

    uint16_t withFontColor(uint16_t xf, uint16_t paletteIndex);
    uint16_t withTextFormat(uint16_t xf);
    // A damaged file's cells may refer to formats past the table; they show
    // missingXf(), and so they must still after formats are appended.
    void noteReferencedXf(int xf) { m_highestReferencedXf = std::max(m_highestReferencedXf, xf); }

    bool hasNewRecords() const { return m_fonts.size() > m_originalFonts || m_xfs.size() > m_originalXfs; }
    // FONT and XF records appended since the file was read, ready to write.
    QByteArray newFontRecords() const;
    QByteArray newXfRecords() const;

    // What a cell whose format is past the table shows: General in font 0,
    // nothing else. The slots such cells refer to are filled with it before
    // a format is appended, so they show the same before and after a save.
    static const QByteArray& missingXf();

private:
    const QByteArray& xfBytes(uint16_t xf) const;
    uint16_t fontIndexFor(const QByteArray& font);
    uint16_t xfIndexFor(const QByteArray& xf);
    void padPastReferencedXfs();
    cell::DateStyle styleOfFormat(uint16_t formatIndex) const;

    std::vector<QByteArray> m_fonts;  // FONT payloads by position (index 4 is skipped in numbering)
    std::vector<QByteArray> m_xfs;    // XF payloads by index
    size_t m_originalFonts = 0;
    size_t m_originalXfs = 0;
    // New cells take the default format, whether the table reaches it or not.
    int m_highestReferencedXf = kDefaultCellXf;
    QHash<int, QString> m_formats;
    std::vector<cell::DateStyle> m_xfDateStyles;
    cell::DateStyle m_missingXfDateStyle;
    std::map<std::pair<uint16_t, uint16_t>, uint16_t> m_colorDerived;
    std::map<uint16_t, uint16_t> m_textDerived;
};

}  // namespace nupera::xls
