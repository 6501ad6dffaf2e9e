#pragma once

// Japan Post's business codes (大口事業所個別番号) in the layout of its list of
// them, JIGYOSYO.CSV: 13 columns, of which the name (3rd), prefecture (4th),
// municipality (5th), town (6th), street address (7th) and code (8th) are
// used. A code of one business is right for that business although it is
// not its town's code; a check of the codes a list already has needs to
// know them and the town they lie in.

#include "engine/normalization.h"
#include "refdb_build/address_table.h"

#include <QString>

#include <vector>

namespace nupera::refdb_build {

struct BusinessCode {
    QString postalCode;    // seven digits
    QString municipality;  // as Japan Post writes it, 郡 included
    QString town;          // may be empty: the street address follows the municipality
    QString street;        // 小字名、丁目、番地等
    QString name;          // the business's name
    // The code the business's address gets from 大合併 (its town's, or the
    // municipality's general code where the town is not known).
    QString townCode;
    // The town in the keys' normal form, 字 or 大字 left out.
    QString townKey;
};

// Rows of the one prefecture, in file order. Throws DatabaseDamaged (with the
// record's number) for a record that is not in the layout.
std::vector<BusinessCode> readBusinessCodes(const QString& path, const QString& prefecture);
std::vector<BusinessCode> parseBusinessCodes(const QString& text, const QString& prefecture, const QString& name);

// Sets each business's townCode by the longest key of addresses that its
// municipality, town and street begin with, as a run would find it, and its
// townKey.
void resolveTownCodes(std::vector<BusinessCode>& businesses, const std::vector<AddressRow>& addresses,
                      const VariantTable& variants);

}  // namespace nupera::refdb_build
