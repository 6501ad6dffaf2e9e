#pragma once

// The shared string table (`sharedStrings.xml`). One item often serves many
// cells, so an item is never rewritten: a new text is appended as a new plain
// item, or finds a plain item with the same text. Rich items are never reused
// for a written text: their runs' own colours would override the cell's.

#include "formats/xlsx/item_texts.h"
#include "formats/xlsx/xml_reader.h"

#include <QByteArray>
#include <QString>

#include <span>

namespace nupera::xlsx {

class SharedStrings {
public:
    SharedStrings() = default;
    // The part's bytes; a cell's text is its runs' text without phonetic runs.
    void parse(const QByteArray& bytes, const QString& partName);

    // The text of item `index`; an index past the table is damage.
    QString text(qsizetype index) const;
    qsizetype size() const { return m_items.size(); }
    // The items the part held, before any this session appended.
    qsizetype readCount() const { return m_firstNew; }

    // The item a cell holding `text` refers to, appended when needed.
    qsizetype indexOf(const QString& text);
    // Room for `texts` more items, so that a run writing one new text per
    // row does not rehash the table again and again.
    void reserve(qsizetype texts);
    // The texts will soon be looked up: where they will be looked for is fetched ahead.
    void expect(std::span<const QStringView> texts) const { m_items.prefetchFor(texts); }
    // A cell starts or stops referring to an item: the part's `count` of
    // references follows.
    void addReference() { ++m_referenceChange; }
    void removeReference() { --m_referenceChange; }

    bool isChanged() const { return m_firstNew < m_items.size() || (m_count >= 0 && m_referenceChange != 0); }
    // The part with the appended items and updated counts; a new part when
    // the package had none (`mainNamespace` is the workbook's).
    QByteArray written(const QString& mainNamespace) const;
    bool existed() const { return !m_bytes.isNull(); }

private:
    QByteArray m_bytes;
    ItemTexts m_items;
    qsizetype m_firstNew = 0;
    qint64 m_referenceChange = 0;
    // Where the part is spliced: the root's start tag and end.
    QByteArray m_rootTag;
    qsizetype m_rootBegin = 0, m_rootTagEnd = 0, m_rootEndBegin = 0;
    QString m_prefix;
    QString m_rootLocal;
    XmlStart m_root;
    qint64 m_count = -1, m_uniqueCount = -1;  // -1: the attribute is absent
};

}  // namespace nupera::xlsx
