#pragma once

// The address index in one flat run of bytes, as the builder stores it beside
// the table it was made from: a run then reads a few large values instead of
// stepping through every record. The bytes come from a file and are checked
// as outside input: every count, offset and length before it is used.

#include "base/error.h"
#include "refdb/address_index.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace nupera::refdb {

// A new layout takes a new number; a snapshot of another number is passed
// over, and the table is read instead.
inline constexpr quint32 kAddressSnapshotVersion = 3;

// What ties a snapshot to the table it was made from: the schema's change
// counter (any table or trigger created, changed or dropped moves it) and the
// table's largest rowid.
struct SnapshotStamp {
    qint64 schemaVersion = 0;
    qint64 largestRowid = 0;

    bool operator==(const SnapshotStamp&) const = default;
};

// DatabaseDamaged, saying why the snapshot does not hold together.
Error damagedSnapshot(const char* reason);

QByteArray encodeAddressSnapshot(const AddressIndex& index, const SnapshotStamp& stamp);

// nullopt for a snapshot of another layout version or of another stamp: it
// does not describe this table. Bytes that are no snapshot, or whose counts,
// offsets or lengths do not hold together, are DatabaseDamaged.
std::optional<AddressIndex> decodeAddressSnapshot(QByteArrayView bytes, const SnapshotStamp& expected);
// The same for bytes the index may keep: its lookup tables are read where
// they lie in them, not copied.
std::optional<AddressIndex> decodeAddressSnapshot(QByteArray&& bytes, const SnapshotStamp& expected);

}  // namespace nupera::refdb
