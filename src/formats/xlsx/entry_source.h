#pragma once

// A ZIP entry's new bytes as the save reads them: from any offset and from
// several threads at once, so that a large part is deflated in pieces side
// by side and never has to be held whole a second time.

#include <QByteArray>

namespace nupera::xlsx {

class EntrySource {
public:
    virtual ~EntrySource() = default;
    virtual qint64 size() const = 0;
    // Up to `most` bytes from `at`, fewer only at the end.
    virtual qint64 readAt(qint64 at, char* into, qint64 most) const = 0;
};

// Bytes made whole before the save.
class BytesSource final : public EntrySource {
public:
    explicit BytesSource(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    qint64 size() const override { return m_bytes.size(); }
    qint64 readAt(qint64 at, char* into, qint64 most) const override;

private:
    QByteArray m_bytes;
};

}  // namespace nupera::xlsx
