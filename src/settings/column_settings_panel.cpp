/*
 * Gives the column settings panel empty bodies: its commands change nothing, and its three checks
 * answer false whatever the boxes or the argument hold.
 */
#include "settings/column_settings_panel.h"

namespace nupera::ui {

// Placeholder until the panel is built.
ColumnSettingsPanel::ColumnSettingsPanel(QWidget&) {}
void ColumnSettingsPanel::c_n_gamen_cls() {}
void ColumnSettingsPanel::gfnShowSettings() {}
void ColumnSettingsPanel::hideAll() {}
bool ColumnSettingsPanel::対象住所列チェック(int) { return false; }
bool ColumnSettingsPanel::変換後住所列チェック() { return false; }
bool ColumnSettingsPanel::郵便番号列チェック() { return false; }

}  // namespace nupera::ui
