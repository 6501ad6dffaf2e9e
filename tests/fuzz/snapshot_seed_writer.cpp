// Writes the address snapshot fuzzer's seed: the snapshot tests' small index
// encoded as the database builder stores it, so that the fuzzer starts from
// real structure.
// When the layout changes, write it anew:
//
//   BUILD/tests/fuzz/snapshot_seed_writer tests/fuzz/seeds-snapshot/small.snapshot

#include "refdb/address_snapshot.h"
#include "sample_address_index.h"

#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    QFile out(QString::fromLocal8Bit(argv[1]));
    const QByteArray bytes = nupera::refdb::encodeAddressSnapshot(nupera::testing::sampleAddressIndex(), {7, 42});
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() || !out.flush()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
