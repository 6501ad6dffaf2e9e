/*
 * Keeps a secret out of core dumps and overwrites its bytes before release.
 */
#include "refdb/secret_memory.h"

#include <cstring>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace nupera::refdb {

void keepSecretsOutOfCoreDumps()
{
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

void wipeSecret(QByteArray& secret)
{
    // data() would first copy shared bytes, so only the copy would be overwritten.
    if (!secret.isEmpty() && secret.isDetached())
        ::explicit_bzero(secret.data(), static_cast<size_t>(secret.size()));
    secret.clear();
}

}  // namespace nupera::refdb
