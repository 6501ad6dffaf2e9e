#pragma once

// The whole conversion of one sheet: the reference database and the
// workbook opened, every row converted, the preview grid finished, the
// workbook saved once at the very end, the closing report built. Windows
// plug in through the hooks; nothing here knows of them.

#include "engine/conversion_statistics.h"
#include "engine/preview_sink.h"
#include "engine/sheet_access.h"
#include "settings/conversion_settings.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace nupera {

using WorkbookOpener = std::function<std::unique_ptr<RunWorkbook>(const QString& path)>;

struct RunHooks {
    // A new progress text; the caller lets pending window events through.
    std::function<void(const QString& text)> showProgress;
    // After every row but the last (the window system's pending events are
    // processed here): the row just converted and the last row of the run.
    std::function<void(int row, int lastRow)> afterRow;
    // The rows are done and the grid finished; the workbook is saved next.
    std::function<void()> beforeSave;
};

struct RunEnvironment {
    QString databasePath;
    QByteArray databasePassword;
    WorkbookOpener openWorkbook;
    PreviewSink* preview = nullptr;
    RunHooks hooks;
};

struct RunOutcome {
    変換統計 statistics;
    QString report;  // the closing report
};

// The rows are 1 … グリッド行数 − 1: at least row 1, at most 65,536. Every
// failure is a nupera::Error, and then the workbook file is left as it was.
RunOutcome ヌペラ処理(const 変換設定& settings, int グリッド行数, RunEnvironment& environment);

// The progress text shown when row j is about to be converted, if any.
QString progressText(int row, int blankRun);

}  // namespace nupera
