#pragma once

// The pairs of the 異体 table as the store hands them out, in table order.
// The normalisation applies them; the store only reads and checks them.

#include <QString>

#include <vector>

namespace nupera {

struct VariantPair {
    QString search;       // exactly one UTF-16 code unit
    QString replacement;  // exactly one UTF-16 code unit, different from search
};

using VariantTable = std::vector<VariantPair>;

}  // namespace nupera
