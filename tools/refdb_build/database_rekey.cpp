#include "refdb_build/database_rekey.h"

#include "base/error.h"

#include <sqlite3.h>

#include <QFile>

#include <memory>

namespace nupera::refdb_build {
namespace {

struct ConnectionCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

Connection openExisting(const QString& path)
{
    sqlite3* raw = nullptr;
    // Never SQLITE_OPEN_CREATE: a mistyped path must not become a new, empty database.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    Connection db(raw);
    if (rc != SQLITE_OK)
        throw Error(ErrorCode::DatabaseOpenFailed, QStringLiteral("%1 を開けません。").arg(path));
    return db;
}

// SQLCipher only finds out whether a key fits when it reads the first page.
bool keyFits(sqlite3* db)
{
    return sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

void rekeyReferenceDatabase(const QString& path, const QByteArray& oldPassword, const QByteArray& newPassword)
{
    const Connection db = openExisting(path);
    if (sqlite3_key(db.get(), oldPassword.constData(), int(oldPassword.size())) != SQLITE_OK || !keyFits(db.get()))
        throw Error(ErrorCode::DatabaseOpenFailed, QStringLiteral("%1 を今のパスワードで開けません。").arg(path));
    if (sqlite3_rekey(db.get(), newPassword.constData(), int(newPassword.size())) != SQLITE_OK)
        throw Error(ErrorCode::DatabaseDamaged, QStringLiteral("%1 のパスワードを変えられませんでした（%2）。")
                                                    .arg(path, QString::fromUtf8(sqlite3_errmsg(db.get()))));
}

}  // namespace nupera::refdb_build
