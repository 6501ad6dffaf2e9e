#pragma once

// The workbook the sheet list opened, kept for the preview and the run that
// follow, so that a desktop run reads its workbook once instead of three
// times. It stands for the file only as long as the file is the one it was
// opened from: a workbook changed, replaced or made unreadable since is
// opened afresh, and what that finds is reported as for any open.

#include "engine/keyed_database.h"
#include "formats/workbook/workbook_file.h"

#include <QString>

#include <memory>
#include <optional>

namespace nupera {

class KeptWorkbook {
public:
    // Opens the workbook at path, the file's state taken first; throws what
    // book::openWorkbook throws.
    explicit KeptWorkbook(const QString& path);

    KeptWorkbook(const KeptWorkbook&) = delete;
    KeptWorkbook& operator=(const KeptWorkbook&) = delete;

    // kept while it still stands for the file at path, else that file opened anew.
    static std::unique_ptr<KeptWorkbook> keptOrOpened(std::unique_ptr<KeptWorkbook> kept, const QString& path);

    // True while path names the file it was opened from, as it was then.
    bool stillStandsFor(const QString& path) const;

    book::Workbook& workbook() { return *m_workbook; }
    std::unique_ptr<book::Workbook> takeWorkbook() && { return std::move(m_workbook); }

private:
    QString m_path;
    std::optional<FileState> m_file;
    std::unique_ptr<book::Workbook> m_workbook;
};

}  // namespace nupera
