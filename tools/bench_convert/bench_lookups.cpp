// Prefix lookups a second in the in-memory address index, on the keys of
// real addresses: every row's longest-prefix search, as the run makes it. A
// lookup is a prefix that a stored key was really compared with; prefixes the
// length and hash filters turn away are counted apart, as prefixes tried.
//   bench_lookups DATABASE SETTINGS ADDRESSES.txt

#include "base/error.h"
#include "engine/variant_map.h"
#include "refdb/database_password.h"
#include "refdb/reference_database.h"

#include <QFile>
#include <QStringList>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: bench_lookups DATABASE SETTINGS ADDRESSES.txt\n", stderr);
        return 2;
    }
    try {
        using Clock = std::chrono::steady_clock;
        const auto loadStart = Clock::now();
        nupera::refdb::ReferenceDatabase database = nupera::refdb::ReferenceDatabase::open(
            QString::fromLocal8Bit(argv[1]), nupera::refdb::readDatabasePassword(QString::fromLocal8Bit(argv[2])));
        const nupera::VariantMap variants(database.loadVariantTable());
        const nupera::refdb::AddressIndex index = database.loadAddressIndex();
        const double loadSeconds = std::chrono::duration<double>(Clock::now() - loadStart).count();

        QFile file(QString::fromLocal8Bit(argv[3]));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        std::vector<QString> keys;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QChar(u'\n'), Qt::SkipEmptyParts))
            keys.push_back(
                nupera::normalizeAddress(QString(line).replace(QStringLiteral("\\n"), QStringLiteral("\n")), variants)
                    .key);

        nupera::refdb::PrefixSearchCounts counts;
        long long hits = 0;
        const int rounds = 10;
        const auto start = Clock::now();
        // Each row tries its prefixes from the longest (41, or 27 for a longer
        // key) down to 2 characters.
        for (int round = 0; round < rounds; ++round) {
            for (const QString& key : keys) {
                const qsizetype start = key.size() > 41 ? 27 : key.size();
                if (start < 2)
                    continue;
                const auto match = index.findLongestPrefix(QStringView(key).first(start), 2, &counts);
                hits += match ? 1 : 0;
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("index_records=%lld\n", static_cast<long long>(index.size()));
        std::printf("index_load_seconds=%.3f\n", loadSeconds);
        std::printf("rows=%zu rounds=%d prefixes_tried=%lld lookups=%lld rows_found=%.1f%%\n", keys.size(), rounds,
                    static_cast<long long>(counts.prefixesTried), static_cast<long long>(counts.keysCompared),
                    100.0 * double(hits) / double(keys.size() * rounds));
        std::printf("row_searches_per_second=%.0f\n", double(keys.size() * rounds) / seconds);
        std::printf("prefixes_tried_per_second=%.0f\n", double(counts.prefixesTried) / seconds);
        std::printf("lookups_per_second=%.0f\n", double(counts.keysCompared) / seconds);
    } catch (const nupera::Error& error) {
        std::fprintf(stderr, "%d %s\n", error.number(), error.what());
        return 1;
    }
    return 0;
}
