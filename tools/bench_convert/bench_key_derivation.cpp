// The database's key derivation alone: the time from handing the password
// to the engine until its first page reads back, which is what every run
// pays before it can read anything. The median of several opens.
//   bench_key_derivation DATABASE SETTINGS [OPENS]

#include "base/error.h"
#include "refdb/database_password.h"
#include "refdb/reference_database.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fputs("usage: bench_key_derivation DATABASE SETTINGS [OPENS]\n", stderr);
        return 2;
    }
    const int opens = argc == 4 ? std::max(1, std::atoi(argv[3])) : 7;
    try {
        const QString path = QString::fromLocal8Bit(argv[1]);
        const QByteArray password = nupera::refdb::readDatabasePassword(QString::fromLocal8Bit(argv[2]));
        std::vector<double> seconds;
        for (int i = 0; i < opens; ++i) {
            const auto start = std::chrono::steady_clock::now();
            nupera::refdb::ReferenceDatabase database = nupera::refdb::ReferenceDatabase::open(path, password);
            seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(seconds.begin(), seconds.end());
        std::printf("key_derivation_seconds=%.4f\n", seconds[seconds.size() / 2]);
        std::printf("key_derivation_spread=min %.4f median %.4f max %.4f\n", seconds.front(),
                    seconds[seconds.size() / 2], seconds.back());
    } catch (const nupera::Error& error) {
        std::fprintf(stderr, "%d %s\n", error.number(), error.what());
        return 1;
    }
    return 0;
}
