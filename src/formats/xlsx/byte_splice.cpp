/*
 * Collects byte replacements and produces the edited bytes, whole or from any offset. ByteSplice
 * keeps each edit in offsets of the original, with its new bytes in blocks. SplicedBytes takes
 * these over, sorts the edits and turns them into pieces that know their offset in the result and
 * where the original resumes. Reading then alternates between a piece's bytes and the original up
 * to the next piece.
 */
#include "formats/xlsx/byte_splice.h"

#include "formats/xlsx/package_parts.h"
#include "formats/xlsx/xlsx_errors.h"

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
    // Appending to a shared block would make QByteArray copy it whole, so small edits after a
    // large one start a new block.
    if (m_blocks.empty() || m_lastBlockShared) {
        m_blocks.emplace_back();
        m_lastBlockShared = false;
    }
    QByteArray& block = m_blocks.back();
    // Keeps an offset, not a pointer, because the append below may move the block's bytes.
    m_edits.push_back({begin, end, m_blocks.size() - 1, block.size(), bytes.size()});
    block.append(bytes);
}

void ByteSplice::appendChild(const XmlStart& start, qsizetype endBegin, const QByteArray& content)
{
    // An end tag that begins where the start tag does marks an empty element, which has no end tag
    // to insert before.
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
    : SplicedBytes(original, std::move(splice), 0, original.size())
{
}

// m_original is only a view into m_owner, which is declared first and therefore set up first.
SplicedBytes::SplicedBytes(QByteArray original, ByteSplice splice, qsizetype from, qsizetype to)
    : m_owner(std::move(original)),
      m_original(QByteArray::fromRawData(m_owner.constData() + from, to - from))
{
    // Edits at one offset keep the order they were made in. A sheet's come
    // mostly in order already.
    std::vector<ByteSplice::Edit>& edits = splice.m_edits;
    auto earlier = [](const ByteSplice::Edit& a, const ByteSplice::Edit& b) { return a.begin < b.begin; };
    if (!std::is_sorted(edits.begin(), edits.end(), earlier))
        std::stable_sort(edits.begin(), edits.end(), earlier);
    m_editBytes = std::move(splice.m_blocks);  // moving keeps the bytes where they are
    m_pieces.reserve(edits.size());
    // Replacing [2, 5) of 10 bytes by 4 bytes gives a piece at 2, after which the original resumes
    // at 5; the size is 6 + 5 = 11. originalAt counts from the start of the range, not of the
    // whole original.
    qint64 resultAt = 0, originalAt = 0;
    for (const ByteSplice::Edit& edit : edits) {
        if (edit.begin < from || edit.end > to || edit.end < edit.begin)
            throw Error(ErrorCode::WorkbookSaveFailed,
                        QStringLiteral("保存するブックを作れませんでした（書き換える位置が部品の外です）。"));
        // The original up to the edit, unless an edit before already covers it.
        resultAt += std::max<qint64>(0, edit.begin - from - originalAt);
        originalAt = std::max<qint64>(originalAt, edit.end - from);
        m_pieces.push_back({resultAt, originalAt, m_editBytes[edit.block].constData() + edit.bytesAt, edit.bytesSize});
        resultAt += edit.bytesSize;
    }
    m_size = resultAt + std::max<qint64>(0, m_original.size() - originalAt);
}

qsizetype SplicedBytes::pieceBefore(qint64 at) const
{
    // Of several pieces at one offset this picks the last; those before it are empty, such as
    // deletions, and have nothing to read.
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
            // Before the first piece the result is the original from its start, hence the zeros.
            const qint64 gapAt = piece >= 0 ? m_pieces[piece].resultAt + m_pieces[piece].size : 0;
            const qint64 originalAt = (piece >= 0 ? m_pieces[piece].originalAfter : 0) + (at - gapAt);
            from = m_original.constData() + originalAt;
            left = (piece + 1 < pieces ? m_pieces[piece + 1].resultAt : m_size) - at;
            // Also steps on when two pieces touch and left is 0; nothing is copied then, and the
            // next round reads the next piece.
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
