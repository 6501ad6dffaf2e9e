#include "formats/xlsx/entry_source.h"

#include <algorithm>

namespace nupera::xlsx {

qint64 BytesSource::readAt(qint64 at, char* into, qint64 most) const
{
    const qint64 taken = std::clamp<qint64>(m_bytes.size() - at, 0, most);
    std::copy_n(m_bytes.constData() + at, taken, into);
    return taken;
}

}  // namespace nupera::xlsx
