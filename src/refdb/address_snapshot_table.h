#pragma once

// The address index's snapshot (address_snapshot.h) as the database keeps it:
// a few large values in a table of its own, beside 大合併. The builder writes
// it; a run reads it instead of the table's records when it is there and was
// made from the table as it stands.

#include "refdb/address_index.h"
#include "refdb/database_connection.h"

#include <optional>

namespace nupera::refdb {

// Reads 大合併 as a run without a snapshot does, and stores what it read, with
// the triggers that empty the snapshot whenever a record of 大合併 is added,
// changed or removed. Run it last, inside the transaction that wrote the
// table: any table created afterwards makes the snapshot out of date.
void writeAddressSnapshot(DatabaseConnection& connection);

// nullopt when the database holds no snapshot, or one of another layout or of
// another state of 大合併 (largestRowid is the table's). A snapshot that does
// not hold together is DatabaseDamaged.
std::optional<AddressIndex> readAddressSnapshot(const DatabaseConnection& connection, qint64 largestRowid);

}  // namespace nupera::refdb
