#pragma once

#include <QString>

namespace nupera {

// The caption of every message, the base name of the reference database file
// and the name under which messages refer to the program's executable.
inline QString programTitle() { return QStringLiteral("2008 ヌペラ北海道"); }

inline QString referenceDatabaseFileName() { return programTitle() + QStringLiteral(".MDB"); }

inline QString executableName() { return programTitle() + QStringLiteral(".EXE"); }

}  // namespace nupera
