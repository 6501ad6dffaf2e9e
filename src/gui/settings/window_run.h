#pragma once

// The conversion run in the desktop program: the processing window stands in
// for the main window while the rows are converted, the preview grid mirrors
// the first rows, and the closing report ends it. Errors pass to the caller.

#include "engine/conversion_settings.h"

namespace nupera::ui {

class c_n_gamen;

void ヌペラ処理(c_n_gamen& mainWindow, const 変換設定& settings);

}  // namespace nupera::ui
