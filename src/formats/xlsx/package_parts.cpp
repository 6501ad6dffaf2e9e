/*
 * Reads relationship parts and the content types into lists that keep the byte range of each
 * element, and makes changed versions by adding, replacing or cutting bytes in a copy of the
 * original, so that the rest of the part stays as it was. The editing methods return the new bytes
 * and leave the object as it is. A further change on top of the first therefore needs an object
 * built from the bytes returned.
 */
#include "formats/xlsx/package_parts.h"

#include "formats/xlsx/byte_splice.h"
#include "formats/xlsx/xlsx_errors.h"
#include "formats/xlsx/xml_text.h"
#include "formats/xlsx/zip_package.h"

#include <QSet>

namespace nupera::xlsx {
namespace {

// The kinds in `relationship` begin with a slash, so these two end without one and join with them
// into a full type.
const QString kTransitionalRelationships =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString kStrictRelationships = QStringLiteral("http://purl.oclc.org/ooxml/officeDocument/relationships");

// Keeps the closing slash, so that a relative target can be put right behind it. A name without a
// slash gives an empty folder.
QString folderOf(const QString& partName) { return partName.left(partName.lastIndexOf(u'/') + 1); }

}  // namespace

QByteArray qualified(const QString& prefix, const char* local)
{
    // "x" and "Override" give "x:Override"; without a prefix the local name stands alone.
    return prefix.isEmpty() ? QByteArray(local) : prefix.toUtf8() + ':' + local;
}

bool isRelationshipType(const QString& type, QLatin1String kind)
{
    return type == kTransitionalRelationships + kind || type == kStrictRelationships + kind;
}

QString relationshipsPartOf(const QString& partName)
{
    if (partName == QLatin1String("/"))
        return QStringLiteral("/_rels/.rels");
    const qsizetype slash = partName.lastIndexOf(u'/');
    return partName.left(slash + 1) + QLatin1String("_rels/") + partName.mid(slash + 1) + QLatin1String(".rels");
}

// From "/xl/workbook.xml", "worksheets/a.xml" becomes "/xl/worksheets/a.xml" and "../b.xml"
// becomes "/b.xml". The result begins with a slash even when no segment is left, so it is never
// empty, and an empty target in a Relationship can stand for an external one.
QString resolveTarget(const QString& sourcePart, const QString& target)
{
    QString path = target;
    path.replace(u'\\', u'/');
    // A target that begins with a slash is absolute already: the source part does not matter.
    if (!path.startsWith(u'/'))
        path = folderOf(sourcePart == QLatin1String("/") ? QStringLiteral("/") : sourcePart) + path;
    QStringList resolved;
    for (const QString& segment : path.split(u'/', Qt::SkipEmptyParts)) {
        if (segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            // At the root there is nothing to go up from, so a further ".." is dropped.
            if (!resolved.isEmpty())
                resolved.removeLast();
            continue;
        }
        resolved.append(segment);
    }
    return u'/' + resolved.join(u'/');
}

Relationships::Relationships(const QByteArray& bytes, const QString& source, const QString& partName) : m_bytes(bytes)
{
    const XmlElement root = parseXmlTree(bytes, partName);
    m_root = root.start;
    m_rootEndBegin = root.endBegin;
    m_prefix = root.start.name.prefix;
    QSet<QString> ids;
    for (const XmlElement& element : root.children) {
        // Matched on the local name, so any prefix will do.
        if (element.start.name.local != QLatin1String("Relationship"))
            continue;
        Relationship item;
        item.id = element.start.attribute(QLatin1String("Id"));
        item.type = element.start.attribute(QLatin1String("Type"));
        // One type in the strict namespace marks the whole part as strict, and withAdded then
        // writes its types there.
        m_strict = m_strict || item.type.startsWith(kStrictRelationships);
        if (element.start.attribute(QLatin1String("TargetMode")) != QLatin1String("External"))
            item.target = resolveTarget(source, element.start.attribute(QLatin1String("Target")));
        // From the start tag to the end of the element: just what withRemoved cuts out.
        item.begin = element.start.begin;
        item.end = element.end;
        m_items.push_back(item);
    }
}

std::optional<Relationship> Relationships::firstOfType(QLatin1String kind) const
{
    // The order is that of the file. External relationships are passed over, as they lead to no
    // part; byId does return them.
    for (const Relationship& item : m_items)
        if (isRelationshipType(item.type, kind) && !item.target.isEmpty())
            return item;
    return std::nullopt;
}

std::optional<Relationship> Relationships::byId(const QString& id) const
{
    for (const Relationship& item : m_items)
        if (item.id == id)
            return item;
    return std::nullopt;
}

// `type` is only the ending, such as "/worksheet": the namespace is put before it here. The target
// is written as given, not resolved.
QByteArray Relationships::withAdded(const QString& type, const QString& relativeTarget)
{
    QString id;
    // Starts at the count + 1, which is free when the ids run from rId1 without gaps. With rId1
    // and rId3 it tries rId3, finds it taken and settles on rId4.
    for (int n = static_cast<int>(m_items.size()) + 1;; ++n) {
        id = QStringLiteral("rId%1").arg(n);
        if (!byId(id))
            break;
    }
    const QByteArray element = '<' + qualified(m_prefix, "Relationship") + " Id=\"" + escapeXml(id) + "\" Type=\"" +
                               escapeXml((m_strict ? kStrictRelationships : kTransitionalRelationships) + type) +
                               "\" Target=\"" + escapeXml(relativeTarget) + "\"/>";
    ByteSplice splice;
    splice.appendChild(m_root, m_rootEndBegin, element);
    return splice.apply(m_bytes);
}

QByteArray Relationships::withRemoved(const QString& id) const
{
    QByteArray changed = m_bytes;
    // The ranges were taken from m_bytes, so they fit the fresh copy, and one cut is made at most.
    // An unknown id gives the part unchanged.
    for (const Relationship& item : m_items)
        if (item.id == id)
            return changed.remove(item.begin, item.end - item.begin);
    return changed;
}

ContentTypes::ContentTypes(const QByteArray& bytes) : m_bytes(bytes)
{
    const XmlElement root = parseXmlTree(bytes, QStringLiteral("[Content_Types].xml"));
    m_root = root.start;
    m_rootEndBegin = root.endBegin;
    m_prefix = root.start.name.prefix;
    for (const XmlElement& element : root.children) {
        const QString type = element.start.attribute(QLatin1String("ContentType"));
        if (element.start.name.local == QLatin1String("Default")) {
            const QString extension = element.start.attribute(QLatin1String("Extension"));
            // The folded extension is what typeOf compares; the range covers the whole element.
            m_defaults.push_back({extension.toCaseFolded(), extension, type, element.start.begin, element.end});
        } else if (element.start.name.local == QLatin1String("Override")) {
            const QString part = element.start.attribute(QLatin1String("PartName"));
            // The name is kept as written beside its key, for partsOfType to give back.
            m_overrides.push_back({partKey(part), part, type, element.start.begin, element.end});
        }
    }
}

QString ContentTypes::typeOf(const QString& partName) const
{
    const QString key = partKey(partName);
    // An Override speaks for one part and goes before the Default of its extension.
    for (const Entry& entry : m_overrides)
        if (entry.key == key)
            return entry.type;
    // "/xl/workbook.xml" gives "xml". Without a dot, -1 + 1 = 0 leaves the whole key to be
    // compared.
    const QString extension = key.mid(key.lastIndexOf(u'.') + 1);
    for (const Entry& entry : m_defaults)
        if (entry.key == extension)
            return entry.type;
    return QString();
}

std::vector<QString> ContentTypes::partsOfType(const QString& contentType) const
{
    std::vector<QString> parts;
    for (const Entry& entry : m_overrides)
        if (entry.type == contentType)
            parts.push_back(entry.name);
    return parts;
}

QByteArray ContentTypes::withOverride(const QString& partName, const QString& contentType) const
{
    const QByteArray element = '<' + qualified(m_prefix, "Override") + " PartName=\"" + escapeXml(partName) +
                               "\" ContentType=\"" + escapeXml(contentType) + "\"/>";
    QByteArray changed = m_bytes;
    // An Override the part already has is replaced where it stands, since adding another would
    // name the part twice.
    for (const Entry& entry : m_overrides)
        if (entry.key == partKey(partName))
            return changed.replace(entry.begin, entry.end - entry.begin, element);
    ByteSplice splice;
    splice.appendChild(m_root, m_rootEndBegin, element);
    return splice.apply(m_bytes);
}

// The part can still have a type afterwards, from the Default of its extension. A part without an
// Override gives the bytes unchanged.
QByteArray ContentTypes::withoutOverride(const QString& partName) const
{
    QByteArray changed = m_bytes;
    for (const Entry& entry : m_overrides)
        if (entry.key == partKey(partName))
            return changed.remove(entry.begin, entry.end - entry.begin);
    return changed;
}

}  // namespace nupera::xlsx
