#pragma once

// Where the programs look for the reference database: beside the running
// program first, where an installed package keeps the one it trusts, and in
// the working directory only when there is none beside the program. A copy
// that some other user left in a shared folder must never win over the
// installed one; --database names any other file on purpose.

#include <QString>
#include <QStringList>

namespace nupera::refdb {

// The places in the order they are tried: the file in programDirectory, then
// the bare file name (the working directory).
QStringList referenceDatabasePlaces(const QString& programDirectory);

// The first place that holds the file. When none does, the bare file name, so
// that the message about the missing file reads as it always has.
QString locateReferenceDatabase(const QString& programDirectory);

// locateReferenceDatabase for the running executable's folder.
QString locateReferenceDatabase();

}  // namespace nupera::refdb
