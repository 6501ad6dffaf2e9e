#pragma once

// Conflicts between the chosen columns, tested before a run in a fixed order;
// the first that holds is shown and the run does not start. Column texts are
// compared exactly: 5 and 05 do not conflict as address and converted-address
// columns (the run would only overwrite the addresses, as if asked to). The
// postal code is different: it would be written over the addresses, so R4
// and R5 also hold when the columns the run takes from the texts (their
// leading numbers) are the same, as for 5 and 05 or 5 and 5.4.

#include <QString>

#include <optional>

namespace nupera {

struct ColumnChoices {
    QString addressColumn;            // Text1
    QString outputColumn;             // Text2, also while the address is overwritten
    QString postalColumn;             // Text3
    bool writeToOtherColumn = false;  // Option2
    bool writePostalCode = false;     // Option3
};

enum class ConflictRule { R1, R2, R3, R4, R5 };

struct Conflict {
    ConflictRule rule;
    QString message;  // first text, an empty line, second text
};

std::optional<Conflict> findConflict(const ColumnChoices& choices);

}  // namespace nupera
