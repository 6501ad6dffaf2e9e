#pragma once

// Where the programs look for the reference database: the working directory
// first, so that a user's own copy wins, then the folder of the running
// program, where an installed package keeps it.

#include <QString>
#include <QStringList>

namespace nupera::refdb {

// The places in the order they are tried: the bare file name (the working
// directory), then the file in programDirectory.
QStringList referenceDatabasePlaces(const QString& programDirectory);

// The first place that holds the file. When none does, the bare file name, so
// that the message about the missing file reads as it always has.
QString locateReferenceDatabase(const QString& programDirectory);

// locateReferenceDatabase for the running executable's folder.
QString locateReferenceDatabase();

}  // namespace nupera::refdb
