#pragma once

// What the desktop program finds around it. The program itself uses the
// defaults (gui/shell/standard_environment.h); tests put their own files and
// probes in.

#include "system/spreadsheet_probe.h"

#include <QString>

#include <memory>

namespace nupera::ui {

struct DesktopEnvironment {
    // Relative paths are taken from the working directory.
    QString databasePath;
    QString settingsPath;
    // Names the spreadsheet application that is running, if any.
    std::shared_ptr<const SpreadsheetProbe> spreadsheetProbe;
    // The lock that keeps a second instance out.
    QString instanceLockPath;
};

// The instance lock's file name: one per user, so that another user's
// running program neither counts as ours nor blocks us even where the
// folder is shared (a cache folder on a network home, the last fallback).
QString instanceLockFileName();

}  // namespace nupera::ui
