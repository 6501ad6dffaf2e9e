#pragma once

// Edits to a part's bytes, collected first and applied in one pass, so that
// every edit is given in the offsets of the part as it was read. Edits do not
// overlap; insertions at one offset keep the order they were made in.

#include "formats/xlsx/entry_source.h"
#include "formats/xlsx/xml_reader.h"

#include <QByteArray>

#include <vector>

namespace nupera::xlsx {

class ByteSplice {
public:
    void replace(qsizetype begin, qsizetype end, const QByteArray& bytes);
    void insert(qsizetype at, const QByteArray& bytes) { replace(at, at, bytes); }
    // `content` as the element's last child; an empty element `<x …/>`
    // becomes `<x …>content</x>`.
    void appendChild(const XmlStart& start, qsizetype endBegin, const QByteArray& content);

    bool isEmpty() const { return m_edits.empty(); }
    QByteArray apply(const QByteArray& original) const;

private:
    friend class SplicedBytes;
    struct Edit {
        qsizetype begin, end;
        size_t block;  // of m_blocks
        qsizetype bytesAt, bytesSize;
    };
    std::vector<Edit> m_edits;  // in the order they were made
    // The edits' bytes: small ones one after another in a block, since a
    // sheet's save makes one for every written cell and one buffer holds
    // them in far less memory; a large one is its own block, shared, not copied.
    std::vector<QByteArray> m_blocks;
    bool m_lastBlockShared = false;
};

// The original with the edits, read from any offset: a large part is
// deflated in pieces as it is made, never held a second time whole.
class SplicedBytes final : public EntrySource {
public:
    SplicedBytes(QByteArray original, ByteSplice splice);
    // The original's bytes [from, to) with the edits, which must lie there;
    // WorkbookSaveFailed when one does not.
    SplicedBytes(QByteArray original, ByteSplice splice, qsizetype from, qsizetype to);

    qint64 size() const override { return m_size; }
    qint64 readAt(qint64 at, char* into, qint64 most) const override;
    QByteArray all() const;

private:
    // An edit's bytes, where they begin in the result, and where the
    // original resumes after them.
    struct Piece {
        qint64 resultAt, originalAfter;
        const char* bytes;
        qint64 size;
    };
    // The piece whose bytes begin last at or before `at`, -1 for none.
    qsizetype pieceBefore(qint64 at) const;

    QByteArray m_owner;                   // holds the bytes m_original shows
    QByteArray m_original;                // [from, to) of them
    std::vector<QByteArray> m_editBytes;  // the pieces point into these
    std::vector<Piece> m_pieces;          // in the order they are read
    qint64 m_size = 0;
};

}  // namespace nupera::xlsx
