#pragma once

// One entry of a ZIP archive read into memory, checked against what the
// archive records of it: its size, its CRC, and caps on how large it is and
// how far it expands, so that a ZIP bomb is refused before its room is
// asked for. A deflated entry is inflated whole by libdeflate; anything else
// (stored, encrypted, another method) goes through libzip.

#include "formats/xlsx/zip_package.h"

#include <zip.h>

namespace nupera::xlsx {

// The entry at `index` into `bytes`, `arrived` told of the bytes as they
// come (when it is set), a deflated entry all at once unless `inflation`
// asks for a stream. WorkbookDamaged for an entry unlike its record,
// WorkbookTooLarge past the caps.
void readEntry(zip_t* archive, zip_uint64_t index, const QString& partName, zip_uint64_t archiveSize, QByteArray& bytes,
               const ZipPackage::Arrived& arrived, ZipPackage::Inflation inflation);
// At most the first `most` bytes of the entry, unchecked; empty when they
// cannot be read (readEntry then tells why).
QByteArray readEntryStart(zip_t* archive, zip_uint64_t index, qsizetype most);

}  // namespace nupera::xlsx
