#include "workbook/reading_window.h"

namespace nupera::ui {

// Placeholder until the window is built.
ReadingWindow::ReadingWindow() {}

}  // namespace nupera::ui
