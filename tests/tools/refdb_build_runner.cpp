/*
 * Starts the builder program as a child process and hands its results back to the tests. A
 * BuilderRun owns a temporary folder; the tests put settings and sources there, call run() or
 * rekey(), then read the table through addresses() or the folder through files(). Both calls only
 * assemble an argument list and go through runBuilder(), which collects the exit code and both
 * output streams. Trouble in the harness itself is thrown as std::runtime_error, while a refusal
 * by the builder comes back as an ordinary BuildResult.
 */
#include "refdb_build_runner.h"

#include "refdb/database_connection.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <memory>
#include <stdexcept>

namespace nupera::testing {

BuilderRun::BuilderRun()
{
    // QTemporaryDir reports a failed creation only through isValid().
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
}

void BuilderRun::writeFile(const QString& name, const QByteArray& content) const
{
    QFile file(path(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write a fixture");
}

void BuilderRun::writeSettings(const QByteArray& password) const
{
    writeFile(QStringLiteral("nupera.ini"), "[database]\npassword=" + password + "\n");
}

BuildResult runBuilder(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // With the null device as input, a read from standard input ends at once instead of waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(NUPERA_REFDB_BUILD_EXE), arguments);
    // The limit is in milliseconds, so two minutes. A program that could not be started also ends
    // here, since waitForFinished() returns false for it too.
    if (!process.waitForFinished(120000))
        throw std::runtime_error("the builder did not finish");
    // A crash becomes -1, so it cannot pass for one of the statuses 0, 1 or 2 that the tests
    // expect.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

BuildResult BuilderRun::run(const QString& kenAll, const QString& mergers, const QString& variants,
                            const QString& settings, const QStringList& extra) const
{
    auto resolve = [&](const QString& name) { return QDir::isAbsolutePath(name) ? name : path(name); };
    return runBuilder(QStringList{QStringLiteral("--ken-all"), resolve(kenAll), QStringLiteral("--mergers"),
                                  resolve(mergers), QStringLiteral("--variants"), resolve(variants),
                                  QStringLiteral("--settings"), resolve(settings), QStringLiteral("--output"),
                                  databasePath()} +
                      extra);
}

BuildResult BuilderRun::rekey(const QString& settings, const QString& newSettings) const
{
    return runBuilder({QStringLiteral("--rekey"), databasePath(), QStringLiteral("--settings"), path(settings),
                       QStringLiteral("--new-settings"), path(newSettings)});
}

std::vector<StoredAddress> BuilderRun::addresses(const QByteArray& password) const
{
    if (!QFile::exists(databasePath()))
        throw std::runtime_error("no database written");
    const refdb::DatabaseConnection db =
        refdb::DatabaseConnection::open(databasePath(), password, refdb::OpenMode::ReadOnly);
    // The rowid order is part of the result: one test compares two tables row by row, another
    // checks that merger rows come last.
    refdb::Statement query(db, QStringLiteral("SELECT 住所, 郵便番号, 郵政住所, 合併F FROM 大合併 ORDER BY rowid"));
    std::vector<StoredAddress> rows;
    while (query.step())
        rows.push_back({query.text(0), query.text(1), query.text(2), query.integer(3)});
    return rows;
}

QStringList BuilderRun::files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

QString fixturePath(const QString& name) { return QStringLiteral(NUPERA_TOOLS_FIXTURES) + u'/' + name; }

QByteArray fixtureBytes(const QString& name)
{
    QFile file(fixturePath(name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture");
    return file.readAll();
}

}  // namespace nupera::testing
