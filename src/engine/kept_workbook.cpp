/*
 * Compares the file state taken before the open with the current one, so even a change during the
 * open forces a reopen.
 */
#include "engine/kept_workbook.h"

namespace nupera {

KeptWorkbook::KeptWorkbook(const QString& path)
    : m_path(path),
      m_file(fileStateOf(path)),
      m_workbook(book::openWorkbook(path))
{
}

std::unique_ptr<KeptWorkbook> KeptWorkbook::keptOrOpened(std::unique_ptr<KeptWorkbook> kept, const QString& path)
{
    if (kept && kept->stillStandsFor(path))
        return kept;
    kept.reset();  // its memory goes before the new one is read
    return std::make_unique<KeptWorkbook>(path);
}

bool KeptWorkbook::stillStandsFor(const QString& path) const
{
    // Two failed lookups would compare equal below, so an empty m_file is refused first.
    if (!m_workbook || !m_file || path != m_path)
        return false;
    return fileStateOf(path) == m_file;
}

}  // namespace nupera
