#pragma once

// The parsed workbook behind Workbook and Worksheet: the compound file, the
// Workbook stream (read once into one buffer; every record is a view into
// it), the globals, the string table, the formats and each sheet's cells.

#include "formats/xls/compound_file.h"
#include "formats/xls/format_derivation.h"
#include "formats/xls/globals.h"
#include "formats/xls/shared_string_table.h"
#include "formats/xls/sheet_cells.h"
#include "formats/xls/workbook.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace nupera::xls {

struct SheetSlot {
    SheetEntry entry;
    bool scanned = false;  // cells.records hold the substream (false: copied opaquely)
    bool isWorksheet = false;
    SheetCells cells;
    bool parsed = false;  // cells.rows are filled
    bool edited = false;
    std::vector<uint32_t> rowValues;  // cells holding a value, by row
    std::array<uint32_t, kMaxColumns> columnValues{};
    int lastRow = 0;  // 1-based, 0 when no cell holds a value
};

class WorkbookData {
public:
    // The records of the compound file's Workbook stream, which moves into the
    // workbook rather than being copied.
    static std::unique_ptr<WorkbookData> parse(CompoundFile file, const QString& path, bool fromBytes);

    QString path;
    bool fromBytes = false;
    bool modified = false;

    CompoundFile file;
    QString streamName;  // "Workbook", in the case the file spells it
    QByteArray stream;   // the Workbook stream; never changed after parse
    Globals globals;
    SharedStringTable strings;
    FormatTable formats;
    std::vector<SheetSlot> sheets;   // every BOUNDSHEET8, in workbook order
    std::vector<size_t> worksheets;  // indexes into sheets of the worksheets

    // The worksheet's slot with its cells parsed; parsed now, each row that
    // holds cells keeps room for spareCellsPerRow more.
    SheetSlot& worksheet(int index, int spareCellsPerRow = 0);
    QString cellText(const SheetSlot& slot, const Cell& cell) const;
    ValueKind cellKind(const Cell& cell) const;

    // The whole compound file with the edits, into an open file.
    void writeTo(int fd);
};

// Throws WorkbookTooLarge past what the engine accepts.
void checkWorkbookSize(qint64 size);

}  // namespace nupera::xls
