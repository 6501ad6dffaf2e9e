#include "test_database.h"

#include <sqlite3.h>

#include <QFile>

#include <stdexcept>

namespace nupera::testing {
namespace {

struct Connection {
    Connection(const QString& path, const QByteArray& password)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot create test database");
        sqlite3_key(db, password.constData(), int(password.size()));
    }
    ~Connection() { sqlite3_close_v2(db); }

    void execute(const QString& sql)
    {
        char* message = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string text = message ? message : "unknown";
            sqlite3_free(message);
            throw std::runtime_error("test database: " + text);
        }
    }

    void insert(const char* sql, const std::vector<QString>& texts, std::optional<int> lastInteger = {})
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        int position = 1;
        for (const QString& text : texts) {
            const QByteArray utf8 = text.toUtf8();
            sqlite3_bind_text(statement, position++, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        if (lastInteger)
            sqlite3_bind_int(statement, position, *lastInteger);
        const int rc = sqlite3_step(statement);
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE)
            throw std::runtime_error("test database: insert failed");
    }

    sqlite3* db = nullptr;
};

}  // namespace

void writeTestDatabase(const QString& path, const TestDatabaseContent& content, const QByteArray& password)
{
    QFile::remove(path);
    Connection connection(path, password);
    connection.execute(QStringLiteral("CREATE TABLE 対象都道府県 (都道府県名 TEXT);"
                                      "CREATE TABLE 異体 (異体字 TEXT, 標準字 TEXT);"
                                      "CREATE TABLE 大合併 (住所 TEXT NOT NULL, 郵便番号 TEXT NOT NULL, "
                                      "郵政住所 TEXT NOT NULL, 合併F INTEGER NOT NULL, 備考 TEXT);"
                                      "BEGIN;"));
    if (content.prefecture)
        connection.insert("INSERT INTO 対象都道府県 VALUES (?1)", {*content.prefecture});
    for (const VariantPair& pair : content.variants)
        connection.insert("INSERT INTO 異体 VALUES (?1, ?2)", {pair.search, pair.replacement});
    for (const TestAddress& address : content.addresses)
        connection.insert("INSERT INTO 大合併 (住所, 郵便番号, 郵政住所, 合併F) VALUES (?1, ?2, ?3, ?4)",
                          {address.key, address.postalCode, address.postalAddress}, address.mergerFlag);
    connection.execute(QStringLiteral("COMMIT;"));
}

void executeOnTestDatabase(const QString& path, const QString& sql, const QByteArray& password)
{
    Connection connection(path, password);
    connection.execute(sql);
}

void writeSettingsFile(const QString& path, const QByteArray& password)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write settings file");
    file.write("[database]\npassword=" + password + "\n");
}

}  // namespace nupera::testing
