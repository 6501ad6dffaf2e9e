#pragma once

// The shared string table (`sharedStrings.xml`). One item often serves many
// cells, so an item is never rewritten: a new text is appended as a new plain
// item, or finds a plain item with the same text. Rich items are never reused
// for a written text: their runs' own colours would override the cell's.

#include "formats/xlsx/entry_source.h"
#include "formats/xlsx/item_texts.h"
#include "formats/xlsx/limits.h"
#include "formats/xlsx/packed_bytes.h"
#include "formats/xlsx/xml_reader.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <span>

namespace nupera::xlsx {

// The most items a table read from a file may hold. Only cells use them,
// and a cell that names one takes at least kLeastStringCellBytes of its
// worksheet (`<c t="s"><v>0</v></c>`): a workbook holds no more than its
// worksheets can name, and never fewer than one for every row a worksheet
// can have. Four such rows' worth at most keep the engine's hold on them near
// 250 MB, where a few megabytes of deflated short items would otherwise take
// gigabytes and many seconds.
inline constexpr qsizetype kLeastStringCellBytes = 21;
inline constexpr qsizetype kFewestSharedStringsAllowed = kMaxRows;
inline constexpr qsizetype kMostSharedStringsAllowed = qsizetype(4) * kMaxRows;
// The bound for worksheets of these uncompressed sizes in all.
qsizetype mostSharedStrings(qint64 worksheetBytes);

class SharedStrings {
public:
    SharedStrings() = default;
    // The part's bytes; a cell's text is its runs' text without phonetic runs.
    // A table of more than `mostItems` items is refused (WorkbookTooLarge)
    // before they are held: at once when its uniqueCount says so, else at
    // the first item past the bound.
    void parse(const QByteArray& bytes, const QString& partName, qsizetype mostItems);
    // The same refusal from the start of the part alone, when its root's
    // uniqueCount lies in it: before the whole part is unpacked.
    static void refuseDeclaredPast(QByteArrayView partStart, qsizetype mostItems);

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
    // The part with the appended items and updated counts, for the save to
    // deflate; a new part when the package had none (`mainNamespace` is the
    // workbook's). A part read from the file is not copied whole: only its
    // root's tag and the appended items are new.
    std::unique_ptr<EntryParts> writtenParts(const QString& mainNamespace) const;
    bool existed() const { return m_existed; }

    // The same made whole, for a new part or one whose root was empty:
    // writtenParts for any part read from the file.
    QByteArray written(const QString& mainNamespace) const;

private:
    QByteArray rootTagWritten() const;

    bool m_existed = false;
    // The part as read; a large one only packed, once its items are read.
    QByteArray m_bytes;
    std::shared_ptr<const PackedBytes> m_packed;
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
