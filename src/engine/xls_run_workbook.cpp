/*
 * Opens an .xls workbook for a run, hands out its sheets by name and writes it back.
 */
#include "engine/xls_run_workbook.h"

namespace nupera {

XlsRunWorkbook::XlsRunWorkbook(std::unique_ptr<xls::Workbook> workbook, QString saveAsPath)
    : m_workbook(std::move(workbook)),
      m_saveAsPath(std::move(saveAsPath))
{
}

std::unique_ptr<RunWorkbook> XlsRunWorkbook::open(const QString& path)
{
    return std::make_unique<XlsRunWorkbook>(xls::Workbook::open(path));
}

SheetAccess& XlsRunWorkbook::worksheet(const QString& name)
{
    // One adapter is kept per name, so asking again returns the same object and earlier references
    // stay valid.
    auto found = m_sheets.find(name);
    if (found == m_sheets.end())
        found = m_sheets.emplace(name, std::make_unique<XlsSheet>(m_workbook->worksheet(name))).first;
    return *found->second;
}

void XlsRunWorkbook::save()
{
    if (m_saveAsPath.isEmpty())
        m_workbook->save();
    else
        m_workbook->saveAs(m_saveAsPath);
}

}  // namespace nupera
