#include "formats/xlsx/styles.h"

#include "formats/xls/format_derivation.h"
#include "formats/xlsx/byte_splice.h"
#include "formats/xlsx/namespaces.h"
#include "formats/xlsx/package_parts.h"
#include "formats/xlsx/start_tag.h"

#include <QStringList>

namespace nupera::xlsx {
namespace {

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
    const qsizetype rank = kStyleSheetOrder.indexOf(local);
    for (const XmlElement& child : root.children) {
        const qsizetype childRank = kStyleSheetOrder.indexOf(child.start.name.local);
        if (childRank > rank)
            return child.start.begin;
    }
    return root.endBegin;
}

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

}  // namespace

Styles::Styles()
{
    m_fonts.push_back(Font{kDefaultFont, 0, -1, true, -1, -1, kDefaultFont.indexOf("<name")});
    m_xfs.push_back(Xf{kDefaultXf, kDefaultXf.size(), 0, 0});
    m_originalFonts = m_fonts.size();
    m_originalXfs = m_xfs.size();
}

void Styles::readFont(const XmlElement& element, const QByteArray& bytes)
{
    Font font;
    const qsizetype base = element.start.begin;
    font.bytes = bytes.mid(base, element.end - base);
    font.insertAt = element.start.tagEnd - base;
    for (const XmlElement& child : element.children) {
        if (child.start.name.local == QLatin1String("sz"))
            font.insertAt = child.end - base;
        if (child.start.name.local != QLatin1String("color"))
            continue;
        font.automatic = false;
        font.colorBegin = child.start.begin - base;
        font.colorEnd = child.end - base;
        const int indexed = intAttribute(child.start, QLatin1String("indexed"), -1);
        font.indexed = indexed;
        font.automatic = isTrue(child.start.attribute(QLatin1String("auto"))) || indexed == kAutomaticIndexed;
        if (indexed >= 8 && indexed < 64)
            font.colorIndex = indexed - 7;
        else if (indexed >= 0 && indexed < 8)
            font.colorIndex = indexed + 1;  // the eight fixed colours repeat the palette's first
    }
    m_fonts.push_back(font);
}

void Styles::parse(const QByteArray& bytes, const QString& partName)
{
    const XmlElement root = parseXmlTree(bytes, partName);
    m_bytes = bytes;
    m_prefix = root.start.name.prefix;
    m_root = root.start;
    m_rootEndBegin = root.endBegin;
    m_fonts.clear();
    m_xfs.clear();
    for (const XmlElement& child : root.children) {
        const QString& local = child.start.name.local;
        if (local == QLatin1String("numFmts")) {
            for (const XmlElement* format : collectionItems(child, QLatin1String("numFmt")))
                m_formatCodes.insert(intAttribute(format->start, QLatin1String("numFmtId"), -1),
                                     format->start.attribute(QLatin1String("formatCode")));
        } else if (local == QLatin1String("fonts") && m_fontsElement.endBegin < 0) {
            m_fontsElement = {child.start, child.endBegin};
            for (const XmlElement* font : collectionItems(child, QLatin1String("font")))
                readFont(*font, bytes);
        } else if (local == QLatin1String("cellXfs") && m_xfsElement.endBegin < 0) {
            m_xfsElement = {child.start, child.endBegin};
            for (const XmlElement* xf : collectionItems(child, QLatin1String("xf")))
                m_xfs.push_back(Xf{bytes.mid(xf->start.begin, xf->end - xf->start.begin),
                                   xf->start.tagEnd - xf->start.begin,
                                   intAttribute(xf->start, QLatin1String("numFmtId")),
                                   intAttribute(xf->start, QLatin1String("fontId"))});
        }
    }
    if (m_fontsElement.endBegin < 0)
        m_fontsInsertAt = insertionPoint(root, QStringLiteral("fonts"));
    if (m_xfsElement.endBegin < 0)
        m_xfsInsertAt = insertionPoint(root, QStringLiteral("cellXfs"));
    m_originalFonts = m_fonts.size();
    m_originalXfs = m_xfs.size();
}

const Styles::Xf& Styles::xfAt(qsizetype xf) const
{
    static const Xf kDefault{kDefaultXf, kDefaultXf.size(), 0, 0};
    if (xf >= 0 && static_cast<size_t>(xf) < m_xfs.size())
        return m_xfs[static_cast<size_t>(xf)];
    return m_xfs.empty() ? kDefault : m_xfs.front();
}

const Styles::Font& Styles::fontAt(qsizetype font) const
{
    static const Font kDefault{kDefaultFont, 0, -1, true, -1, -1, kDefaultFont.indexOf("<name")};
    if (font >= 0 && static_cast<size_t>(font) < m_fonts.size())
        return m_fonts[static_cast<size_t>(font)];
    return m_fonts.empty() ? kDefault : m_fonts.front();
}

xls::DateStyle Styles::dateStyle(qsizetype xf) const
{
    const int format = xfAt(xf).numFmtId;
    const auto code = m_formatCodes.constFind(format);
    if (code != m_formatCodes.constEnd())
        return xls::dateStyleOfFormat(*code);
    return xls::dateStyleOfBuiltinFormat(format);
}

int Styles::colorIndex(qsizetype xf) const { return fontAt(xfAt(xf).fontId).colorIndex; }

