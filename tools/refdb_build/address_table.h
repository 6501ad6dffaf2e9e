#pragma once

// The rows of 大合併: keys in the normal form the engine looks up, one row
// per key, the record of the best priority first.

#include "engine/normalization.h"
#include "refdb_build/place_record.h"

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace nupera::refdb_build {

struct AddressRow {
    QString key;            // 住所
    QString postalCode;     // 郵便番号
    QString postalAddress;  // 郵政住所
    int mergerFlag = 0;     // 合併F
    // The key names a municipality, today's or an old one, and no town in it:
    // 備考 says 市区町村, so that a review can tell the rows matched only so far.
    bool municipalityOnly = false;
    // The key names a town of several codes without saying which: 候補.
    QStringList candidateCodes;
};

struct AddressTable {
    std::vector<AddressRow> rows;
    // Keys that two places share, settled by priority: "key: kept ← dropped".
    QStringList settled;
    // Written forms that name two places: no row, the shorter key decides.
    // "key: one place ／ other place".
    QStringList ambiguous;
    // The rows kept, by why their key is there.
    std::map<KeyKind, int> keysByKind;
};

// Throws DatabaseDamaged when two of Japan Post's own places end up with one
// key (the variant table would merge them), naming them.
AddressTable buildAddressTable(std::vector<PlaceRecord> records, const VariantTable& variants);

}  // namespace nupera::refdb_build
