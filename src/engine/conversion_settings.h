#pragma once

// The choices of one confirmed run, handed from the run command to the
// conversion run. Column numbers stay the texts the user typed; the run
// turns them into numbers where it needs them. The members stand in the
// record's index order (0 … 12).

#include <QString>

namespace nupera {

struct 変換設定 {
    QString workbookPath;             // 0
    QString sheetName;                // 1
    QString addressColumn;            // 2
    QString outputColumn;             // 3: may hold a leftover text while overwriteAddress is true
    QString postalColumn;             // 4: empty when noPostalCode is true
    bool overwriteAddress = false;    // 5  (Option1)
    bool writeToOtherColumn = false;  // 6  (Option2)
    bool writePostalCode = false;     // 7  (Option3)
    bool noPostalCode = false;        // 8  (Option4)
    bool withPrefecture = false;      // 9  (Option5)
    bool withoutPrefecture = false;   // 10 (Option6)
    bool withHyphen = false;          // 11 (Option7)
    bool withoutHyphen = false;       // 12 (Option8)
};

}  // namespace nupera
