#pragma once

// The workbook globals substream: which BIFF it is, whether it is encrypted,
// the date system, the sheets and where their substreams begin, and where
// the FONT, XF and string-table records sit.

#include "formats/xls/record_reader.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace nupera::xls {

struct SheetEntry {
    QString name;
    uint32_t position = 0;        // stream position of the sheet's BOF
    uint8_t type = 0;             // 0 worksheet or dialog, 1 macro sheet, 2 chart, 6 VBA module
    size_t boundSheetRecord = 0;  // index into Globals::records
};

struct Globals {
    std::vector<Record> records;  // every record of the substream, BOF to EOF
    uint32_t end = 0;             // stream position after the EOF
    bool dates1904 = false;
    std::vector<SheetEntry> sheets;
    std::vector<size_t> fontRecords;
    std::vector<size_t> xfRecords;
    QHash<int, QString> formats;  // number format codes by their index
    std::optional<ContinuedRecord> sst;
    std::optional<size_t> sstFirstRecord;  // records [first, last] are the SST and its CONTINUEs
    std::optional<size_t> sstLastRecord;
    std::optional<size_t> extSstRecord;
    size_t eofRecord = 0;
};

// Throws WorkbookFormatTooOld, WorkbookPasswordProtected or WorkbookDamaged.
Globals parseGlobals(const QByteArray& stream);

// The error for a workbook of Excel 95 or before.
[[noreturn]] void throwFormatTooOld();

}  // namespace nupera::xls
