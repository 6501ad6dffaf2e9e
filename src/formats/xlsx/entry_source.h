#pragma once

// A ZIP entry's new bytes as the save reads them: from any offset and from
// several threads at once, so that a large part is deflated in pieces side
// by side and never has to be held whole a second time.

#include <QByteArray>

#include <memory>
#include <vector>

namespace nupera::xlsx {

class EntrySource {
public:
    virtual ~EntrySource() = default;
    virtual qint64 size() const = 0;
    // Up to `most` bytes from `at`, fewer only at the end.
    virtual qint64 readAt(qint64 at, char* into, qint64 most) const = 0;
};

// Bytes in memory.
class BytesSource final : public EntrySource {
public:
    explicit BytesSource(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    qint64 size() const override { return m_bytes.size(); }
    qint64 readAt(qint64 at, char* into, qint64 most) const override;

private:
    QByteArray m_bytes;
};

// Stretches of other sources one after another, read as one.
class JoinedSource final : public EntrySource {
public:
    // Bytes [from, from + size) of `source` after those added before.
    void add(std::shared_ptr<const EntrySource> source, qint64 from, qint64 size);
    void add(const QByteArray& bytes);
    qint64 size() const override { return m_size; }
    qint64 readAt(qint64 at, char* into, qint64 most) const override;

private:
    struct Stretch {
        std::shared_ptr<const EntrySource> source;
        qint64 from, size, at;  // `at`: where it begins in the whole
    };
    std::vector<Stretch> m_stretches;
    qint64 m_size = 0;
};

// An entry's new bytes as parts one after another, each made when it is
// deflated, on whichever thread deflates it.
class EntryParts {
public:
    virtual ~EntryParts() = default;
    virtual size_t count() const = 0;  // at least one
    // Called from several threads at once.
    virtual std::unique_ptr<EntrySource> part(size_t index) const = 0;
};

// Bytes made whole before the save, in parts of a fixed size: where they
// begin depends only on the size.
class BytesParts final : public EntryParts {
public:
    // Bytes fewer than `partedFrom` are one part.
    explicit BytesParts(QByteArray bytes, qint64 partBytes = 256 * 1024, qint64 partedFrom = 1024 * 1024);
    size_t count() const override;
    std::unique_ptr<EntrySource> part(size_t index) const override;

private:
    QByteArray m_bytes;
    qint64 m_partBytes;
};

// Bytes read from one source, in the parts BytesParts would cut the same
// bytes into: a large part made of its original and a few edits deflates
// to what the bytes made whole would, without being made whole.
class SourceParts final : public EntryParts {
public:
    explicit SourceParts(std::shared_ptr<const EntrySource> source, qint64 partBytes = 256 * 1024,
                         qint64 partedFrom = 1024 * 1024);
    size_t count() const override;
    std::unique_ptr<EntrySource> part(size_t index) const override;

private:
    std::shared_ptr<const EntrySource> m_source;
    qint64 m_partBytes;
};

}  // namespace nupera::xlsx
