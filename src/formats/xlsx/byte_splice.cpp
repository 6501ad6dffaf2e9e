#include "formats/xlsx/byte_splice.h"

#include "formats/xlsx/package_parts.h"

#include <algorithm>

namespace nupera::xlsx {
void ByteSplice::replace(qsizetype begin, qsizetype end, const QByteArray& bytes)
{
    constexpr qsizetype kSharedFrom = 4096;
    if (bytes.size() >= kSharedFrom) {
        m_blocks.push_back(bytes);
        m_lastBlockShared = true;
        m_edits.push_back({begin, end, m_blocks.size() - 1, 0, bytes.size()});
        return;
    }
    if (m_blocks.empty() || m_lastBlockShared) {
        m_blocks.emplace_back();
        m_lastBlockShared = false;
    }
    QByteArray& block = m_blocks.back();
    m_edits.push_back({begin, end, m_blocks.size() - 1, block.size(), bytes.size()});
    block.append(bytes);
}

void ByteSplice::squeeze()
{
    if (!m_blocks.empty() && !m_lastBlockShared)
        m_blocks.back().squeeze();
    m_edits.shrink_to_fit();
}

void ByteSplice::appendChild(const XmlStart& start, qsizetype endBegin, const QByteArray& content)
{
    if (endBegin != start.begin) {
        insert(endBegin, content);
        return;
    }
    // `<x …/>`: the start tag's "/>" becomes ">", the content and the end tag follow.
    qsizetype slash = start.tagEnd - 2;
    const QByteArray name = qualified(start.name.prefix, start.name.local.toUtf8().constData());
    replace(slash, start.tagEnd, '>' + content + "</" + name + '>');
}

QByteArray ByteSplice::apply(const QByteArray& original) const { return SplicedBytes(original, *this).all(); }

SplicedBytes::SplicedBytes(QByteArray original, ByteSplice splice)
    : SplicedBytes(std::move(original), [&] {
          std::vector<ByteSplice> one;
          one.push_back(std::move(splice));
          return one;
      }())
{
}

SplicedBytes::SplicedBytes(QByteArray original, std::vector<ByteSplice> splices) : m_original(std::move(original))
{
    // Edits at one offset keep the order they were made in. A sheet's come
    // mostly in order already, and its splices one after another.
    auto earlier = [](const ByteSplice::Edit& a, const ByteSplice::Edit& b) { return a.begin < b.begin; };
    for (ByteSplice& splice : splices)
        if (!std::is_sorted(splice.m_edits.begin(), splice.m_edits.end(), earlier))
            std::stable_sort(splice.m_edits.begin(), splice.m_edits.end(), earlier);
    const ByteSplice::Edit* last = nullptr;
    bool inOrder = true;
    for (const ByteSplice& splice : splices) {
        if (splice.m_edits.empty())
            continue;
        inOrder = inOrder && (last == nullptr || last->begin <= splice.m_edits.front().begin);
        last = &splice.m_edits.back();
    }
    if (!inOrder) {
        ByteSplice merged = std::move(splices.front());
        for (size_t i = 1; i < splices.size(); ++i) {
            const size_t firstBlock = merged.m_blocks.size();
            for (QByteArray& block : splices[i].m_blocks)
                merged.m_blocks.push_back(std::move(block));
            for (ByteSplice::Edit edit : splices[i].m_edits) {
                edit.block += firstBlock;
                merged.m_edits.push_back(edit);
            }
            splices[i] = {};
        }
        std::stable_sort(merged.m_edits.begin(), merged.m_edits.end(), earlier);
        splices.clear();
        splices.push_back(std::move(merged));
    }
    place(splices);
    m_size = (m_pieces.empty() ? 0 : m_pieces.back().resultAt + m_pieces.back().size) +
             std::max<qint64>(0, m_original.size() - m_originalAt);
}

void SplicedBytes::place(std::vector<ByteSplice>& splices)
{
    size_t count = 0;
    for (const ByteSplice& splice : splices)
        count += splice.m_edits.size();
    m_pieces.reserve(count);
    qint64 resultAt = 0;
    for (ByteSplice& splice : splices) {
        const size_t firstBlock = m_editBytes.size();
        for (QByteArray& block : splice.m_blocks)
            m_editBytes.push_back(std::move(block));  // moving keeps the bytes where they are
        for (const ByteSplice::Edit& edit : splice.m_edits) {
            // The original up to the edit, unless an edit before already covers it.
            resultAt += std::max<qint64>(0, edit.begin - m_originalAt);
            m_originalAt = std::max<qint64>(m_originalAt, edit.end);
            m_pieces.push_back({resultAt, m_originalAt, m_editBytes[firstBlock + edit.block].constData() + edit.bytesAt,
                                edit.bytesSize});
            resultAt += edit.bytesSize;
        }
        splice = {};
    }
}

qsizetype SplicedBytes::pieceBefore(qint64 at) const
{
    const auto after = std::upper_bound(m_pieces.begin(), m_pieces.end(), at,
                                        [](qint64 offset, const Piece& piece) { return offset < piece.resultAt; });
    return after - m_pieces.begin() - 1;
}

qint64 SplicedBytes::readAt(qint64 at, char* into, qint64 most) const
{
    qint64 filled = 0;
    const qsizetype pieces = static_cast<qsizetype>(m_pieces.size());
    // An edit's bytes, then the original up to the next edit, and so on.
    for (qsizetype piece = pieceBefore(at); filled < most && at < m_size;) {
        const char* from = nullptr;
        qint64 left = 0;  // bytes from `from` up to the next piece
        if (piece >= 0 && at < m_pieces[piece].resultAt + m_pieces[piece].size) {
            from = m_pieces[piece].bytes + (at - m_pieces[piece].resultAt);
            left = m_pieces[piece].resultAt + m_pieces[piece].size - at;
        } else {
            const qint64 gapAt = piece >= 0 ? m_pieces[piece].resultAt + m_pieces[piece].size : 0;
            const qint64 originalAt = (piece >= 0 ? m_pieces[piece].originalAfter : 0) + (at - gapAt);
            from = m_original.constData() + originalAt;
            left = (piece + 1 < pieces ? m_pieces[piece + 1].resultAt : m_size) - at;
            ++piece;
        }
        const qint64 taken = std::min(left, most - filled);
        std::copy_n(from, taken, into + filled);
        filled += taken;
        at += taken;
    }
    return filled;
}

QByteArray SplicedBytes::all() const
{
    QByteArray result(static_cast<qsizetype>(m_size), Qt::Uninitialized);
    result.truncate(static_cast<qsizetype>(readAt(0, result.data(), m_size)));
    return result;
}

}  // namespace nupera::xlsx
