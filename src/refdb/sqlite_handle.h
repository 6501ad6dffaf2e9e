#pragma once

// Owning handles of the SQLCipher C interface. Only the reference database
// layer uses them; nothing of SQLite leaks out of it.

#include <sqlite3.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

namespace nupera::refdb {

struct ConnectionCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using ConnectionHandle = std::unique_ptr<sqlite3, ConnectionCloser>;

// One prepared statement; finalised when it goes out of scope.
class Statement {
public:
    // Throws DatabaseDamaged when the SQL does not compile on this file.
    Statement(sqlite3* db, const QString& sql);

    void bindText(int position, const QString& text);
    // true while there is a current row; throws on any engine failure.
    bool step();

    int columnCount() const;
    bool isNull(int column) const;
    QString text(int column) const;
    bool isEmptyText(int column) const;
    // The text form as the engine stores it; valid until the next step.
    QByteArrayView utf8(int column) const;
    qint64 integer(int column) const;

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
    };
    sqlite3* m_db;
    std::unique_ptr<sqlite3_stmt, Finalizer> m_statement;
};

// The engine's own words for the last failure on db, for the detail of a message.
QString engineMessage(sqlite3* db);

}  // namespace nupera::refdb
