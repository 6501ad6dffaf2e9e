/*
 * Loads the workbook's font and cell format payloads into tables and derives changed formats from
 * them. A derivation copies the cell's current format, changes the font colour or the number
 * format, and looks for an identical entry before it appends one. The date styles run parallel to
 * the cell formats, so both vectors grow together. Entries read from the file keep their indexes
 * and contents; what is added after them is told apart by the counts taken at load and handed out
 * as records to write.
 */
#include "formats/xls/format_derivation.h"

#include "formats/cell/color_index.h"
#include "formats/xls/byte_io.h"
#include "formats/xls/xls_errors.h"

namespace nupera::xls {
namespace {

// An XF payload is brought up to this length on loading, so the fixed offsets below can be read
// from it without a check. Fonts keep the length they had and are checked where they are used.
constexpr int kXfSize = 20;
constexpr int kFontMinimumSize = 14;
constexpr int kFontColorOffset = 4;
constexpr int kXfFontOffset = 0;
constexpr int kXfFormatOffset = 2;
constexpr int kXfTypeOffset = 4;
constexpr int kXfUsedAttributesOffset = 9;
constexpr uint8_t kUsedNumberFormat = 0x04;
constexpr uint8_t kUsedFont = 0x08;
constexpr uint16_t kStyleXfBit = 0x0004;

// Font numbering has no index 4, so indexes from 5 on sit one position lower: index 5 is position
// 4. An index of 4 found in a file lands on position 3, the same font as index 3.
size_t fontPosition(uint16_t fontIndex) { return fontIndex < 4 ? fontIndex : fontIndex - 1u; }
// The inverse, for a font already in the table: position 3 stays index 3, position 4 becomes index
// 5.
uint16_t fontIndexOfPosition(size_t position) { return static_cast<uint16_t>(position < 4 ? position : position + 1); }

// A cell format derived from a style format refers to that style and says
// that it carries every attribute itself.
QByteArray asCellFormat(QByteArray xf, uint16_t sourceIndex)
{
    const uint16_t type = readU16(xf.constData() + kXfTypeOffset);
    if (type & kStyleXfBit) {
        // The mask drops the style bit and the old parent, and the upper twelve bits take the
        // source as the new parent. A style with type 0xFFF5 at index 16 becomes 0x0001 | 0x0100 =
        // 0x0101.
        writeU16(xf.data() + kXfTypeOffset, static_cast<uint16_t>((type & 0x000B) | (sourceIndex << 4)));
        // The upper six bits are the attribute flags; the lower two are kept as they were.
        xf[kXfUsedAttributesOffset] = static_cast<char>(xf[kXfUsedAttributesOffset] | 0xFC);
    }
    return xf;
}

// A cell format (not a style) with parent style 0 that carries every
// attribute itself, so that no reader takes any of them from the style:
// font 0, number format 0 (General), locked, aligned at the bottom, no
// border, no fill (pattern colours 64 and 65, the system's).
QByteArray makeMissingXf()
{
    QByteArray xf(kXfSize, '\0');
    writeU16(xf.data() + kXfTypeOffset, 0x0001);
    xf[6] = 0x20;
    xf[kXfUsedAttributesOffset] = static_cast<char>(0xFC);
    // Two seven-bit colours share this field: 64 + 65 * 128 = 8384, which is 0x20C0.
    writeU16(xf.data() + 18, 0x20C0);
    return xf;
}

[[noreturn]] void throwTooManyFormats()
{
    throw Error(
        ErrorCode::TooManyCellFormats,
        QStringLiteral("セルの書式の数が Excel 97-2003 形式の上限（約 4,000）を超えるため、書式を変更できません。"));
}

}  // namespace

// Payloads are copied, because a Record is only a view into the stream. The number formats must be
// in place before the body runs, since styleOfFormat looks in them.
FormatTable::FormatTable(const Globals& globals) : m_formats(globals.formats)
{
    for (size_t index : globals.fontRecords) {
        const Record& font = globals.records[index];
        m_fonts.emplace_back(font.payload, font.size);
    }
    for (size_t index : globals.xfRecords) {
        const Record& xf = globals.records[index];
        QByteArray bytes(xf.payload, xf.size);
        // A short payload is filled with zeros in memory only; newXfRecords starts after the
        // originals, so the filled bytes are not written by it.
        if (bytes.size() < kXfSize)
            bytes.append(QByteArray(kXfSize - bytes.size(), '\0'));
        m_xfs.push_back(bytes);
    }
    // Marks where the file's own entries end. Whatever lies at or past these counts is what
    // newFontRecords and newXfRecords return.
    m_originalFonts = m_fonts.size();
    m_originalXfs = m_xfs.size();
    for (const QByteArray& xf : m_xfs)
        m_xfDateStyles.push_back(styleOfFormat(readU16(xf.constData() + kXfFormatOffset)));
    m_missingXfDateStyle = styleOfFormat(readU16(missingXf().constData() + kXfFormatOffset));
}

const QByteArray& FormatTable::missingXf()
{
    static const QByteArray xf = makeMissingXf();
    return xf;
}

cell::DateStyle FormatTable::styleOfFormat(uint16_t formatIndex) const
{
    // A code defined in the workbook wins over the built-in one with the same index.
    const auto custom = m_formats.constFind(formatIndex);
    if (custom != m_formats.constEnd())
        return cell::dateStyleOfFormat(custom.value());
    return cell::dateStyleOfBuiltinFormat(formatIndex);
}

cell::DateStyle FormatTable::dateStyle(uint16_t xf) const
{
    return xf < m_xfDateStyles.size() ? m_xfDateStyles[xf] : m_missingXfDateStyle;
}

int FormatTable::colorIndex(uint16_t xf) const
{
    // A workbook without any XF throws here, while one without fonts, or with a font too short to
    // hold a colour, gives the automatic colour. A font index past the table falls back to the
    // first font.
    const size_t position = fontPosition(readU16(xfBytes(xf).constData() + kXfFontOffset));
    if (m_fonts.empty())
        return cell::color_index::kAutomatic;
    const QByteArray& font = m_fonts[position < m_fonts.size() ? position : 0];
    if (font.size() < kFontMinimumSize)
        return cell::color_index::kAutomatic;
    return cell::colorIndexOfPalette(readU16(font.constData() + kFontColorOffset));
}

uint16_t FormatTable::numberFormat(uint16_t xf) const { return readU16(xfBytes(xf).constData() + kXfFormatOffset); }

// The reference may point into m_xfs and does not survive an append, so the deriving methods take
// a copy before they add anything.
const QByteArray& FormatTable::xfBytes(uint16_t xf) const
{
    if (m_xfs.empty())
        throwDamaged(QStringLiteral("セルの書式（XF）レコードがありません"));
    return xf < m_xfs.size() ? m_xfs[xf] : missingXf();
}

uint16_t FormatTable::fontIndexFor(const QByteArray& font)
{
    // Fonts are compared byte for byte, so a match must agree in name, size and all else. With
    // four fonts loaded, a new one goes to position 4 and gets index 5.
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i] == font)
            return fontIndexOfPosition(i);
    m_fonts.push_back(font);
    return fontIndexOfPosition(m_fonts.size() - 1);
}

