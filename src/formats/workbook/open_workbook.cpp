#include "formats/workbook/workbook_file.h"

#include "base/error.h"
#include "base/opened_workbook_file.h"
#include "formats/xls/workbook.h"
#include "formats/xlsx/workbook.h"

#include <QFile>

namespace nupera::book {
namespace {

// The first bytes, or empty when the file cannot be read: the engine that
// opens it then reports why.
QByteArray headerOf(const QString& path)
{
    try {
        return openRegularFile(path)->read(8);
    } catch (const Error&) {
        return {};
    }
}

}  // namespace

std::unique_ptr<Workbook> openWorkbook(const QString& path)
{
    if (xlsx::hasZipSignature(headerOf(path)))
        return xlsx::Workbook::open(path);
    return xls::Workbook::open(path);
}

}  // namespace nupera::book
