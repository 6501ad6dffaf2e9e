/*
 * Holds the shared texts from the reading of the part to its save. Parsing records where the
 * root's start tag and end lie, and lookups then append new texts behind the items read. A save
 * keeps the original bytes around those recorded places and changes only the root's counts and the
 * items before its end. The offsets therefore belong to the bytes as read, whether they are kept
 * plain or packed.
 */
#include "formats/xlsx/shared_strings.h"

#include "formats/xlsx/byte_splice.h"
#include "formats/xlsx/namespaces.h"
#include "formats/xlsx/package_parts.h"
#include "formats/xlsx/shared_string_items.h"
#include "formats/xlsx/shared_string_pieces.h"
#include "formats/xlsx/start_tag.h"
#include "formats/xlsx/xlsx_errors.h"
#include "formats/xlsx/xml_reader.h"
#include "formats/xlsx/xml_text.h"

#include <QRegularExpression>

#include <algorithm>

namespace nupera::xlsx {

qsizetype mostSharedStrings(qint64 worksheetBytes)
{
    // Worksheets of 42,000,000 bytes allow 2,000,000 items. 21,000,000 bytes would give 1,000,000,
    // which is raised to the 1,048,576 rows of a sheet, and nothing goes above four times that.
    return static_cast<qsizetype>(std::clamp<qint64>(worksheetBytes / kLeastStringCellBytes,
                                                     kFewestSharedStringsAllowed, kMostSharedStringsAllowed));
}

// The bytes may stop anywhere, so a root tag that is not found or not complete refuses nothing
// here and is left to the parse.
void SharedStrings::refuseDeclaredPast(QByteArrayView partStart, qsizetype mostItems)
{
    // The root's start tag: the first one after the declaration and comments.
    qsizetype at = 0;
    for (;;) {
        at = partStart.indexOf('<', at);
        if (at < 0)
            return;
        if (partStart.sliced(at).startsWith("<?"))
            at = partStart.indexOf("?>", at);
        else if (partStart.sliced(at).startsWith("<!--"))
            at = partStart.indexOf("-->", at);
        else
            break;
        if (at < 0)
            return;
    }
    if (partStart.sliced(at).startsWith("<!"))
        return;  // a DOCTYPE, which the parse refuses
    const qsizetype tagEnd = partStart.indexOf('>', at);
    if (tagEnd < 0)
        return;
    // The name must follow white space, so that a longer or prefixed name ending in uniqueCount
    // does not match, and the closing quote must be the same as the opening one.
    static const QRegularExpression declared(QStringLiteral(R"((?:^|\s)uniqueCount\s*=\s*(["'])\s*(\d+)\s*\1)"));
    const QString tag = QString::fromUtf8(partStart.sliced(at, tagEnd - at));
    const QRegularExpressionMatch match = declared.match(tag);
    bool ok = false;
    const qint64 count = match.hasMatch() ? match.captured(2).toLongLong(&ok) : 0;
    // A number too long for 64 bits leaves ok false; such a table is then bounded by the counting
    // of its items.
    if (ok && count > mostItems)
        throwTooManySharedStrings(mostItems);
}

void SharedStrings::parse(const QByteArray& bytes, const QString& partName, qsizetype mostItems)
{
    std::optional<SharedStringsRead> read = readSharedStringsInPieces(bytes, partName, mostItems);
    if (!read) {
        // A fresh count: what the pieces counted before giving up must not use up the bound.
        std::atomic<qsizetype> counted{0};
        SharedStringReader reader(mostItems, counted);
        parseXml(bytes, reader, partName);
        read = SharedStringsRead{std::move(reader.items), reader.root, reader.rootEndBegin};
    }
    m_items.adopt(std::move(read->items));
    m_existed = true;
    // Items from this number on are the session's own, and only they are written by a save.
    m_firstNew = m_items.size();
    const XmlStart& root = read->root;
    m_rootBegin = root.begin;
    m_rootTagEnd = root.tagEnd;
    m_rootTag = bytes.mid(m_rootBegin, m_rootTagEnd - m_rootBegin);
    m_rootEndBegin = read->rootEndBegin;
    m_prefix = root.name.prefix;
    m_rootLocal = root.name.local;
    m_count = countAttribute(root, QLatin1String("count"));
    m_uniqueCount = countAttribute(root, QLatin1String("uniqueCount"));
    m_root = root;
    // Only a save reads the part again, and only where it splices nothing.
    constexpr qsizetype kPackedFrom = qsizetype(8) << 20;
    // A root whose end begins where its start does is `<sst/>`. Its save goes through written(),
    // which reads m_bytes, so such a part is never packed, whatever its size.
    if (bytes.size() >= kPackedFrom && m_rootEndBegin != m_rootBegin)
        m_packed = std::make_shared<PackedBytes>(bytes);
    else
        m_bytes = bytes;
}

QString SharedStrings::text(qsizetype index) const
{
    // A cell that names an item the table does not hold is damaged, not empty:
    // read as empty, it would silently take the text of the first item a
    // later edit appends at that number.
    if (index < 0 || index >= size())
        throwDamaged(QStringLiteral("共有文字列の番号 %1（共有文字列は %2 個）").arg(index).arg(size()));
    return m_items.at(index);
}

qsizetype SharedStrings::indexOf(const QString& text) { return m_items.findOrAppendPlain(text); }

void SharedStrings::reserve(qsizetype texts) { m_items.reserve(texts); }

// An attribute the file left out stays out. A count of 10 with three references added and one
// removed becomes 12; the floor of zero is for a file whose count was lower than its real
// references.
QByteArray SharedStrings::rootTagWritten() const
{
    QByteArray tag = m_rootTag;
    if (m_count >= 0)
        tag = withAttribute(tag, "count", QByteArray::number(std::max<qint64>(0, m_count + m_referenceChange)));
    if (m_uniqueCount >= 0)
        tag = withAttribute(tag, "uniqueCount", QByteArray::number(m_items.size()));
    return tag;
}

std::unique_ptr<EntryParts> SharedStrings::writtenParts(const QString& mainNamespace) const
{
    if (!existed() || m_rootEndBegin == m_rootBegin)
        return std::make_unique<BytesParts>(written(mainNamespace));
    QByteArray items;
    appendPlainItems(items, m_items, m_firstNew, m_prefix);
    if (m_packed) {
        auto joined = std::make_shared<JoinedSource>();
        // The packed ranges are given as offset and length. In order: all before the root, its new
        // tag, the old items, the new items, then the root's end and what follows.
        joined->add(m_packed, 0, m_rootBegin);
        joined->add(rootTagWritten());
        joined->add(m_packed, m_rootTagEnd, m_rootEndBegin - m_rootTagEnd);
        joined->add(items);
        joined->add(m_packed, m_rootEndBegin, m_packed->size() - m_rootEndBegin);
        return std::make_unique<SourceParts>(std::move(joined));
    }
    ByteSplice splice;
    splice.replace(m_rootBegin, m_rootTagEnd, rootTagWritten());
    // The position is still the one in the part as read, not moved by a new tag of another length.
    splice.insert(m_rootEndBegin, items);
    return std::make_unique<SourceParts>(std::make_shared<SplicedBytes>(m_bytes, std::move(splice)));
}

// Needs the plain bytes of a part that existed: once only the packed copy is kept, m_bytes is
// empty and the offsets would point past it. writtenParts therefore sends only new parts and empty
// roots here.
QByteArray SharedStrings::written(const QString& mainNamespace) const
{
    const qint64 unique = m_items.size();
    QByteArray part;
    if (!existed()) {
        // With no part read, m_firstNew is 0 and the prefix is empty, so every item is written,
        // and the session's own references are the whole count.
        part = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"" + mainNamespace.toUtf8() +
               "\" count=\"" + QByteArray::number(m_referenceChange) + "\" uniqueCount=\"" +
               QByteArray::number(unique) + "\">";
        appendPlainItems(part, m_items, m_firstNew, m_prefix);
        return part.append("</sst>");
    }
    const QByteArray tag = rootTagWritten();
    // The items are appended in place, into the one buffer of the whole part.
    const QByteArrayView original(m_bytes);
    part.reserve(m_bytes.size() + tag.size());
    part.append(original.first(m_rootBegin));
    // There is no end tag to insert before, so the `/>` is cut from the tag and replaced by `>`,
    // and an end tag is written with the prefix and name the root was read with.
    if (m_rootEndBegin == m_rootBegin) {
        // `<sst …/>`: no item yet
        part.append(QByteArrayView(tag).chopped(2)).append('>');
        appendPlainItems(part, m_items, m_firstNew, m_prefix);
        part.append("</").append(qualified(m_prefix, m_rootLocal.toUtf8().constData())).append('>');
        return part.append(original.sliced(m_rootTagEnd));
    }
    part.append(tag).append(original.sliced(m_rootTagEnd, m_rootEndBegin - m_rootTagEnd));
    appendPlainItems(part, m_items, m_firstNew, m_prefix);
    return part.append(original.sliced(m_rootEndBegin));
}

}  // namespace nupera::xlsx
