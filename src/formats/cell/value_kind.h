#pragma once

namespace nupera::cell {

// What a cell holds, as both engines tell it.
enum class ValueKind { Empty, Text, Number, Boolean, Error };

}  // namespace nupera::cell
