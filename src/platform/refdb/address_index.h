#pragma once

// The address table 大合併 held in memory for one run. Every prefix of every
// row is looked up (up to 40 per row), which a query per prefix could not
// serve fast enough; lookups take a view of the key, so trying a prefix
// copies nothing.

#include <QHash>
#include <QString>
#include <QStringView>

#include <cstdint>

namespace nupera::refdb {

struct AddressRecord {
    QString postalCode;     // 郵便番号: seven digits, no hyphen
    QString postalAddress;  // 郵政住所: without the prefecture name
    qint64 mergerFlag = 0;  // 合併F: 1 for an old municipality name replaced by a merger
};

class AddressIndex {
public:
    // Records must come in table order: for a repeated key the first one stays.
    void addInTableOrder(const QString& key, AddressRecord record);

    // The record the table's first row with exactly this 住所 holds, or null.
    const AddressRecord* find(QStringView key) const;

    qsizetype size() const { return m_records.size(); }
    void reserve(qsizetype records) { m_records.reserve(records); }

private:
    static constexpr qsizetype kLengthBits = 64;

    QHash<QString, AddressRecord> m_records;
    // Bit n is set when some key is n code units long (the last bit: any
    // longer). Keys are short, and most tried prefixes are longer than any.
    std::uint64_t m_keyLengths = 0;
};

}  // namespace nupera::refdb