uint16_t FormatTable::xfIndexFor(const QByteArray& xf)
{
    for (size_t i = 0; i < m_xfs.size(); ++i)
        if (m_xfs[i] == xf)
            return static_cast<uint16_t>(i);
    // Padding comes only after the search has failed, so reusing a format adds nothing. It comes
    // before the limit check because the slots it fills count towards the limit.
    padPastReferencedXfs();
    if (m_xfs.size() >= kMaxXfCount)
        throwTooManyFormats();
    m_xfs.push_back(xf);
    m_xfDateStyles.push_back(styleOfFormat(readU16(xf.constData() + kXfFormatOffset)));
    return static_cast<uint16_t>(m_xfs.size() - 1);
}

// Cells that refer past the table keep showing what they showed: the slots
// up to the highest such index are filled with the format they were read
// with before anything new is added.
void FormatTable::padPastReferencedXfs()
{
    // With 10 formats and a highest reference of 15, slots 10 to 15 are filled and the next new
    // format gets index 16. The filled slots lie past the original count, so they are written out
    // as new records too.
    const size_t wanted = static_cast<size_t>(m_highestReferencedXf + 1);
    if (m_xfs.size() >= wanted)
        return;
    if (wanted > kMaxXfCount)
        throwTooManyFormats();
    m_xfs.resize(wanted, missingXf());
    m_xfDateStyles.resize(wanted, m_missingXfDateStyle);
}

