#include "refdb/address_snapshot_table.h"

#include "refdb/address_snapshot.h"
#include "refdb/address_table_loader.h"
#include "refdb/schema.h"

#include <sys/mman.h>

#include <cstdint>

namespace nupera::refdb {
namespace {

// Large enough that the index takes a handful of values, small enough that
// none is near the engine's limit on one value.
constexpr qsizetype kChunkBytes = qsizetype(1) << 20;
// The shipped snapshot is about 12 MiB: a file claiming far more is not ours,
// and is not read into memory.
constexpr qsizetype kLargestSnapshot = qsizetype(32) << 20;

qint64 schemaVersion(const DatabaseConnection& connection)
{
    Statement query(connection, QStringLiteral("PRAGMA schema_version"));
    return query.step() ? query.integer(0) : 0;
}

bool hasSnapshotTable(const DatabaseConnection& connection)
{
    Statement query(connection, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1"));
    query.bindText(1, schema::kSnapshotTable);
    return query.step();
}

// The snapshot is most of what a run reads, and each of its 4 KiB pages would
// otherwise cost a fault of its own as the engine copies into it: whole 2 MiB
// pages, where the kernel has them, take a few faults for all of it.
void askForLargePages(QByteArray& bytes)
{
    constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(bytes.data());
    const std::uintptr_t first = (start + kLargePage - 1) / kLargePage * kLargePage;
    const std::uintptr_t end = (start + std::uintptr_t(bytes.capacity())) / kLargePage * kLargePage;
    if (first < end)
        static_cast<void>(::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE));  // only a hint
}

// nullopt when the table holds no value: a change to 大合併 emptied it.
std::optional<QByteArray> snapshotBytes(const DatabaseConnection& connection)
{
    Statement chunks(connection, schema::kSelectSnapshotChunks);
    if (!chunks.step())
        return std::nullopt;
    QByteArray bytes;
    // The value's lengths are in the records themselves: read at no cost, they
    // save the copies of a growing buffer.
    Statement total(connection, schema::kSnapshotSize);
    if (total.step() && total.integer(0) > 0 && total.integer(0) <= kLargestSnapshot) {
        bytes.reserve(qsizetype(total.integer(0)));
        askForLargePages(bytes);
    }
    do {
        if (chunks.integer(1) > kLargestSnapshot - bytes.size())
            throw damagedSnapshot("大きすぎます");
        connection.appendBlob(schema::kSnapshotTable, schema::kSnapshotValue, chunks.integer(0),
                              kLargestSnapshot - bytes.size(), bytes);
    } while (chunks.step());
    return bytes;
}

}  // namespace

void writeAddressSnapshot(DatabaseConnection& connection)
{
    for (const QString& statement : schema::kCreateSnapshot)
        connection.execute(statement);
    const qint64 largestRowid = largestAddressRowid(connection);
    const QByteArray bytes =
        encodeAddressSnapshot(readAddressTable(connection, largestRowid), {schemaVersion(connection), largestRowid});
    Statement insert(connection, schema::kInsertSnapshotChunk);
    for (qsizetype from = 0, number = 1; from < bytes.size(); from += kChunkBytes, ++number) {
        insert.bindInteger(1, number);
        insert.bindBlob(2, QByteArrayView(bytes).sliced(from, std::min(kChunkBytes, bytes.size() - from)));
        insert.executeAndReset();
    }
}

std::optional<AddressIndex> readAddressSnapshot(const DatabaseConnection& connection, qint64 largestRowid)
{
    if (!hasSnapshotTable(connection))
        return std::nullopt;
    std::optional<QByteArray> bytes = snapshotBytes(connection);
    if (!bytes)
        return std::nullopt;
    return decodeAddressSnapshot(std::move(*bytes), {schemaVersion(connection), largestRowid});
}

}  // namespace nupera::refdb
