#pragma once

#include "cli/nupera_xls_arguments.h"

#include <cstdio>

namespace nupera::cli {

// Runs one command, writing its result as UTF-8 to out. Engine failures
// propagate as nupera::Error; nothing is saved unless the whole command worked.
void runXlsCommand(const XlsCommand& command, std::FILE* out);

}  // namespace nupera::cli
