#pragma once

namespace nupera {

// The counters of one run. Every non-empty address row adds one to
// targetRows and one to exactly one of the other four.
struct 変換統計 {
    int targetRows = 0;
    int mergerCorrectedRows = 0;
    int notationAlignedRows = 0;
    int unchangedRows = 0;
    int unsupportedRows = 0;
    friend bool operator==(const 変換統計&, const 変換統計&) = default;
};

}  // namespace nupera
