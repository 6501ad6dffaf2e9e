/*
 * Tries each candidate place in turn and settles on the first that holds a file, judged by path
 * alone: nothing is opened here.
 */
#include "refdb/database_location.h"

#include "base/program_title.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace nupera::refdb {

QStringList referenceDatabasePlaces(const QString& programDirectory)
{
    return {QDir(programDirectory).filePath(referenceDatabaseFileName()), referenceDatabaseFileName()};
}

QString locateReferenceDatabase(const QString& programDirectory)
{
    const QStringList places = referenceDatabasePlaces(programDirectory);
    for (const QString& place : places) {
        // False for a folder of that name, so the search moves on past it.
        if (QFileInfo(place).isFile())
            return place;
    }
    return referenceDatabaseFileName();
}

QString locateReferenceDatabase() { return locateReferenceDatabase(QCoreApplication::applicationDirPath()); }

}  // namespace nupera::refdb
