// libFuzzer target for reading .xlsx packages: every worksheet of whatever
// opens is read whole. An input that is no ZIP is taken as a worksheet part
// and wrapped in a package, so that mutations reach the XML reader directly
// instead of dying at the archive's checksums. The engine may refuse an input
// with a nupera::Error; it may never crash, hang or exhaust memory.

#include "formats/xlsx/workbook.h"
#include "xlsx_fuzz_package.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = nupera::xlsx::fuzz::packageOf(data, size);
    try {
        const auto book = nupera::xlsx::Workbook::openFromBytes(bytes);
        for (const QString& name : book->worksheetNames()) {
            nupera::xlsx::Worksheet& sheet = book->worksheet(name);
            (void)sheet.readGrid();
            (void)sheet.displayText(std::max(1, sheet.lastRow()), std::max(1, sheet.lastColumn()));
        }
    } catch (const nupera::Error&) {
    }
    return 0;
}
