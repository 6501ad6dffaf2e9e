#pragma once

// Writes the reference database: a SQLCipher file keyed with the
// installation's password, with the tables 対象都道府県, 異体 and 大合併, and
// the snapshot of 大合併's index that a run reads instead of the records.

#include "engine/normalization.h"
#include "refdb_build/address_table.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace nupera::refdb_build {

struct DatabaseContents {
    QString prefecture;
    VariantTable variants;
    std::vector<AddressRow> addresses;
};

// The file is written beside path under a temporary name and renamed into
// place only when complete, so a failed build leaves the old file as it was.
// The password goes only to the engine, never into a message.
void writeReferenceDatabase(const QString& path, const QByteArray& password, const DatabaseContents& contents);

}  // namespace nupera::refdb_build
