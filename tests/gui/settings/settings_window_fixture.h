#pragma once

// A main window in the state a sheet load leaves it in, without going
// through the chooser: the path, the sheet name, グリッド行数, the grid's first
// rows and the settings panel shown.

#include "gui/settings/column_settings_panel.h"
#include "gui/shell/main_window.h"
#include "gui/support/screenshots.h"
#include "gui/widgets/picture_button.h"
#include "gui/workbook/preview_grid.h"

#include <algorithm>
#include <vector>

namespace nupera::test {

struct SheetState {
    QString workbookPath = QStringLiteral("C:/data/住所録.xls");
    QString sheetName = QStringLiteral("住所録");
    int sheetRows = 0;
    int sheetColumns = 0;
    std::vector<QStringList> firstRows;  // at most five
};

inline void showLoadedSheet(ui::c_n_gamen& window, const SheetState& sheet)
{
    window.show();
    window.Text_in_file->setText(sheet.workbookPath);
    window.Combo1->show();
    window.Combo1->setEditText(sheet.sheetName);
    window.グリッド行数 = sheet.sheetRows + 1;
    ui::PreviewGrid& grid = *window.MSFlexGrid1;
    grid.setRows(std::min(sheet.sheetRows, 5) + 1);
    grid.setColumnCount(sheet.sheetColumns + 1);
    for (int row = 0; row < int(sheet.firstRows.size()); ++row) {
        for (int column = 0; column < sheet.firstRows[row].size(); ++column)
            grid.setCellText(row + 1, column + 1, sheet.firstRows[row][column]);
    }
    grid.show();
    window.c_n_gamen_cls();
    window.gfnShowSettings();
    window.事後処理();
}

}  // namespace nupera::test
