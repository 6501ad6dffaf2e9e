#include "formats/xlsx/mapped_bytes.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

namespace nupera::xlsx {

MappedBytes::MappedBytes(size_t size) : m_size(size)
{
    // A mapping is never empty, even for no bytes.
    void* mapped = mmap(nullptr, std::max<size_t>(size, 1), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    m_data = static_cast<char*>(mapped);
}

MappedBytes::~MappedBytes() { munmap(m_data, std::max<size_t>(m_size, 1)); }

}  // namespace nupera::xlsx
