#pragma once

// Runs nupera-refdb-build on fixture files in a private folder and reads back
// what it wrote, as the program and as raw rows.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace nupera::testing {

inline const QByteArray kBuildPassword = "Bld7pw0X";

struct BuildResult {
    int exitCode = -1;
    QString standardOutput;
    QString standardError;
};

struct StoredAddress {
    QString key;
    QString postalCode;
    QString postalAddress;
    qint64 mergerFlag = -1;

    bool operator==(const StoredAddress&) const = default;
};

class BuilderRun {
public:
    BuilderRun();

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString databasePath() const { return path(QStringLiteral("out.MDB")); }
    void writeFile(const QString& name, const QByteArray& content) const;
    void writeSettings(const QByteArray& password = kBuildPassword) const;

    // Any argument may name a file of this folder or an absolute path.
    // extra: further options (--settled-report FILE).
    BuildResult run(const QString& kenAll, const QString& mergers, const QString& variants,
                    const QString& settings = QStringLiteral("nupera.ini"), const QStringList& extra = {}) const;

    // --rekey on this folder's database; settings files of this folder.
    BuildResult rekey(const QString& settings, const QString& newSettings) const;

    // 大合併 in rowid order.
    std::vector<StoredAddress> addresses(const QByteArray& password = kBuildPassword) const;
    // Names of the files in the folder.
    QStringList files() const;

private:
    QTemporaryDir m_dir;
};

// The builder with exactly these arguments.
BuildResult runBuilder(const QStringList& arguments);

QString fixturePath(const QString& name);
QByteArray fixtureBytes(const QString& name);

}  // namespace nupera::testing
