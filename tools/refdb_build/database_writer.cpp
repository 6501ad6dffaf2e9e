/*
 * Builds the database in a temporary file and then copies its bytes over the target through an
 * atomic save. All tables are filled through one connection inside a single transaction, and that
 * connection is closed before the copy begins. A throw at any step before the save leaves the
 * target untouched, because until then only the temporary file has been written.
 */
#include "refdb_build/database_writer.h"

#include "base/atomic_save.h"
#include "base/error.h"
#include "base/save_failure.h"
#include "refdb/address_snapshot_table.h"
#include "refdb/database_connection.h"
#include "refdb/schema.h"
#include "refdb_build/town_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace nupera::refdb_build {
namespace {

using refdb::DatabaseConnection;
using refdb::Statement;

// Runs inside the transaction that writeTables opened and relies on the tables created there. The
// bind numbers follow the parameter order of the schema's insert statements, so the two must
// change together.
void writeCheckTables(DatabaseConnection& db, const DatabaseContents& contents)
{
    Statement town(db, refdb::schema::kInsertTownCode);
    for (const PostalRow& row : contents.towns) {
        const TownName name = parseTownName(row.town, row.municipality);
        town.bindText(1, row.postalCode);
        town.bindText(2, row.municipality);
        // A row that stands for the municipality as a whole is still written, with an empty town,
        // so that its code stays known to a check.
        town.bindText(3, name.kind == TownKind::MunicipalityItself ? QString() : row.town);
        town.executeAndReset();
    }
    Statement business(db, refdb::schema::kInsertBusiness);
    for (const BusinessCode& row : contents.businesses) {
        business.bindText(1, row.postalCode);
        business.bindText(2, row.municipality);
        business.bindText(3, row.town);
        business.bindText(4, row.street);
        business.bindText(5, row.name);
        business.bindText(6, row.townCode);
        business.bindText(7, row.townKey);
        business.executeAndReset();
    }
}

void writeTables(DatabaseConnection& db, const DatabaseContents& contents)
{
    // One transaction spans the tables, the index and the snapshot, so the rows are not committed
    // one by one.
    db.execute(QStringLiteral("BEGIN"));
    for (const QString& create : refdb::schema::kCreateTables)
        db.execute(create);

    Statement prefecture(db, refdb::schema::kInsertPrefecture);
    prefecture.bindText(1, contents.prefecture);
    prefecture.executeAndReset();

    Statement variant(db, refdb::schema::kInsertVariant);
    for (const VariantPair& pair : contents.variants) {
        variant.bindText(1, pair.search);
        variant.bindText(2, pair.replacement);
        variant.executeAndReset();
    }

    Statement address(db, refdb::schema::kInsertAddress);
    for (const AddressRow& row : contents.addresses) {
        address.bindText(1, row.key);
        address.bindText(2, row.postalCode);
        address.bindText(3, row.postalAddress);
        address.bindInteger(4, row.mergerFlag);
        if (row.municipalityOnly)
            address.bindText(5, refdb::schema::kMunicipalityNote);  // else it stays null
        address.executeAndReset();
    }
    Statement candidate(db, refdb::schema::kInsertCandidate);
    for (const AddressRow& row : contents.addresses) {
        // One row per code: an address with three candidate codes gives three rows under the same
        // key, and one without candidates gives none.
        for (const QString& code : row.candidateCodes) {
            candidate.bindText(1, row.key);
            candidate.bindText(2, code);
            candidate.executeAndReset();
        }
    }
    writeCheckTables(db, contents);
    // The index is made after the inserts, so it is built once instead of being updated for each
    // row. The snapshot follows, when the address rows are complete, and still belongs to the same
    // transaction.
    db.execute(refdb::schema::kCreateAddressIndex);
    refdb::writeAddressSnapshot(db);
    db.execute(QStringLiteral("COMMIT"));
}

// error is an errno value. Its text comes from the C library in the local encoding, hence
// fromLocal8Bit.
[[noreturn]] void throwCopyFailed(const QString& path, int error)
{
    throw Error(ErrorCode::DatabaseDamaged,
                QStringLiteral("%1 を書き込めません（%2）。").arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

// Copies the raw bytes, so the pages arrive encrypted as they are and no password is needed here.
// fd belongs to the caller and is left open.
void copyInto(const QString& source, int fd)
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        throwCopyFailed(source, EIO);
    while (!file.atEnd()) {
        // Reads at most 1 MiB at a time, which bounds the memory used whatever the size of the
        // database.
        const QByteArray chunk = file.read(1 << 20);
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
            throwCopyFailed(source, EIO);
        for (qsizetype done = 0; done < chunk.size();) {
            // write may take less than it is offered: if 400,000 of 1,048,576 bytes go out, the
            // next round offers the remaining 648,576 from that offset. An EINTR adds nothing to
            // done, so the same bytes are tried again.
            const ssize_t written = ::write(fd, chunk.constData() + done, size_t(chunk.size() - done));
            if (written < 0 && errno != EINTR)
                throw ContentsWriteFailed("write", errno);  // the save names the database and says why
            done += written > 0 ? written : 0;
        }
    }
}

}  // namespace

void writeReferenceDatabase(const QString& path, const QByteArray& password, const DatabaseContents& contents)
{
    // SQLCipher writes a file of its own: the database is built under a
    // temporary name beside the target, then put in place by the same
    // flushed, atomic replace as a saved workbook.
    const QFileInfo target(path);
    // The object removes its file when it goes out of scope, after a throw as well. db is declared
    // later and is therefore destroyed first, before the file is removed.
    QTemporaryFile temporary(target.absoluteDir().filePath(QStringLiteral(".refdb-XXXXXX")));
    if (!temporary.open())
        throw Error(ErrorCode::DatabaseOpenFailed,
                    QStringLiteral("%1 に一時ファイルを作れません。").arg(target.absolutePath()));
    temporary.close();  // an empty file is a new database
    DatabaseConnection db = DatabaseConnection::open(temporary.fileName(), password, refdb::OpenMode::Create);
    writeTables(db, contents);
    // Closed explicitly, since db would otherwise stay open until the end of the function, with
    // the copy below reading a file still in use.
    db.close();
    writeFileAtomically(path, [&](int fd) { copyInto(temporary.fileName(), fd); });
}

}  // namespace nupera::refdb_build
