#include "platform/refdb/address_index.h"

#include <algorithm>

namespace nupera::refdb {

void AddressIndex::addInTableOrder(const QString& key, AddressRecord record)
{
    const qsizetype before = m_records.size();
    AddressRecord& slot = m_records[key];
    if (m_records.size() == before)
        return;  // a later record of a key already held
    slot = std::move(record);
    m_keyLengths |= std::uint64_t(1) << std::min(key.size(), kLengthBits - 1);
}

const AddressRecord* AddressIndex::find(QStringView key) const
{
    if (((m_keyLengths >> std::min(key.size(), kLengthBits - 1)) & 1) == 0)
        return nullptr;
    // A QString over the caller's characters, without copying them.
    const QString probe = QString::fromRawData(key.data(), key.size());
    const auto found = m_records.constFind(probe);
    return found == m_records.constEnd() ? nullptr : &found.value();
}

}  // namespace nupera::refdb
