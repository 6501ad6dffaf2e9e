#pragma once

// One connection to a SQLCipher file, opened and unlocked in one step, and
// its prepared statements with checked binds: what the program, the builder
// and the tests use to reach a reference database. Nothing of SQLite's own
// interface shows here.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace nupera::refdb {

enum class OpenMode {
    ReadOnly,
    ReadWrite,  // an existing file only: a mistyped path must not become a new, empty database
    Create,
};

class DatabaseConnection {
public:
    // Opens the file and unlocks it with password, which only the engine
    // sees, never a message. A file that does not open, or a key that does not
    // fit (the engine notices only when it reads the first page), is
    // DatabaseOpenFailed.
    static DatabaseConnection open(const QString& path, const QByteArray& password, OpenMode mode);

    // Statements of our own text; a failure is DatabaseDamaged.
    void execute(const QString& sql);
    void rekey(const QByteArray& password);
    // Closing is where the last written pages reach the file: a failure is DatabaseDamaged.
    void close();
    // For a connection that wrote nothing, there is nothing to check.
    void closeUnchecked() { m_db.reset(); }
    bool isOpen() const { return m_db != nullptr; }

    // Appends the BLOB value of a row's column (rowid: the table's INTEGER
    // PRIMARY KEY), read from the table's pages straight into `into`, where a
    // statement's value would be copied there once more. A value longer than
    // `most` bytes, or one that cannot be read, is DatabaseDamaged.
    void appendBlob(const QString& table, const QString& column, qint64 rowid, qsizetype most, QByteArray& into) const;

private:
    friend class Statement;
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    explicit DatabaseConnection(std::unique_ptr<sqlite3, Closer> db) : m_db(std::move(db)) {}

    std::unique_ptr<sqlite3, Closer> m_db;
};

// One prepared statement; finalised when it goes out of scope. Every engine
// failure is DatabaseDamaged.
class Statement {
public:
    Statement(const DatabaseConnection& connection, const QString& sql);

    void bindText(int position, const QString& text);
    void bindInteger(int position, qint64 value);
    void bindBlob(int position, QByteArrayView bytes);
    // true while there is a current row.
    bool step();
    // Runs a statement that yields no rows, then makes it ready for new binds.
    void executeAndReset();

    int columnCount() const;
    bool isNull(int column) const;
    QString text(int column) const;
    bool isEmptyText(int column) const;
    // The text form as the engine stores it; valid until the next step.
    QByteArrayView utf8(int column) const;
    qint64 integer(int column) const;
    // The bytes as the engine holds them; valid until the next step.
    QByteArrayView blob(int column) const;

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    sqlite3* m_db;
    std::unique_ptr<sqlite3_stmt, Finalizer> m_statement;
};

}  // namespace nupera::refdb
