#pragma once

// Conflicts between the chosen columns, tested before a run in a fixed order;
// the first that holds is shown and the run does not start. Column texts are
// compared exactly: 5 and 05 do not conflict.

#include <QString>

#include <optional>

namespace nupera {

struct ColumnChoices {
    QString addressColumn;   // Text1
    QString outputColumn;    // Text2, also while the address is overwritten
    QString postalColumn;    // Text3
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
