#pragma once

// Japan Post publishes KEN_ALL.CSV in Shift_JIS and utf_ken_all.csv in UTF-8;
// the builder takes either.

#include <QByteArray>
#include <QString>

namespace nupera::refdb_build {

// UTF-8 (with or without a byte-order mark) when the bytes are valid UTF-8,
// otherwise Shift_JIS (Microsoft's CP932, which Japan Post's file uses).
// Throws DatabaseDamaged for bytes that are neither.
QString decodeJapanPostText(const QByteArray& bytes, const QString& fileName);

}  // namespace nupera::refdb_build
