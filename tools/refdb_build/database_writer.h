#pragma once

// Writes the reference database: a SQLCipher file keyed with the
// installation's password, with the tables 対象都道府県, 異体 and 大合併, the
// snapshot of 大合併's index that a run reads instead of the records, and
// the tables a check of existing postal codes reads (候補, 町域の番号, 事業所).

#include "engine/normalization.h"
#include "refdb_build/address_table.h"
#include "refdb_build/business_codes.h"
#include "refdb_build/ken_all_reader.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace nupera::refdb_build {

struct DatabaseContents {
    QString prefecture;
    VariantTable variants;
    std::vector<AddressRow> addresses;
    std::vector<PostalRow> towns;  // Japan Post's rows, for 町域の番号
    std::vector<BusinessCode> businesses;
};

// The file is written beside path under a temporary name and renamed into
// place only when complete, so a failed build leaves the old file as it was.
// The password goes only to the engine, never into a message.
void writeReferenceDatabase(const QString& path, const QByteArray& password, const DatabaseContents& contents);

}  // namespace nupera::refdb_build
