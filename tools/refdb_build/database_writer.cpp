#include "refdb_build/database_writer.h"

#include "base/error.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <memory>

namespace nupera::refdb_build {
namespace {

struct ConnectionCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

Error writeFailed(sqlite3* db, const QString& what)
{
    return Error(
        ErrorCode::DatabaseDamaged,
        QStringLiteral("参照データベースの%1に失敗しました（%2）。").arg(what, QString::fromUtf8(sqlite3_errmsg(db))));
}

void execute(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw writeFailed(db, QStringLiteral("書き込み"));
}

Statement prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        throw writeFailed(db, QStringLiteral("書き込み"));
    return Statement(raw);
}

void bindText(sqlite3_stmt* statement, int position, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(statement, position, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void finishRow(sqlite3* db, sqlite3_stmt* statement)
{
    if (sqlite3_step(statement) != SQLITE_DONE)
        throw writeFailed(db, QStringLiteral("書き込み"));
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

Connection openKeyed(const QString& path, const QByteArray& password)
{
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Connection db(raw);
    if (rc != SQLITE_OK)
        throw Error(ErrorCode::DatabaseOpenFailed, QStringLiteral("%1 を作れません。").arg(path));
    if (sqlite3_key(db.get(), password.constData(), int(password.size())) != SQLITE_OK)
        throw Error(ErrorCode::DatabaseOpenFailed, QStringLiteral("%1 に鍵を掛けられません。").arg(path));
    return db;
}

void writeTables(sqlite3* db, const DatabaseContents& contents)
{
    execute(db, "BEGIN");
    execute(db, "CREATE TABLE 対象都道府県 (都道府県名 TEXT)");
    execute(db, "CREATE TABLE 異体 (異体字 TEXT, 標準字 TEXT)");
    execute(db, "CREATE TABLE 大合併 (住所 TEXT NOT NULL, 郵便番号 TEXT NOT NULL, 郵政住所 TEXT NOT NULL, "
                "合併F INTEGER NOT NULL, 備考 TEXT)");

    const Statement prefecture = prepare(db, "INSERT INTO 対象都道府県 (都道府県名) VALUES (?1)");
    bindText(prefecture.get(), 1, contents.prefecture);
    finishRow(db, prefecture.get());

    const Statement variant = prepare(db, "INSERT INTO 異体 (異体字, 標準字) VALUES (?1, ?2)");
    for (const VariantPair& pair : contents.variants) {
        bindText(variant.get(), 1, pair.search);
        bindText(variant.get(), 2, pair.replacement);
        finishRow(db, variant.get());
    }

    const Statement address =
        prepare(db, "INSERT INTO 大合併 (住所, 郵便番号, 郵政住所, 合併F) VALUES (?1, ?2, ?3, ?4)");
    for (const AddressRow& row : contents.addresses) {
        bindText(address.get(), 1, row.key);
        bindText(address.get(), 2, row.postalCode);
        bindText(address.get(), 3, row.postalAddress);
        sqlite3_bind_int(address.get(), 4, row.mergerFlag);
        finishRow(db, address.get());
    }
    // The program reads the whole table; the index serves anyone who looks a key up.
    execute(db, "CREATE INDEX 大合併_住所 ON 大合併 (住所)");
    execute(db, "COMMIT");
}

}  // namespace

void writeReferenceDatabase(const QString& path, const QByteArray& password, const DatabaseContents& contents)
{
    const QFileInfo target(path);
    QTemporaryFile temporary(target.absoluteDir().filePath(QStringLiteral(".refdb-XXXXXX")));
    if (!temporary.open())
        throw Error(ErrorCode::DatabaseOpenFailed,
                    QStringLiteral("%1 に一時ファイルを作れません。").arg(target.absolutePath()));
    temporary.close();  // SQLCipher writes it; an empty file is a new database
    {
        Connection db = openKeyed(temporary.fileName(), password);
        writeTables(db.get(), contents);
        // Closing is where the last pages reach the disk: its failure is a failed build.
        if (sqlite3_close(db.get()) != SQLITE_OK)
            throw writeFailed(db.get(), QStringLiteral("書き込み"));
        static_cast<void>(db.release());
    }
    // The temporary file is private to its creator; the database itself is
    // locked by its password and is read by whoever runs the program.
    QFile::setPermissions(temporary.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);
    std::error_code failure;
    std::filesystem::rename(QFile::encodeName(temporary.fileName()).toStdString(),
                            QFile::encodeName(target.absoluteFilePath()).toStdString(), failure);
    if (failure)
        throw Error(ErrorCode::DatabaseOpenFailed, QStringLiteral("%1 を置けません。").arg(path));
    temporary.setAutoRemove(false);
}

}  // namespace nupera::refdb_build
