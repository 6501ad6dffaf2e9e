#pragma once

// The address table 大合併 held in memory for one run. Every prefix of every
// row is looked up (up to 40 per row), which a query per prefix could not
// serve fast enough.

#include <QHash>
#include <QString>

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
    const AddressRecord* find(const QString& key) const;

    qsizetype size() const { return m_records.size(); }

private:
    QHash<QString, AddressRecord> m_records;
};

}  // namespace nupera::refdb
