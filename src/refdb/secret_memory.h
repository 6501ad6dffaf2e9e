#pragma once

// The reference database's password in memory: out of core dumps, and wiped
// as soon as the database is keyed.

#include <QByteArray>

namespace nupera::refdb {

// No core dump of this process, and no other process of the user reading its
// memory: RLIMIT_CORE 0 and PR_SET_DUMPABLE 0. Every program that reads the
// password does this first (readDatabasePassword does it for them).
void keepSecretsOutOfCoreDumps();

// Overwrites the bytes where this is their only holder, then empties it. A
// holder that shares the bytes with another only lets go of them: the other
// wipes them when it is done.
void wipeSecret(QByteArray& secret);

// Wipes a secret when the scope ends, however it ends.
class WipedAtScopeEnd {
public:
    explicit WipedAtScopeEnd(QByteArray& secret) : m_secret(secret) {}
    ~WipedAtScopeEnd() { wipeSecret(m_secret); }
    WipedAtScopeEnd(const WipedAtScopeEnd&) = delete;
    WipedAtScopeEnd& operator=(const WipedAtScopeEnd&) = delete;

private:
    QByteArray& m_secret;
};

}  // namespace nupera::refdb
