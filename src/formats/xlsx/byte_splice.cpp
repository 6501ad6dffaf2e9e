#include "formats/xlsx/byte_splice.h"

#include "formats/xlsx/package_parts.h"

#include <algorithm>

namespace nupera::xlsx {

void ByteSplice::replace(qsizetype begin, qsizetype end, QByteArray bytes)
{
    m_edits.push_back({begin, end, std::move(bytes), m_edits.size()});
}

void ByteSplice::appendChild(const XmlStart& start, qsizetype endBegin, QByteArray content)
{
    if (endBegin != start.begin) {
        insert(endBegin, std::move(content));
        return;
    }
    // `<x …/>`: the start tag's "/>" becomes ">", the content and the end tag follow.
    qsizetype slash = start.tagEnd - 2;
    const QByteArray name = qualified(start.name.prefix, start.name.local.toUtf8().constData());
    replace(slash, start.tagEnd, '>' + content + "</" + name + '>');
}

QByteArray ByteSplice::apply(const QByteArray& original) const { return SplicedBytes(original, *this).all(); }

SplicedBytes::SplicedBytes(QByteArray original, ByteSplice splice)
    : m_original(std::move(original)),
      m_splice(std::move(splice))
{
    for (const ByteSplice::Edit& edit : m_splice.m_edits)
        m_ordered.push_back(&edit);
    std::sort(m_ordered.begin(), m_ordered.end(), [](const ByteSplice::Edit* a, const ByteSplice::Edit* b) {
        return a->begin != b->begin ? a->begin < b->begin : a->order < b->order;
    });
    m_size = m_original.size();
    for (const ByteSplice::Edit* edit : m_ordered)
        m_size += edit->bytes.size() - (edit->end - edit->begin);
}

void SplicedBytes::rewind()
{
    m_at = 0;
    m_nextEdit = 0;
    m_piece = {};
}

QByteArrayView SplicedBytes::nextPiece()
{
    if (m_nextEdit < m_ordered.size()) {
        const ByteSplice::Edit& edit = *m_ordered[m_nextEdit];
        if (m_at < edit.begin) {
            const QByteArrayView before = QByteArrayView(m_original).sliced(m_at, edit.begin - m_at);
            m_at = edit.begin;
            return before;
        }
        ++m_nextEdit;
        m_at = std::max(m_at, edit.end);
        return edit.bytes;
    }
    const QByteArrayView rest = QByteArrayView(m_original).sliced(m_at);
    m_at = m_original.size();
    return rest;
}

qint64 SplicedBytes::read(char* into, qint64 most)
{
    qint64 filled = 0;
    while (filled < most) {
        if (m_piece.isEmpty()) {
            if (m_at >= m_original.size() && m_nextEdit >= m_ordered.size())
                break;
            m_piece = nextPiece();
            continue;
        }
        const qsizetype taken = static_cast<qsizetype>(std::min<qint64>(m_piece.size(), most - filled));
        std::copy_n(m_piece.data(), taken, into + filled);
        m_piece = m_piece.sliced(taken);
        filled += taken;
    }
    return filled;
}

QByteArray SplicedBytes::all()
{
    rewind();
    QByteArray result(static_cast<qsizetype>(m_size), Qt::Uninitialized);
    const qint64 filled = read(result.data(), m_size);
    result.truncate(static_cast<qsizetype>(filled));
    return result;
}

}  // namespace nupera::xlsx
