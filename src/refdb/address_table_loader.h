#pragma once

// Reads 大合併 into an AddressIndex. The engine decrypts page after page on
// the calling thread while a second thread decodes the texts and indexes
// them, so that the two halves of the work overlap.

#include "refdb/address_index.h"
#include "refdb/database_connection.h"

namespace nupera::refdb {

// query yields 住所, 郵便番号, 郵政住所, 合併F in table order. A record with an
// empty result field is DatabaseRecordInvalid. expectedRecords sizes the index
// up front (a guess: more or fewer records only cost time).
AddressIndex loadAddressTable(Statement& query, qsizetype expectedRecords);

// The largest rowid of 大合併, straight from the table's last page, where a
// count would read the whole table once more; 0 for an empty table.
qint64 largestAddressRowid(const DatabaseConnection& connection);

// 大合併 record by record in table order, through loadAddressTable.
AddressIndex readAddressTable(const DatabaseConnection& connection, qint64 largestRowid);

}  // namespace nupera::refdb
