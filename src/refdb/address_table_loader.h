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

}  // namespace nupera::refdb
