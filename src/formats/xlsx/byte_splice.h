#pragma once

// Edits to a part's bytes, collected first and applied in one pass, so that
// every edit is given in the offsets of the part as it was read. Edits do not
// overlap; insertions at one offset keep the order they were made in.

#include "formats/xlsx/xml_reader.h"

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
    struct Edit {
        qsizetype begin, end;
        QByteArray bytes;
        size_t order;
    };
    std::vector<Edit> m_edits;
};

}  // namespace nupera::xlsx