uint16_t FormatTable::withFontColor(uint16_t xf, uint16_t paletteIndex)
{
    // The key is the format asked for, not the one it resolves to, so repeating the same request
    // for many cells skips both table searches.
    const auto key = std::make_pair(xf, paletteIndex);
    if (const auto cached = m_colorDerived.find(key); cached != m_colorDerived.end())
        return cached->second;
    QByteArray derived = asCellFormat(xfBytes(xf), xf);
    const size_t position = fontPosition(readU16(derived.constData() + kXfFontOffset));
    if (m_fonts.empty())
        throwDamaged(QStringLiteral("フォント（FONT）レコードがありません"));
    // A copy, because other formats may share this font and must keep their colour.
    QByteArray font = m_fonts[position < m_fonts.size() ? position : 0];
    if (font.size() < kFontMinimumSize)
        throwDamaged(QStringLiteral("フォント（FONT）レコードが短すぎます"));
    // The colour is already right, so the caller gets its own index back, even when that is a
    // style format or lies past the table.
    if (readU16(font.constData() + kFontColorOffset) == paletteIndex) {
        m_colorDerived.emplace(key, xf);
        return xf;
    }
    writeU16(font.data() + kFontColorOffset, paletteIndex);
    // The font has to be in the table first, since its index is part of the bytes xfIndexFor
    // compares.
    writeU16(derived.data() + kXfFontOffset, fontIndexFor(font));
    derived[kXfUsedAttributesOffset] = static_cast<char>(derived[kXfUsedAttributesOffset] | kUsedFont);
    const uint16_t result = xfIndexFor(derived);
    m_colorDerived.emplace(key, result);
    return result;
}

uint16_t FormatTable::withTextFormat(uint16_t xf)
{
    if (const auto cached = m_textDerived.find(xf); cached != m_textDerived.end())
        return cached->second;
    // Tested before asCellFormat, so a format that is already text is returned untouched and
    // nothing is appended.
    if (readU16(xfBytes(xf).constData() + kXfFormatOffset) == kTextFormatIndex) {
        m_textDerived.emplace(xf, xf);
        return xf;
    }
    QByteArray derived = asCellFormat(xfBytes(xf), xf);
    writeU16(derived.data() + kXfFormatOffset, kTextFormatIndex);
    derived[kXfUsedAttributesOffset] = static_cast<char>(derived[kXfUsedAttributesOffset] | kUsedNumberFormat);
    const uint16_t result = xfIndexFor(derived);
    m_textDerived.emplace(xf, result);
    return result;
}

QByteArray FormatTable::newFontRecords() const
{
    // Table order is what gave the fonts their indexes, so these records must follow the original
    // fonts in this same order. The result is empty when nothing was added.
    QByteArray out;
    for (size_t i = m_originalFonts; i < m_fonts.size(); ++i)
        appendRecord(out, record_type::kFont, m_fonts[i]);
    return out;
}

QByteArray FormatTable::newXfRecords() const
{
    QByteArray out;
    for (size_t i = m_originalXfs; i < m_xfs.size(); ++i)
        appendRecord(out, record_type::kXf, m_xfs[i]);
    return out;
}

}  // namespace nupera::xls
