// libFuzzer target for the address index's snapshot, which comes from a
// database file the user may replace: any bytes either decode to an index
// whose lookups answer only what its keys say, are passed over (nullopt:
// another layout or another table), or are refused as DatabaseDamaged.
// Anything else (a crash, a sanitizer report, another exception or error, a
// hang, an exhausted memory limit, a record given for a key that does not
// lead to it) is a fault.
//
// A run uses the snapshot's lookup tables where they lie, checked only for
// what keeps a lookup inside its tables and short: wrong hash tags or filter
// bits can make a lookup miss a key, or find another copy of a repeated key
// first. The builder writes neither; the engine's page checks keep a damaged
// file from getting that far, so only a file written that way on purpose
// answers so, as one with wrong records would. A miss is therefore allowed
// here, a wrong answer never.
//
// The expected stamp is taken from the input's own header, so that mutations
// reach the body instead of being passed over for their stamp.

#include "base/error.h"
#include "refdb/address_snapshot.h"

#include <QtEndian>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using nupera::refdb::AddressIndex;
using nupera::refdb::AddressIndexParts;
using nupera::refdb::AddressRecord;
using nupera::refdb::SnapshotStamp;

constexpr qsizetype kStampOffset = 16;  // after the magic, the version and the key count
constexpr int kKeysToLookUp = 16;

void expect(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "address snapshot fuzzer: %s\n", what);
        std::abort();
    }
}

SnapshotStamp stampIn(QByteArrayView bytes)
{
    if (bytes.size() < kStampOffset + 16)
        return {};
    return {qFromLittleEndian<qint64>(bytes.data() + kStampOffset),
            qFromLittleEndian<qint64>(bytes.data() + kStampOffset + 8)};
}

QStringView keyAt(const AddressIndexParts& parts, std::size_t i)
{
    const quint32 start = i == 0 ? 0 : parts.keyEnds[i - 1];
    return QStringView(parts.keys).sliced(start, parts.keyEnds[i] - start);
}

// Whether some key of the parts is exactly key and leads to record.
bool leadsTo(const AddressIndexParts& parts, QStringView key, const AddressRecord& record)
{
    for (std::size_t i = 0; i < parts.keyEnds.size(); ++i) {
        if (keyAt(parts, i) == key && parts.records[parts.keyRecords[i]] == record)
            return true;
    }
    return false;
}

void checkLookUp(const AddressIndex& index, const AddressIndexParts& parts, std::size_t i)
{
    const QStringView key = keyAt(parts, i);
    if (const AddressRecord* found = index.find(key))
        expect(leadsTo(parts, key, *found), "find gives a record no such key leads to");

    const QString longer = key.toString() + QStringLiteral("丁目");
    const auto match = index.findLongestPrefix(longer, key.size());
    if (!match)
        return;
    expect(match->length >= key.size() && match->length <= longer.size() && match->record,
           "findLongestPrefix matches outside the text it was given");
    expect(match->keptUnits >= 0 && match->keptUnits <= match->length,
           "a match leaves out of its record more than its key holds");
    expect(leadsTo(parts, QStringView(longer).first(match->length), *match->record),
           "findLongestPrefix gives a record its prefix does not lead to");
}

// The keys are looked up spread over the whole index, the first and last
// among them; then the index must encode back to what it was read as.
void checkIndex(const AddressIndex& index, const SnapshotStamp& stamp)
{
    const AddressIndexParts parts = index.parts();
    const std::size_t keys = parts.keyEnds.size();
    expect(std::size_t(index.size()) == keys, "the index holds another number of keys than its parts");
    const std::size_t step = std::max<std::size_t>(1, keys / kKeysToLookUp);
    for (std::size_t i = 0; i < keys; i += step)
        checkLookUp(index, parts, i);
    if (keys > 0)
        checkLookUp(index, parts, keys - 1);

    const std::optional<AddressIndex> again =
        nupera::refdb::decodeAddressSnapshot(nupera::refdb::encodeAddressSnapshot(index, stamp), stamp);
    expect(again && again->parts() == parts, "the index does not encode back to itself");
    const SnapshotStamp other{stamp.schemaVersion, stamp.largestRowid ^ 1};
    expect(!nupera::refdb::decodeAddressSnapshot(nupera::refdb::encodeAddressSnapshot(index, stamp), other),
           "a snapshot answers for another table");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const SnapshotStamp stamp = stampIn(bytes);
    try {
        if (const std::optional<AddressIndex> index = nupera::refdb::decodeAddressSnapshot(bytes, stamp))
            checkIndex(*index, stamp);
    } catch (const nupera::Error& error) {
        expect(error.code() == nupera::ErrorCode::DatabaseDamaged, "refused with another error than DatabaseDamaged");
    }
    return 0;
}
