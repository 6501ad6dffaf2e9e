#include "workbook/file_chooser.h"

namespace nupera::ui {

// Placeholder until the chooser is built.
FileChooser::FileChooser() {}

}  // namespace nupera::ui
