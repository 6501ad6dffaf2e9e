/*
 * Serves an entry's bytes by offset and cuts them into parts of one fixed size, the last taking
 * what remains. Bytes in memory, a window on a source and stretches joined end to end are read
 * through the same readAt, which returns the count it wrote, 0 at the end. Parts of a byte array
 * borrow its memory; parts of a source share ownership of it.
 */
#include "formats/xlsx/entry_source.h"

#include <algorithm>

namespace nupera::xlsx {

qint64 BytesSource::readAt(qint64 at, char* into, qint64 most) const
{
    const qint64 taken = std::clamp<qint64>(m_bytes.size() - at, 0, most);
    std::copy_n(m_bytes.constData() + at, taken, into);
    return taken;
}

// The size is taken from m_bytes, as `bytes` is already moved from, so m_bytes must be initialized
// first. At least 1, since count() divides by it.
BytesParts::BytesParts(QByteArray bytes, qint64 partBytes, qint64 partedFrom)
    : m_bytes(std::move(bytes)),
      m_partBytes(m_bytes.size() < partedFrom ? std::max<qint64>(m_bytes.size(), 1) : std::max<qint64>(partBytes, 1))
{
}

size_t BytesParts::count() const
{
    // Rounded up: 10 bytes in parts of 4 give (10 + 3) / 4 = 3. No bytes still make one part.
    return static_cast<size_t>(std::max<qint64>(1, (m_bytes.size() + m_partBytes - 1) / m_partBytes));
}

std::unique_ptr<EntrySource> BytesParts::part(size_t index) const
{
    const qint64 begin = static_cast<qint64>(index) * m_partBytes;
    const qint64 size = std::clamp<qint64>(m_bytes.size() - begin, 0, m_partBytes);
    // Not copied: the parts are read while the whole is kept.
    return std::make_unique<BytesSource>(QByteArray::fromRawData(m_bytes.constData() + begin, size));
}

namespace {

// The bytes [begin, begin + size) of a source another holds.
class WindowSource final : public EntrySource {
public:
    WindowSource(std::shared_ptr<const EntrySource> source, qint64 begin, qint64 size)
        : m_source(std::move(source)),
          m_begin(begin),
          m_size(size)
    {
    }
    qint64 size() const override { return m_size; }
    qint64 readAt(qint64 at, char* into, qint64 most) const override
    {
        // `at` counts from the window's start; the clamp keeps a read out of the next part's
        // bytes.
        const qint64 taken = std::clamp<qint64>(m_size - at, 0, most);
        return taken > 0 ? m_source->readAt(m_begin + at, into, taken) : 0;
    }

private:
    std::shared_ptr<const EntrySource> m_source;
    qint64 m_begin, m_size;
};

}  // namespace

void JoinedSource::add(std::shared_ptr<const EntrySource> source, qint64 from, qint64 size)
{
    // An empty stretch would begin where the next one does; without it the starts strictly rise.
    if (size <= 0)
        return;
    m_stretches.push_back({std::move(source), from, size, m_size});
    m_size += size;
}

void JoinedSource::add(const QByteArray& bytes) { add(std::make_shared<BytesSource>(bytes), 0, bytes.size()); }

// With stretches of 5 and 3 bytes, 3 bytes asked for at 4 are one from the first and two from the
// second.
qint64 JoinedSource::readAt(qint64 at, char* into, qint64 most) const
{
    // The stretch `at` lies in: the last that begins at or before it.
    auto stretch = std::upper_bound(m_stretches.begin(), m_stretches.end(), at,
                                    [](qint64 offset, const Stretch& s) { return offset < s.at; });
    if (stretch == m_stretches.begin())
        return 0;
    --stretch;
    qint64 filled = 0;
    // Past the end the last stretch is still found, and `wanted` would be negative but for the
    // check against m_size.
    for (; stretch != m_stretches.end() && filled < most && at < m_size; ++stretch) {
        const qint64 offset = at - stretch->at;
        const qint64 wanted = std::min(stretch->size - offset, most - filled);
        const qint64 got = stretch->source->readAt(stretch->from + offset, into + filled, wanted);
        filled += got;
        at += got;
        // After a short read the next stretch's offset would be negative; the caller can ask again
        // from where this stopped.
        if (got < wanted)
            break;
    }
    return filled;
}

SourceParts::SourceParts(std::shared_ptr<const EntrySource> source, qint64 partBytes, qint64 partedFrom)
    : m_source(std::move(source)),
      m_partBytes(m_source->size() < partedFrom ? std::max<qint64>(m_source->size(), 1)
                                                : std::max<qint64>(partBytes, 1))
{
}

size_t SourceParts::count() const
{
    return static_cast<size_t>(std::max<qint64>(1, (m_source->size() + m_partBytes - 1) / m_partBytes));
}

std::unique_ptr<EntrySource> SourceParts::part(size_t index) const
{
    const qint64 begin = static_cast<qint64>(index) * m_partBytes;
    // The windows share one source, so parts read on several threads call its readAt at the same
    // time.
    return std::make_unique<WindowSource>(m_source, begin, std::clamp<qint64>(m_source->size() - begin, 0, m_partBytes));
}

}  // namespace nupera::xlsx
