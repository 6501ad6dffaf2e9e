#include "platform/refdb/address_index.h"

namespace nupera::refdb {

void AddressIndex::addInTableOrder(const QString& key, AddressRecord record)
{
    if (!m_records.contains(key))
        m_records.insert(key, std::move(record));
}

const AddressRecord* AddressIndex::find(const QString& key) const
{
    const auto found = m_records.constFind(key);
    return found == m_records.constEnd() ? nullptr : &found.value();
}

}  // namespace nupera::refdb
