#pragma once

// Edits to a part's bytes, collected first and applied in one pass, so that
// every edit is given in the offsets of the part as it was read. Edits do not
// overlap; insertions at one offset keep the order they were made in.

#include "formats/xlsx/xml_reader.h"
#include "formats/xlsx/zip_package.h"

#include <QByteArray>

#include <vector>

namespace nupera::xlsx {

class ByteSplice {
public:
    void replace(qsizetype begin, qsizetype end, QByteArray bytes);
    void insert(qsizetype at, QByteArray bytes) { replace(at, at, std::move(bytes)); }
    // `content` as the element's last child; an empty element `<x …/>`
    // becomes `<x …>content</x>`.
    void appendChild(const XmlStart& start, qsizetype endBegin, QByteArray content);

    bool isEmpty() const { return m_edits.empty(); }
    QByteArray apply(const QByteArray& original) const;

private:
    friend class SplicedBytes;
    struct Edit {
        qsizetype begin, end;
        QByteArray bytes;
        size_t order;
    };
    std::vector<Edit> m_edits;
};

// The original with the edits, read piece by piece: a large part is
// deflated as it is made, never held a second time whole.
class SplicedBytes final : public EntryStream {
public:
    SplicedBytes(QByteArray original, ByteSplice splice);
    // Moving keeps the edits where they are; a copy would point into the original's.
    SplicedBytes(SplicedBytes&&) = default;
    SplicedBytes(const SplicedBytes&) = delete;
    SplicedBytes& operator=(const SplicedBytes&) = delete;

    qint64 size() const override { return m_size; }
    void rewind() override;
    qint64 read(char* into, qint64 most) override;
    QByteArray all();

private:
    // The next piece: original bytes up to the next edit, or an edit's bytes.
    QByteArrayView nextPiece();

    QByteArray m_original;
    ByteSplice m_splice;
    std::vector<const ByteSplice::Edit*> m_ordered;
    qint64 m_size = 0;
    // Where reading stands: in the original, the next edit, and within the current piece.
    qsizetype m_at = 0;
    size_t m_nextEdit = 0;
    QByteArrayView m_piece;
};

}  // namespace nupera::xlsx
