#pragma once

// Room for bytes that live only for a moment, mapped apart from malloc's
// heap. glibc raises the size from which it maps chunks apart to that of
// any mapped chunk freed: a compressed worksheet of megabytes, read and
// freed through malloc, left the rest of a run holding megabytes more.

#include <cstddef>

namespace nupera::xlsx {

class MappedBytes {
public:
    // Throws std::bad_alloc when there is no room.
    explicit MappedBytes(size_t size);
    ~MappedBytes();
    MappedBytes(const MappedBytes&) = delete;
    MappedBytes& operator=(const MappedBytes&) = delete;

    char* data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    char* m_data;
    size_t m_size;
};

}  // namespace nupera::xlsx
