#include "refdb/database_connection.h"

#include "base/error.h"

#include <sqlite3.h>

#include <QFile>

#include <algorithm>
#include <array>
#include <sys/stat.h>

namespace nupera::refdb {
namespace {

// The engine keeps only the message of its latest call on this handle, so take it before calling
// anything else there. The QString is a copy and outlives the handle.
QString engineMessage(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

// One message names both causes, because the failed first read looks the same for a wrong key as
// for a file that is no database.
Error keyDoesNotFit(const QString& path)
{
    return Error(ErrorCode::DatabaseOpenFailed,
                 QStringLiteral("参照データベース %1 を開けません。設定ファイルのパスワードが違うか、"
                                "参照データベースのファイルではありません。")
                     .arg(path));
}

[[noreturn]] void throwDamaged(sqlite3* db)
{
    throw Error(ErrorCode::DatabaseDamaged,
                QStringLiteral("参照データベースを読めません（%1）。").arg(engineMessage(db)));
}

int flagsOf(OpenMode mode)
{
    // One thread at a time uses a connection (it may be opened on one and
    // closed on another), so the engine's own locking on every call is not needed.
    switch (mode) {
    case OpenMode::ReadOnly:
        return SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
    case OpenMode::ReadWrite:
        return SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    case OpenMode::Create:
        break;
    }
    // Create leaves the switch and ends here. The flag makes a file only where there is none; an
    // existing one is opened as it is.
    return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
}

[[noreturn]] void throwCutShort(const QString& path)
{
    throw Error(ErrorCode::DatabaseDamaged,
                QStringLiteral("参照データベース %1 は壊れています（ファイルが途中で切れているか、"
                               "内容が壊れています）。もう一度ダウンロードして下さい。")
                    .arg(path));
}

// The engine only finds out whether a key fits when it reads the first page:
// SQLITE_OK when it does, SQLITE_NOTADB when it does not (or the first page
// is damaged: the two look alike), SQLITE_CORRUPT when the first page fits
// and the pages after it do not hold together.
int keyFits(sqlite3* db) { return sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr); }

// The engine decrypts and checks every page on its own, and at its default
// of 1 KiB that work per page, not per byte, is most of what reading a table
// costs: a new database gets pages of 64 KiB, the most the engine allows, so
// that reading the address snapshot takes a few hundred pages.
//
// Deriving the key from the password was the rest of an open's cost, at the
// engine's 64,000 rounds. The password keeps the database from being opened
// by chance; it does not keep out anyone who can read the settings file,
// which every user of an installation can, and the database holds public
// postal data. A new database derives its key in 1,000 rounds: about half a
// millisecond, where 4,000 took 2.5 ms of a one-row run's 35.
//
// A database made before (4,000 rounds or the engine's, pages of 1 KiB or
// 16 KiB) still opens. Each count of rounds is tried on a connection of its
// own: the engine cannot derive a key again on a connection whose first read
// failed. The page sizes are tried on one connection, as they need no new key.
constexpr int kNewKdfRounds = 1000;
constexpr int kEngineKdfRounds = 0;
constexpr std::array kKdfRounds = {kNewKdfRounds, 4000, kEngineKdfRounds};
constexpr std::array kPageSizes = {65536, 16384, 1024};

bool setPragma(sqlite3* db, const char* name, int value)
{
    const QByteArray pragma = QByteArray("PRAGMA ") + name + " = " + QByteArray::number(value);
    return sqlite3_exec(db, pragma.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Throws DatabaseDamaged when the key fits pages of this size but the file
// is not whole.
bool unlocksWithPageSize(sqlite3* db, int pageSize, const QString& path, OpenMode mode)
{
    if (!setPragma(db, "cipher_page_size", pageSize))
        return false;
    const int fits = keyFits(db);
    if (fits == SQLITE_CORRUPT)
        throwCutShort(path);
    if (fits != SQLITE_OK)
        return false;
    struct stat status {};
    if (mode != OpenMode::Create && ::stat(QFile::encodeName(path).constData(), &status) == 0 &&
        status.st_size % pageSize != 0)
        throwCutShort(path);
    return true;
}

bool unlocks(sqlite3* db, const QByteArray& password, int kdfRounds, const QString& path, OpenMode mode)
{
    if (sqlite3_key(db, password.constData(), int(password.size())) != SQLITE_OK)
        return false;
    if (kdfRounds != kEngineKdfRounds && !setPragma(db, "kdf_iter", kdfRounds))
        return false;
    return std::any_of(kPageSizes.begin(), kPageSizes.end(),
                       [&](int pageSize) { return unlocksWithPageSize(db, pageSize, path, mode); });
}

}  // namespace

// Unlike sqlite3_close, this accepts a handle with statements still open: the engine frees it when
// the last of them is finalised.
void DatabaseConnection::Closer::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

DatabaseConnection DatabaseConnection::open(const QString& path, const QByteArray& password, OpenMode mode)
{
    // A new, empty file fits the first way tried, the one every new database gets.
    for (const int kdfRounds : kKdfRounds) {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flagsOf(mode), nullptr);
        std::unique_ptr<sqlite3, Closer> db(raw);
        if (rc != SQLITE_OK)
            throw Error(ErrorCode::DatabaseOpenFailed,
                        QStringLiteral("参照データベース %1 を開けません（%2）。").arg(path, engineMessage(raw)));
        if (unlocks(raw, password, kdfRounds, path, mode))
            return DatabaseConnection(std::move(db));
    }
    throw keyDoesNotFit(path);
}

void DatabaseConnection::execute(const QString& sql)
{
    if (!m_db)
        throw Error(ErrorCode::DatabaseOpenFailed, QStringLiteral("参照データベースは閉じられています。"));
    // The text may hold several statements; they run in order up to the first failure. Rows are
    // dropped, as there is no callback.
    if (sqlite3_exec(m_db.get(), sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throwDamaged(m_db.get());
}

void DatabaseConnection::appendBlob(const QString& table, const QString& column, qint64 rowid, qsizetype most,
                                    QByteArray& into) const
{
    sqlite3_blob* opened = nullptr;
    const int status = sqlite3_blob_open(m_db.get(), "main", table.toUtf8().constData(), column.toUtf8().constData(),
                                         rowid, 0, &opened);
    const std::unique_ptr<sqlite3_blob, int (*)(sqlite3_blob*)> blob(opened, sqlite3_blob_close);
    if (status != SQLITE_OK)
        throwDamaged(m_db.get());
    const int size = sqlite3_blob_bytes(blob.get());
    if (size > most)
        throw Error(ErrorCode::DatabaseDamaged,
                    QStringLiteral("参照データベースの %1 の値が大きすぎます。").arg(table));
    const qsizetype start = into.size();
    into.resize(start + size);
    if (sqlite3_blob_read(blob.get(), into.data() + start, size, 0) != SQLITE_OK) {
        into.resize(start);
        throwDamaged(m_db.get());
    }
}

void DatabaseConnection::rekey(const QByteArray& password)
{
    // This encrypts the existing pages anew, so the connection must be one that may write.
    if (sqlite3_rekey(m_db.get(), password.constData(), int(password.size())) != SQLITE_OK)
        throw Error(ErrorCode::DatabaseDamaged,
                    QStringLiteral("参照データベースのパスワードを変えられませんでした（%1）。")
                        .arg(engineMessage(m_db.get())));
}

void DatabaseConnection::close()
{
    if (!m_db)
        return;
    // sqlite3_close refuses while a statement is not finalised, so every Statement on this
    // connection must be gone by now.
    if (sqlite3_close(m_db.get()) != SQLITE_OK)
        throwDamaged(m_db.get());  // still open: the handle closes it at the end
    // The engine has freed the handle. Releasing it keeps Closer from closing it again, and leaves
    // m_db null, so that isOpen is false and a second close does nothing.
    static_cast<void>(m_db.release());
}

void Statement::Finalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

// The handle is borrowed, not owned. Moving the connection object does not change it, but closing
// the connection does end it.
Statement::Statement(const DatabaseConnection& connection, const QString& sql) : m_db(connection.m_db.get())
{
    if (!m_db)
        throw Error(ErrorCode::DatabaseOpenFailed, QStringLiteral("参照データベースは閉じられています。"));
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &raw, nullptr);
    m_statement.reset(raw);
    if (rc != SQLITE_OK)
        throwDamaged(m_db);
}

void Statement::bindText(int position, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes the engine copy the bytes during the call; utf8 is gone when this
    // function returns.
    if (sqlite3_bind_text(m_statement.get(), position, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        throw Error(ErrorCode::DatabaseDamaged,
                    QStringLiteral("参照データベースへの問い合わせを準備できません（%1）。").arg(engineMessage(m_db)));
}

void Statement::bindInteger(int position, qint64 value)
{
    if (sqlite3_bind_int64(m_statement.get(), position, value) != SQLITE_OK)
        throw Error(ErrorCode::DatabaseDamaged,
                    QStringLiteral("参照データベースへの問い合わせを準備できません（%1）。").arg(engineMessage(m_db)));
}

void Statement::bindBlob(int position, QByteArrayView bytes)
{
    // Copied as in bindText. A view whose pointer is null binds NULL, not an empty blob.
    if (sqlite3_bind_blob64(m_statement.get(), position, bytes.data(), sqlite3_uint64(bytes.size()),
                            SQLITE_TRANSIENT) != SQLITE_OK)
        throw Error(ErrorCode::DatabaseDamaged,
                    QStringLiteral("参照データベースへの問い合わせを準備できません（%1）。").arg(engineMessage(m_db)));
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_statement.get());
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any other result ends here, a locked file as well as a damaged page.
    throwDamaged(m_db);
}

void Statement::executeAndReset()
{
    if (step())
        throwDamaged(m_db);
    // A statement that has been stepped takes no new binds until it is reset. Clearing sets the
    // old values to NULL, so that none carries over into the next run.
    sqlite3_reset(m_statement.get());
    sqlite3_clear_bindings(m_statement.get());
}

// Known as soon as the statement is prepared, before any step.
int Statement::columnCount() const { return sqlite3_column_count(m_statement.get()); }

// Ask this before reading the column as text: after a conversion the engine no longer defines the
// type.
bool Statement::isNull(int column) const { return sqlite3_column_type(m_statement.get(), column) == SQLITE_NULL; }

QString Statement::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement.get(), column));
    // Asked after the text, so that the size is that of the UTF-8 form. A null field gives a null
    // QString.
    const int size = sqlite3_column_bytes(m_statement.get(), column);
    return data ? QString::fromUtf8(data, size) : QString();
}

// Nothing is copied: the view points into the engine's memory, and reading the same column in
// another form can end it too.
QByteArrayView Statement::utf8(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement.get(), column));
    return QByteArrayView(data, data ? sqlite3_column_bytes(m_statement.get(), column) : 0);
}

// True for a null field as well. The number 0 is not empty, as its text form has one byte.
bool Statement::isEmptyText(int column) const
{
    sqlite3_column_text(m_statement.get(), column);  // the size is that of the text form
    return sqlite3_column_bytes(m_statement.get(), column) == 0;
}

// A null reads as 0; max(rowid) of an empty table relies on that.
qint64 Statement::integer(int column) const { return sqlite3_column_int64(m_statement.get(), column); }

// The engine returns no pointer for a blob of length zero, so an empty blob and a null both give
// an empty view.
QByteArrayView Statement::blob(int column) const
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement.get(), column));
    return QByteArrayView(data, data ? sqlite3_column_bytes(m_statement.get(), column) : 0);
}

}  // namespace nupera::refdb
