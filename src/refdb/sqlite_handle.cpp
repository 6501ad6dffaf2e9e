/*
 * Wraps one prepared SQL statement: the constructor compiles it, bindText fills its parameters,
 * step moves to the next row, and the column readers convert values of the current row. Engine
 * failures in compiling, binding text or stepping become DatabaseDamaged errors carrying the
 * engine's own message. The column readers throw nothing themselves and make sense only after step
 * has returned true.
 */
#include "refdb/sqlite_handle.h"

#include "base/error.h"

namespace nupera::refdb {

QString engineMessage(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

Statement::Statement(sqlite3* db, const QString& sql) : m_db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &raw, nullptr);
    // Ownership is taken before the result is checked, so the throw below leaks nothing.
    m_statement.reset(raw);
    if (rc != SQLITE_OK)
        throw Error(ErrorCode::DatabaseDamaged,
                    QStringLiteral("参照データベースを読めません（%1）。").arg(engineMessage(db)));
}

void Statement::bindText(int position, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes the engine copy the bytes, because utf8 is gone when this method
    // returns.
    if (sqlite3_bind_text(m_statement.get(), position, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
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
    throw Error(ErrorCode::DatabaseDamaged,
                QStringLiteral("参照データベースを読めません（%1）。").arg(engineMessage(m_db)));
}

int Statement::columnCount() const { return sqlite3_column_count(m_statement.get()); }

bool Statement::isNull(int column) const { return sqlite3_column_type(m_statement.get(), column) == SQLITE_NULL; }

QString Statement::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement.get(), column));
    // The size is asked for after the text, since the text call may convert the value and change
    // its length.
    const int size = sqlite3_column_bytes(m_statement.get(), column);
    return data ? QString::fromUtf8(data, size) : QString();
}

QByteArrayView Statement::utf8(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement.get(), column));
    // A NULL column gives an empty view.
    return QByteArrayView(data, data ? sqlite3_column_bytes(m_statement.get(), column) : 0);
}

bool Statement::isEmptyText(int column) const
{
    // NULL counts as empty too: its size is 0.
    sqlite3_column_text(m_statement.get(), column);  // the size is that of the text form
    return sqlite3_column_bytes(m_statement.get(), column) == 0;
}

qint64 Statement::integer(int column) const { return sqlite3_column_int64(m_statement.get(), column); }

}  // namespace nupera::refdb
