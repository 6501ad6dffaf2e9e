/*
 * Opens a workbook for a run, hands out its sheets by name and saves it either in place or to the
 * path given at construction.
 */
#include "engine/book_run_workbook.h"

namespace nupera {

BookRunWorkbook::BookRunWorkbook(std::unique_ptr<book::Workbook> workbook, QString saveAsPath)
    : m_workbook(std::move(workbook)),
      m_saveAsPath(std::move(saveAsPath))
{
}

std::unique_ptr<RunWorkbook> BookRunWorkbook::open(const QString& path)
{
    return std::make_unique<BookRunWorkbook>(book::openWorkbook(path));
}

SheetAccess& BookRunWorkbook::worksheet(const QString& name)
{
    // Asking for the same name again returns the same BookSheet, and adding others does not move
    // it.
    auto found = m_sheets.find(name);
    if (found == m_sheets.end())
        found = m_sheets.emplace(name, std::make_unique<BookSheet>(m_workbook->worksheet(name))).first;
    return *found->second;
}

void BookRunWorkbook::save()
{
    if (m_saveAsPath.isEmpty())
        m_workbook->save();
    else
        m_workbook->saveAs(m_saveAsPath);
}

}  // namespace nupera
