#pragma once

// The comma-separated text of Japan Post's files and of the committed data
// files: fields optionally in double quotes, "" for a quote inside one.

#include <QString>
#include <QStringList>

#include <vector>

namespace nupera::refdb_build {

// One record per non-empty line; a line break inside quotes stays in the field.
std::vector<QStringList> parseCsv(const QString& text);

// Reads and decodes a whole file (UTF-8 or Shift_JIS). Throws DatabaseNotFound
// for a file that cannot be read.
QString readSourceFile(const QString& path);

}  // namespace nupera::refdb_build
