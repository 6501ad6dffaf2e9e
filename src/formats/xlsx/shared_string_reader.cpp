/*
 * Turns the parser's events into item texts, using the depth to tell the root and its direct `si`
 * children from deeper elements. The start of an item clears the buffer, text is gathered only
 * inside a `t` outside phonetic runs, and the item's end decodes and stores it.
 */
#include "formats/xlsx/shared_string_reader.h"

#include "formats/xlsx/xlsx_errors.h"
#include "formats/xlsx/xml_text.h"

namespace nupera::xlsx {

void throwTooManySharedStrings(qsizetype mostItems)
{
    throwTooLarge(QStringLiteral("共有文字列が上限の %L1 個を超えています").arg(mostItems));
}

qint64 countAttribute(const XmlStart& start, QLatin1String name)
{
    const QString value = start.attribute(name);
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return value.isNull() ? -1 : (ok ? number : 0);
}

void SharedStringReader::start(const XmlStart& element)
{
    ++m_depth;
    if (m_depth == 1) {
        root = element;
        if (countAttribute(root, QLatin1String("uniqueCount")) > m_mostItems)
            throwTooManySharedStrings(m_mostItems);
        return;
    }
    const QString& local = element.name.local;
    if (m_depth == 2 && local == QLatin1String("si")) {
        // fetch_add gives the count before this item: with a bound of 3 the fourth item sees 3 and
        // is refused. Relaxed order is enough, as no other data depends on the count.
        if (m_counted.fetch_add(1, std::memory_order_relaxed) >= m_mostItems)
            throwTooManySharedStrings(m_mostItems);
        m_inItem = true;
        m_item.clear();
        m_rich = false;
    } else if (m_inItem && (local == QLatin1String("rPh") || local == QLatin1String("phoneticPr"))) {
        ++m_skipping;
    } else if (m_inItem && local == QLatin1String("r")) {
        m_rich = true;
    } else if (m_inItem && m_skipping == 0 && local == QLatin1String("t")) {
        m_inText = true;
    }
}

void SharedStringReader::end(const XmlName& name, qsizetype begin, qsizetype)
{
    --m_depth;
    if (m_depth == 0) {
        rootEndBegin = begin;
        return;
    }
    if (m_depth == 1 && name.local == QLatin1String("si")) {
        m_inItem = false;
        // Decoded only when complete, as the text may come in several calls and an `_xHHHH_`
        // escape may lie across two of them.
        items.add(decodeXstring(m_item), !m_rich);
    } else if (name.local == QLatin1String("rPh") || name.local == QLatin1String("phoneticPr")) {
        // A phonetic element outside an item was never counted, so its end must not take the count
        // below zero.
        if (m_skipping > 0)
            --m_skipping;
    } else if (name.local == QLatin1String("t")) {
        m_inText = false;
    }
}

void SharedStringReader::text(const QString& text)
{
    if (m_inText)
        m_item += text;
}

}  // namespace nupera::xlsx
