// Writes the address snapshot fuzzer's seed: a small index encoded as the
// database builder stores it, so that the fuzzer starts from real structure.
// When the layout changes, write it anew:
//
//   BUILD/tests/fuzz/snapshot_seed_writer tests/fuzz/seeds-snapshot/small.snapshot

#include "refdb/address_snapshot.h"

#include <QFile>
#include <QString>

#include <cstdio>

namespace {

using nupera::refdb::AddressIndex;

// Keys that share a start with the one before and keys that do not, one
// shorter than the one before, an empty key, one past the prefixes hashed in
// one pass, a repeated key, records shared by several keys, and flags of
// either sign and of more than 32 bits.
AddressIndex seedIndex()
{
    AddressIndex index;
    index.addInTableOrder(u"札幌市中央区", QStringLiteral("0600000"), QStringLiteral("札幌市中央区"), 0);
    index.addInTableOrder(u"札幌市中央区旭ケ丘", QStringLiteral("0640941"), QStringLiteral("札幌市中央区旭ケ丘"), 0);
    index.addInTableOrder(u"札幌市中央区旭ヶ丘", QStringLiteral("0640941"), QStringLiteral("札幌市中央区旭ケ丘"), 0);
    index.addInTableOrder(u"札幌市", QStringLiteral("0600000"), QStringLiteral("札幌市中央区"), 0);
    index.addInTableOrder(u"虻田郡虻田町", QStringLiteral("0495600"), QStringLiteral("虻田郡洞爺湖町"), 1);
    index.addInTableOrder(u"虻田郡洞爺湖町", QStringLiteral("0495600"), QStringLiteral("虻田郡洞爺湖町"), 0);
    index.addInTableOrder(u"", QStringLiteral("0000000"), QStringLiteral("空"), -1);
    index.addInTableOrder(QString(70, QChar(u'長')), QStringLiteral("0999999"), QStringLiteral("長い"),
                          qint64(1) << 40);
    index.addInTableOrder(u"虻田郡虻田町", QStringLiteral("0000001"), QStringLiteral("後の行"), 0);
    index.addInTableOrder(u"函館市", QStringLiteral("0400000"), QStringLiteral("函館市"), 0);
    return index;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    QFile out(QString::fromLocal8Bit(argv[1]));
    const QByteArray bytes = nupera::refdb::encodeAddressSnapshot(seedIndex(), {7, 42});
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() || !out.flush()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
