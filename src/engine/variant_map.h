#pragma once

// The variant table compiled once per run. Applying pair after pair to every
// cell would cost the table's length for each character; because every pair
// swaps one code unit for another, the whole ordered table folds into one
// character-to-character map with the same result.

#include "engine/normalization.h"

#include <QString>

#include <vector>

namespace nupera {

class VariantMap {
public:
    VariantMap() = default;
    // Throws ErrorCode::VariantPairInvalid for a pair that is not one code
    // unit to a different one: such a pair would break the key's alignment
    // with the rest source.
    explicit VariantMap(const VariantTable& pairs);

    QString apply(const QString& text) const;
    // The same into result, whose buffer is kept when it is its own and large enough.
    void applyTo(const QString& text, QString& result) const;

private:
    // Indexed by code unit; empty when the table replaces nothing.
    std::vector<char16_t> m_replacementOf;
};

// The same key as normalizeAddress(cellText, table), with the table compiled once.
NormalizedAddress normalizeAddress(const QString& cellText, const VariantMap& variants);

}  // namespace nupera