bool Styles::hasTextFormat(qsizetype xf) const
{
    const int format = xfAt(xf).numFmtId;
    const auto code = m_formatCodes.constFind(format);
    return format == kTextNumberFormat || (code != m_formatCodes.constEnd() && *code == QLatin1String("@"));
}

qsizetype Styles::appendXf(const Xf& base, const QByteArray& tag, qsizetype fontId, int numFmtId)
{
    // Index 0 is the format of every cell without one: it must not become ours.
    if (m_xfs.empty())
        m_xfs.push_back(Xf{kDefaultXf, kDefaultXf.size(), 0, 0});
    m_xfs.push_back(Xf{tag + base.bytes.mid(base.tagEnd), tag.size(), numFmtId, fontId});
    return static_cast<qsizetype>(m_xfs.size()) - 1;
}

qsizetype Styles::withFontColor(qsizetype xf, int colorIndex)
{
    const uint16_t palette = xls::paletteIndexOfColorIndex(colorIndex);  // throws outside 0 … 56
    const auto known = m_colorDerived.find({xf, colorIndex});
    if (known != m_colorDerived.end())
        return known->second;
    const Xf& base = xfAt(xf);
    const Font& font = fontAt(base.fontId);
    if (palette == xls::kAutomaticColor ? font.automatic : font.indexed == palette)
        return xf;  // the cell shows that colour already
    const QByteArray colorPrefix = qualified(m_prefix, "color");
    const QByteArray color = palette == xls::kAutomaticColor
                                 ? '<' + colorPrefix + " auto=\"1\"/>"
                                 : '<' + colorPrefix + " indexed=\"" + QByteArray::number(palette) + "\"/>";
    QByteArray derived = font.bytes;
    if (font.colorBegin >= 0) {
        derived.replace(font.colorBegin, font.colorEnd - font.colorBegin, color);
    } else if (derived.endsWith("/>")) {
        derived = derived.chopped(2) + '>' + color + "</" + qualified(m_prefix, "font") + '>';  // `<font/>`
    } else {
        derived.insert(font.insertAt, color);
    }
    if (m_fonts.empty())
        m_fonts.push_back(Font{kDefaultFont, 0, -1, true, -1, -1, kDefaultFont.indexOf("<name")});
    qsizetype fontId;
    const auto same = m_newFonts.constFind(derived);
    if (same != m_newFonts.constEnd()) {
        fontId = *same;
    } else {
        m_fonts.push_back(Font{derived, colorIndex, palette == xls::kAutomaticColor ? -1 : int(palette),
                               palette == xls::kAutomaticColor, -1, -1, -1});
        fontId = static_cast<qsizetype>(m_fonts.size()) - 1;
        m_newFonts.insert(derived, fontId);
    }
    QByteArray tag = base.bytes.left(base.tagEnd);
    tag = withAttribute(withAttribute(tag, "fontId", QByteArray::number(fontId)), "applyFont", "1");
    const qsizetype result = appendXf(base, tag, fontId, base.numFmtId);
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
    const Xf& base = xfAt(xf);
    QByteArray tag = base.bytes.left(base.tagEnd);
    tag =
        withAttribute(withAttribute(tag, "numFmtId", QByteArray::number(kTextNumberFormat)), "applyNumberFormat", "1");
    const qsizetype result = appendXf(base, tag, base.fontId, kTextNumberFormat);
    m_textDerived[xf] = result;
    return result;
}

QByteArray Styles::written(const QString& mainNamespace) const
{
    QByteArray fonts, xfs;
    for (size_t i = m_originalFonts; i < m_fonts.size(); ++i)
        fonts += m_fonts[i].bytes;
    for (size_t i = m_originalXfs; i < m_xfs.size(); ++i)
        xfs += m_xfs[i].bytes;
    const QByteArray fontsName = qualified(m_prefix, "fonts");
    const QByteArray xfsName = qualified(m_prefix, "cellXfs");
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
        if (items.isEmpty())
            return;
        if (element.endBegin < 0) {
            missing[insertAt] +=
                '<' + name + " count=\"" + QByteArray::number(qsizetype(total)) + "\">" + items + "</" + name + '>';
            return;
        }
        const QByteArray tag = m_bytes.mid(element.start.begin, element.start.tagEnd - element.start.begin);
        if (!element.start.attribute(QLatin1String("count")).isNull()) {
            const QByteArray counted = withAttribute(tag, "count", QByteArray::number(qsizetype(total)));
            if (element.endBegin == element.start.begin) {  // `<fonts …/>`
                splice.replace(element.start.begin, element.start.tagEnd,
                               counted.chopped(2) + '>' + items + "</" + name + '>');
                return;
            }
            splice.replace(element.start.begin, element.start.tagEnd, counted);
        }
        splice.appendChild(element.start, element.endBegin, items);
    };
    addTo(m_fontsElement, m_fontsInsertAt, fontsName, fonts, m_fonts.size());
    addTo(m_xfsElement, m_xfsInsertAt, xfsName, xfs, m_xfs.size());
    for (auto& [at, bytes] : missing) {
        if (at == m_rootEndBegin)
            splice.appendChild(m_root, m_rootEndBegin, std::move(bytes));  // also into `<styleSheet/>`
        else
            splice.insert(at, std::move(bytes));
    }
    return splice.apply(m_bytes);
}

}  // namespace nupera::xlsx
