#include "settings/window_run.h"

namespace nupera::ui {

// Placeholder until the run in the window is built.
void ヌペラ処理(c_n_gamen&, const 変換設定&) {}

}  // namespace nupera::ui
