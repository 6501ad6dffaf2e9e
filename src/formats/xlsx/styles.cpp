/*
 * Turns the styles part into lists of fonts and cell formats in which an entry's position is the
 * id that refers to it, so existing entries are never moved or removed and new ones go at the end.
 * parse() records byte offsets and comparison keys; withFontColor() and withTextFormat() follow a
 * cell format to its font or number format, edit a copy's bytes and fields together, and look the
 * result up by key before appending it. written() then splices the entries past the original
 * counts into the bytes kept by parse(), or builds a whole part when none was parsed. parse() has
 * to come before the first derivation, because remembered results are indexes into the lists it
 * replaces.
 */
#include "formats/xlsx/styles.h"

#include "formats/cell/color_index.h"
#include "formats/xlsx/byte_splice.h"
#include "formats/xlsx/namespaces.h"
#include "formats/xlsx/package_parts.h"
#include "formats/xlsx/start_tag.h"
#include "formats/xlsx/xlsx_errors.h"

#include <QByteArrayList>
#include <QStringList>

#include <algorithm>

namespace nupera::xlsx {
namespace {

// Entry 0 of a new part: the constructor reads these two constants into the lists and written()
// emits the same text, so the list and the output agree on what index 0 is.
const QByteArray kDefaultFont = "<font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>";
const QByteArray kDefaultXf = "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
constexpr int kAutomaticIndexed = 64;  // the system foreground

// Children of <styleSheet> in their fixed order.
const QStringList kStyleSheetOrder = {
    QStringLiteral("numFmts"),      QStringLiteral("fonts"),   QStringLiteral("fills"),      QStringLiteral("borders"),
    QStringLiteral("cellStyleXfs"), QStringLiteral("cellXfs"), QStringLiteral("cellStyles"), QStringLiteral("dxfs"),
    QStringLiteral("tableStyles"),  QStringLiteral("colors"),  QStringLiteral("extLst")};

// Where a missing child goes: before the first child that comes after it.
qsizetype insertionPoint(const XmlElement& root, const QString& local)
{
    // For a missing cellXfs the rank is 5: fonts (1) and borders (3) are passed over, and the
    // position returned is that of cellStyles (6) if it is there.
    const qsizetype rank = kStyleSheetOrder.indexOf(local);
    for (const XmlElement& child : root.children) {
        // An element that is not in the list has rank -1, so it never counts as coming later and
        // is passed over.
        const qsizetype childRank = kStyleSheetOrder.indexOf(child.start.name.local);
        if (childRank > rank)
            return child.start.begin;
    }
    return root.endBegin;
}

// A missing attribute and one that is not a whole number both give the fallback.
int intAttribute(const XmlStart& start, QLatin1String name, int fallback = 0)
{
    bool ok = false;
    const int value = start.attribute(name).toInt(&ok);
    return ok ? value : fallback;
}

bool isTrue(const QString& value) { return value == QLatin1String("1") || value == QLatin1String("true"); }

// The items of a collection as a reader that honours markup compatibility
// counts them: an mc:AlternateContent is one item, its fallback's (or first
// choice's) element.
std::vector<const XmlElement*> collectionItems(const XmlElement& collection, QLatin1String local)
{
    std::vector<const XmlElement*> items;
    for (const XmlElement& child : collection.children) {
        if (child.start.name.local == local && isMainNamespace(child.start.name.ns)) {
            items.push_back(&child);
        } else if (child.start.name.ns == kMarkupCompatibilityNamespace &&
                   child.start.name.local == QLatin1String("AlternateContent")) {
            // The first matching element is taken, and one inside a Fallback replaces it. Exactly
            // one pointer is added however many branches match, as a second would shift the index
            // of the entries after it. The pointers lead into the caller's tree and last no longer
            // than it does.
            const XmlElement* chosen = nullptr;
            for (const XmlElement& branch : child.children) {
                for (const XmlElement& inner : branch.children)
                    if (inner.start.name.local == local &&
                        (chosen == nullptr || branch.start.name.local == QLatin1String("Fallback")))
                        chosen = &inner;
            }
            if (chosen != nullptr)
                items.push_back(chosen);
        }
    }
    return items;
}

// An attribute without a namespace gets a key that starts with the bar, such as "|fontId";
// colorKey() spells out the same form by hand.
QByteArray attributeKey(const QString& ns, const QString& local) { return (ns + u'|' + local).toUtf8(); }

// A child of a font as two fonts are compared: its name, its attributes in
// any order, and what it holds.
QByteArray childKey(const XmlElement& child, const QByteArray& bytes)
{
    QByteArrayList attributes;
    for (const XmlAttribute& attribute : child.start.attributes())
        attributes << attributeKey(attribute.ns, attribute.local) + '=' + attribute.value.toUtf8();
    // Sorting makes attribute order irrelevant: a colour element with indexed="10" gives
    // "color{|indexed=10}" whatever its prefix, since just the local name goes in.
    std::sort(attributes.begin(), attributes.end());
    QByteArray key = child.start.name.local.toUtf8() + '{' + attributes.join(' ') + '}';
    // An element written as an empty tag has endBegin equal to its start, so there is no content
    // to add. Content that exists is compared byte for byte.
    if (child.endBegin > child.start.begin)
        key += bytes.mid(child.start.tagEnd, child.endBegin - child.start.tagEnd);
    return key;
}

// Has to equal what childKey() yields for the colour element that withFontColor() writes;
// otherwise a derived font would not be matched with an equal one read from the file.
QByteArray colorKey(uint16_t palette)
{
    return palette == cell::kAutomaticPalette ? QByteArray("color{|auto=1}")
                                              : "color{|indexed=" + QByteArray::number(palette) + '}';
}

// The children in any order.
QByteArray fontKey(std::vector<QByteArray> children)
{
    // Sorts its own copy. The font's own list has to keep its order, because colorChild is an
    // index into it.
    std::sort(children.begin(), children.end());
    QByteArray key;
    for (const QByteArray& child : children)
        key += child + '\n';
    return key;
}

// The attributes in any order, then what the element holds (its end tag included).
QByteArray xfKey(const std::map<QByteArray, QByteArray>& attributes, const QByteArray& bytes, qsizetype tagEnd)
{
    // The map already iterates in name order. An empty tag adds nothing after the blank line,
    // while a format with children adds their bytes and its end tag.
    QByteArray key;
    for (const auto& [name, value] : attributes)
        key += name + '=' + value + '\n';
    return key + '\n' + bytes.mid(tagEnd);
}

}  // namespace

// Starts with one default font and one default format, both counted as original, so isChanged()
// stays false until something is appended.
Styles::Styles()
{
    m_fonts.push_back(readFont(parseXmlTree(kDefaultFont, QStringLiteral("styles")), kDefaultFont));
    m_xfs.push_back(readXf(parseXmlTree(kDefaultXf, QStringLiteral("styles")), kDefaultXf));
    m_fontIds.insert(fontKey(m_fonts.front().children), 0);
    m_xfIds.insert(xfKey(m_xfs.front().attributes, kDefaultXf, kDefaultXf.size()), 0);
    m_originalFonts = m_fonts.size();
    m_originalXfs = m_xfs.size();
}

Styles::Xf Styles::readXf(const XmlElement& element, const QByteArray& bytes)
{
    // Offsets are made relative to the element, since bytes holds just that element and is edited
    // and written on its own. An absent numFmtId or fontId reads as 0.
    Xf xf;
    const qsizetype base = element.start.begin;
    xf.bytes = bytes.mid(base, element.end - base);
    xf.tagEnd = element.start.tagEnd - base;
    xf.numFmtId = intAttribute(element.start, QLatin1String("numFmtId"));
    xf.fontId = intAttribute(element.start, QLatin1String("fontId"));
    for (const XmlAttribute& attribute : element.start.attributes())
        xf.attributes[attributeKey(attribute.ns, attribute.local)] = attribute.value.toUtf8();
    return xf;
}

Styles::Font Styles::readFont(const XmlElement& element, const QByteArray& bytes)
{
    Font font;
    const qsizetype base = element.start.begin;
    font.bytes = bytes.mid(base, element.end - base);
    // A colour would go right after the start tag, or right after the size element once one is
    // found below.
    font.insertAt = element.start.tagEnd - base;
    for (const XmlElement& child : element.children) {
        font.children.push_back(childKey(child, bytes));
        if (child.start.name.local == QLatin1String("sz"))
            font.insertAt = child.end - base;
        if (child.start.name.local != QLatin1String("color"))
            continue;
        font.colorChild = static_cast<qsizetype>(font.children.size()) - 1;
        font.automatic = false;
        font.colorBegin = child.start.begin - base;
        font.colorEnd = child.end - base;
        const int indexed = intAttribute(child.start, QLatin1String("indexed"), -1);
        font.indexed = indexed;
        // Set again for a font that has a colour child: indexed 64 or a true auto counts as
        // automatic, while an RGB or theme colour leaves automatic false and indexed at -1. With
        // indexed 10, automatic is false and colorIndex is 3.
        font.automatic = isTrue(child.start.attribute(QLatin1String("auto"))) || indexed == kAutomaticIndexed;
        font.colorIndex = cell::colorIndexOfPalette(indexed);
    }
    return font;
}

void Styles::parse(const QByteArray& bytes, const QString& partName)
{
    const XmlElement root = parseXmlTree(bytes, partName);
    // The offsets recorded below point into these bytes, and their presence is what makes
    // existed() true.
    m_bytes = bytes;
    m_prefix = root.start.name.prefix;
    m_root = root.start;
    m_rootEndBegin = root.endBegin;
    // Drops the constructor's defaults. A part without fonts or cell formats therefore leaves the
    // list empty, which xfAt(), fontAt() and the two id functions allow for.
    m_fonts.clear();
    m_xfs.clear();
    m_fontIds.clear();
    m_xfIds.clear();
    for (const XmlElement& child : root.children) {
        const QString& local = child.start.name.local;
        if (local == QLatin1String("numFmts")) {
            // A code is stored under its id, and a later entry with the same id replaces the
            // earlier one.
            for (const XmlElement* format : collectionItems(child, QLatin1String("numFmt")))
                m_formatCodes.insert(intAttribute(format->start, QLatin1String("numFmtId"), -1),
                                     format->start.attribute(QLatin1String("formatCode")));
        } else if (local == QLatin1String("fonts") && m_fontsElement.endBegin < 0) {
            // Setting endBegin also closes this branch, so a second element of the same name is
            // ignored and cannot shift the ids.
            m_fontsElement = {child.start, child.endBegin};
            for (const XmlElement* font : collectionItems(child, QLatin1String("font"))) {
                m_fonts.push_back(readFont(*font, bytes));
                const QByteArray key = fontKey(m_fonts.back().children);
                // An equal font still takes its own place in the list, because ids are positions;
                // the key keeps pointing at the first one.
                if (!m_fontIds.contains(key))
                    m_fontIds.insert(key, qsizetype(m_fonts.size()) - 1);
            }
        } else if (local == QLatin1String("cellXfs") && m_xfsElement.endBegin < 0) {
            m_xfsElement = {child.start, child.endBegin};
            for (const XmlElement* xf : collectionItems(child, QLatin1String("xf"))) {
                m_xfs.push_back(readXf(*xf, bytes));
                const Xf& read = m_xfs.back();
                const QByteArray key = xfKey(read.attributes, read.bytes, read.tagEnd);
                if (!m_xfIds.contains(key))
                    m_xfIds.insert(key, qsizetype(m_xfs.size()) - 1);
            }
        }
    }
    if (m_fontsElement.endBegin < 0)
        m_fontsInsertAt = insertionPoint(root, QStringLiteral("fonts"));
    if (m_xfsElement.endBegin < 0)
        m_xfsInsertAt = insertionPoint(root, QStringLiteral("cellXfs"));
    // Whatever is appended from here on is new, and written() emits just the entries past these
    // counts.
    m_originalFonts = m_fonts.size();
    m_originalXfs = m_xfs.size();
}

// An index outside the list, negative ones included, gives the first format, or the built-in
// default when the list is empty. The reference may point into m_xfs, so it must not be used after
// something is appended there.
const Styles::Xf& Styles::xfAt(qsizetype xf) const
{
    static const Xf kDefault = readXf(parseXmlTree(kDefaultXf, QStringLiteral("styles")), kDefaultXf);
    if (xf >= 0 && static_cast<size_t>(xf) < m_xfs.size())
        return m_xfs[static_cast<size_t>(xf)];
    return m_xfs.empty() ? kDefault : m_xfs.front();
}

const Styles::Font& Styles::fontAt(qsizetype font) const
{
    static const Font kDefault = readFont(parseXmlTree(kDefaultFont, QStringLiteral("styles")), kDefaultFont);
    if (font >= 0 && static_cast<size_t>(font) < m_fonts.size())
        return m_fonts[static_cast<size_t>(font)];
    return m_fonts.empty() ? kDefault : m_fonts.front();
}

cell::DateStyle Styles::dateStyle(qsizetype xf) const
{
    const int format = xfAt(xf).numFmtId;
    const auto code = m_formatCodes.constFind(format);
    // A code from the part wins over the built-in meaning of the same id.
    if (code != m_formatCodes.constEnd())
        return cell::dateStyleOfFormat(*code);
    return cell::dateStyleOfBuiltinFormat(format);
}

int Styles::colorIndex(qsizetype xf) const { return fontAt(xfAt(xf).fontId).colorIndex; }

bool Styles::hasTextFormat(qsizetype xf) const
{
    const int format = xfAt(xf).numFmtId;
    const auto code = m_formatCodes.constFind(format);
    // Text is either the built-in id or a custom format whose code is exactly "@".
    return format == kTextNumberFormat || (code != m_formatCodes.constEnd() && *code == QLatin1String("@"));
}

void Styles::checkRoomForXf() const
{
    // Counts the filler entries that xfIdFor() may add as well. With 5 formats and a cell
    // referring to index 10, the new format would be the 12th: max(5, 11) + 1. A list of 63,999
    // still has room for one, a list of 64,000 has none.
    if (std::max(static_cast<qsizetype>(m_xfs.size()), m_highestReferencedXf + 1) + 1 > kMaxCellFormats)
        throw Error(ErrorCode::TooManyCellFormats,
                    QStringLiteral("セルの書式の数が Excel の上限（64,000）を超えるため、書式を変更できません。"));
}

qsizetype Styles::xfIdFor(Xf xf)
{
    const QByteArray key = xfKey(xf.attributes, xf.bytes, xf.tagEnd);
    if (const auto same = m_xfIds.constFind(key); same != m_xfIds.constEnd())
        return *same;
    // Index 0 is the format of every cell without one: it must not become
    // ours; nor may the indexes past the list that cells refer to, which
    // get copies of it.
    const Xf fallback = xfAt(0);
    if (m_xfs.empty())
        m_xfIds.insert(xfKey(fallback.attributes, fallback.bytes, fallback.tagEnd), 0);
    // With 3 formats and a highest reference of 4, copies of the default take indexes 3 and 4 and
    // the new format gets 5. Without them the new format would land on index 3 and change the look
    // of cells that already refer to it.
    while (m_xfs.empty() || static_cast<qsizetype>(m_xfs.size()) <= m_highestReferencedXf)
        m_xfs.push_back(fallback);
    // Asked again because an empty list has just gained the default, which may be the very format
    // wanted.
    if (const auto same = m_xfIds.constFind(key); same != m_xfIds.constEnd())
        return *same;
    m_xfs.push_back(std::move(xf));
    const qsizetype index = static_cast<qsizetype>(m_xfs.size()) - 1;
    m_xfIds.insert(key, index);
    return index;
}

qsizetype Styles::fontIdFor(Font font)
{
    const QByteArray key = fontKey(font.children);
    if (const auto same = m_fontIds.constFind(key); same != m_fontIds.constEnd())
        return *same;
    if (m_fonts.empty()) {
        // In an empty list index 0 has to be the default first, since formats without a usable
        // fontId fall back to it. The new font then gets index 1, unless it equals the default.
        m_fonts.push_back(fontAt(0));
        m_fontIds.insert(fontKey(m_fonts.front().children), 0);
        if (const auto same = m_fontIds.constFind(key); same != m_fontIds.constEnd())
            return *same;
    }
    m_fonts.push_back(std::move(font));
    const qsizetype index = static_cast<qsizetype>(m_fonts.size()) - 1;
    m_fontIds.insert(key, index);
    return index;
}

Styles::Xf Styles::derivedXf(const Xf& base, const QByteArray& name, const QByteArray& value,
                             const QByteArray& applyFlag) const
{
    Xf derived = base;
    // The bytes are what gets written and the attribute map is what gets compared, so both receive
    // the same two changes. The numFmtId and fontId fields are left as in the base; the caller
    // sets the one it changed.
    const QByteArray tag = withAttribute(withAttribute(base.bytes.left(base.tagEnd), name, value), applyFlag, "1");
    derived.bytes = tag + base.bytes.mid(base.tagEnd);
    derived.tagEnd = tag.size();
    derived.attributes[attributeKey(QString(), QString::fromLatin1(name))] = value;
    derived.attributes[attributeKey(QString(), QString::fromLatin1(applyFlag))] = "1";
    return derived;
}

qsizetype Styles::withFontColor(qsizetype xf, int colorIndex)
{
    // Done before anything else, so an invalid index throws with nothing touched. ColorIndex 3
    // becomes palette index 10.
    const uint16_t palette = cell::paletteIndexOfColorIndex(colorIndex);  // throws outside 0 … 56
    const auto known = m_colorDerived.find({xf, colorIndex});
    if (known != m_colorDerived.end())
        return known->second;
    const Xf& base = xfAt(xf);
    const Font& font = fontAt(base.fontId);
    if (palette == cell::kAutomaticPalette ? font.automatic : font.indexed == palette)
        return xf;  // the cell shows that colour already
    // Has to come before fontIdFor(), or a full list would throw after a font had already been
    // appended.
    checkRoomForXf();
    // The new elements take the root's prefix, so that they fall in the same namespace as their
    // neighbours.
    const QByteArray colorPrefix = qualified(m_prefix, "color");
    const QByteArray color = palette == cell::kAutomaticPalette
                                 ? '<' + colorPrefix + " auto=\"1\"/>"
                                 : '<' + colorPrefix + " indexed=\"" + QByteArray::number(palette) + "\"/>";
    Font derived = font;
    // Three cases: an existing colour is replaced where it stands, an empty font tag is opened up
    // to hold one, and otherwise the colour goes in at insertAt.
    if (font.colorBegin >= 0) {
        derived.bytes.replace(font.colorBegin, font.colorEnd - font.colorBegin, color);
    } else if (derived.bytes.endsWith("/>")) {
        // Taken before the bytes change: in a 7-byte empty font tag this is 6, which is where the
        // colour starts once the two closing characters have become one.
        derived.colorBegin = derived.bytes.size() - 1;  // `<font/>`
        derived.bytes = derived.bytes.chopped(2) + '>' + color + "</" + qualified(m_prefix, "font") + '>';
    } else {
        derived.colorBegin = font.insertAt;
        derived.bytes.insert(font.insertAt, color);
    }
    derived.colorEnd = derived.colorBegin + color.size();
    // Keeps the comparison list in step with the edited bytes, as fontIdFor() looks at the list
    // alone.
    if (derived.colorChild >= 0) {
        derived.children[static_cast<size_t>(derived.colorChild)] = colorKey(palette);
    } else {
        derived.colorChild = static_cast<qsizetype>(derived.children.size());
        derived.children.push_back(colorKey(palette));
    }
    // The derived font can be the base of a later change, so its fields must read as if it had
    // been parsed from the new bytes.
    derived.colorIndex = colorIndex;
    derived.indexed = palette == cell::kAutomaticPalette ? -1 : int(palette);
    derived.automatic = palette == cell::kAutomaticPalette;
    const qsizetype fontId = fontIdFor(std::move(derived));
    // The format needs the font's id, so the font comes first. Adding it grew m_fonts alone, so
    // base still refers to a live entry; after xfIdFor() it might not.
    Xf derivedFormat = derivedXf(base, "fontId", QByteArray::number(fontId), "applyFont");
    derivedFormat.fontId = fontId;
    const qsizetype result = xfIdFor(std::move(derivedFormat));
    m_colorDerived[{xf, colorIndex}] = result;
    return result;
}

qsizetype Styles::withTextFormat(qsizetype xf)
{
    if (hasTextFormat(xf))
        return xf;
    const auto known = m_textDerived.find(xf);
    if (known != m_textDerived.end())
        return known->second;
    // As with colours, the room is checked before anything is added, and the result is remembered
    // per source format so that further cells with it skip the work.
    checkRoomForXf();
    Xf derived = derivedXf(xfAt(xf), "numFmtId", QByteArray::number(kTextNumberFormat), "applyNumberFormat");
    derived.numFmtId = kTextNumberFormat;
    const qsizetype result = xfIdFor(std::move(derived));
    m_textDerived[xf] = result;
    return result;
}

QByteArray Styles::written(const QString& mainNamespace) const
{
    QByteArray fonts, xfs;
    // Starts at the original count, so fillers and defaults added to an empty or short list are
    // written along with the derived entries.
    for (size_t i = m_originalFonts; i < m_fonts.size(); ++i)
        fonts += m_fonts[i].bytes;
    for (size_t i = m_originalXfs; i < m_xfs.size(); ++i)
        xfs += m_xfs[i].bytes;
    const QByteArray fontsName = qualified(m_prefix, "fonts");
    const QByteArray xfsName = qualified(m_prefix, "cellXfs");
    // The default font and format are counted as original and so are missing from the two strings;
    // they are written from the constants, and the counts cover them too. The two fills are the
    // pair Excel reserves at indexes 0 and 1, and cellStyleXfs supplies the entry that xfId 0
    // points to.
    if (!existed())
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<styleSheet xmlns=\"" +
               mainNamespace.toUtf8() + "\"><fonts count=\"" + QByteArray::number(qsizetype(m_fonts.size())) + "\">" +
               kDefaultFont + fonts +
               "</fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
               "patternType=\"gray125\"/></fill></fills><borders count=\"1\"><border><left/><right/><top/><bottom/>"
               "<diagonal/></border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" "
               "fillId=\"0\" borderId=\"0\"/></cellStyleXfs><cellXfs count=\"" +
               QByteArray::number(qsizetype(m_xfs.size())) + "\">" + kDefaultXf + xfs +
               "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
               "</cellStyles></styleSheet>";
    ByteSplice splice;
    // Missing collections by where they go; the root's end may take two.
    std::map<qsizetype, QByteArray> missing;
    auto addTo = [&](const Collection& element, qsizetype insertAt, const QByteArray& name, const QByteArray& items,
                     size_t total) {
        // A collection that gained nothing keeps its bytes, its count included.
        if (items.isEmpty())
            return;
        if (element.endBegin < 0) {
            missing[insertAt] +=
                '<' + name + " count=\"" + QByteArray::number(qsizetype(total)) + "\">" + items + "</" + name + '>';
            return;
        }
        const QByteArray tag = m_bytes.mid(element.start.begin, element.start.tagEnd - element.start.begin);
        // The count is optional in the format, so it is updated where it exists and not added
        // where it does not.
        if (!element.start.attribute(QLatin1String("count")).isNull()) {
            const QByteArray counted = withAttribute(tag, "count", QByteArray::number(qsizetype(total)));
            if (element.endBegin == element.start.begin) {  // `<fonts …/>`
                // The tag is opened and filled in a single replacement. Going on to appendChild()
                // would edit the same tag a second time.
                splice.replace(element.start.begin, element.start.tagEnd,
                               counted.chopped(2) + '>' + items + "</" + name + '>');
                return;
            }
            splice.replace(element.start.begin, element.start.tagEnd, counted);
        }
        splice.appendChild(element.start, element.endBegin, items);
    };
    // Fonts go first: when both collections are missing and belong at the same place, their text
    // is joined in call order, and fonts must precede cellXfs.
    addTo(m_fontsElement, m_fontsInsertAt, fontsName, fonts, m_fonts.size());
    addTo(m_xfsElement, m_xfsInsertAt, xfsName, xfs, m_xfs.size());
    for (auto& [at, bytes] : missing) {
        if (at == m_rootEndBegin)
            splice.appendChild(m_root, m_rootEndBegin, std::move(bytes));  // also into `<styleSheet/>`
        else
            splice.insert(at, std::move(bytes));
    }
    // The positions given to the splice are offsets into the bytes as parsed, so the edits are
    // applied to those bytes together and not one after another.
    return splice.apply(m_bytes);
}

}  // namespace nupera::xlsx
