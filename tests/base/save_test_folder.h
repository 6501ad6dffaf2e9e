#pragma once

// A folder with one file in it, book.xls, holding "old", for the save's tests.

#include "base/error.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace nupera::testing {

inline QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void writeContent(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class SaveTestFolder : public ::testing::Test {
protected:
    SaveTestFolder() : book(folder.filePath(QStringLiteral("book.xls"))) { writeContent(book, "old"); }

    // Every name in the folder, hidden ones included.
    QStringList entries() const
    {
        QStringList names = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.sort();
        return names;
    }

    QTemporaryDir folder;
    const QString book;
};

// The error number and description a call throws; 0 when it throws none.
template <typename Call>
std::pair<int, QString> failureOf(Call call)
{
    try {
        call();
    } catch (const Error& error) {
        return {error.number(), error.description()};
    }
    return {0, QString()};
}

}  // namespace nupera::testing
