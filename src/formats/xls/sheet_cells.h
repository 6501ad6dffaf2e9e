#pragma once

// A worksheet's cell table, parsed from its substream into rows of cells
// sorted by column. Each cell remembers the records it came from, so that a
// cell nobody wrote is written back byte for byte.

#include "formats/xls/record_reader.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace nupera::xls {

enum class CellKind : uint8_t {
    Blank,
    Number,
    SharedString,    // sstIndex
    InlineString,    // SheetCells::texts[sstIndex] (LABEL, RSTRING)
    Boolean,         // code 0 / 1
    Error,           // code
    FormulaNumber,   // number
    FormulaString,   // SheetCells::texts[sstIndex], from the STRING record after the formula
    FormulaBoolean,  // code
    FormulaError,    // code
};

enum class CellOrigin : uint8_t {
    Record,    // its own record (and the records that belong to it), at source
    MulRk,     // one cell of the MULRK at source
    MulBlank,  // one cell of the MULBLANK at source
    New,       // written by an edit: its record is made anew
};

// Kept small: a full sheet holds hundreds of thousands of them.
struct Cell {
    double number = 0;
    uint32_t sstIndex = 0;      // the shared string, or the sheet's own text
    uint32_t source = 0;        // stream position of the first record
    uint32_t sourceLength = 0;  // bytes of the record and those that belong to it
    uint16_t column = 0;        // 0-based
    uint16_t xf = 0;
    CellKind kind = CellKind::Blank;
    CellOrigin origin = CellOrigin::New;
    bool xfChanged = false;
    uint8_t code = 0;

    bool hasValue() const { return kind != CellKind::Blank; }
};

struct SheetRow {
    std::vector<Cell> cells;  // sorted by column
    bool hasRowRecord = false;
    uint32_t rowRecord = 0;  // stream position of its ROW record
    bool changed = false;
};

// The records of the substream in their order; cell-table records are marked.
struct SheetRecord {
    Record record;
    bool nested = false;     // inside an embedded substream (a chart's BOF … EOF)
    bool cellTable = false;  // ROW, cells, DBCELL and the records that belong to cells
};

struct SheetCells {
    uint32_t begin = 0;
    uint32_t end = 0;
    uint16_t substreamType = 0;  // from the BOF: 0x0010 worksheet, 0x0020 chart, 0x0040 macro
    bool isDialog = false;
    // Empty until the sheet's cells are wanted (scanSheet with its records):
    // a sheet the run never opens is copied through from its extent alone.
    std::vector<SheetRecord> records;
    size_t recordCount = 0;  // records walked, those of embedded substreams too
    std::vector<Record> indexRecords;  // the sheet's own INDEX records, none of an embedded substream
    // Set once the cell-table records are dropped from `records` (they live
    // on in `rows`): where the new cell table goes among those left.
    std::optional<size_t> cellTableAt;
    std::vector<QString> texts;  // strings stored in the sheet itself
    // Records that replace a cell's original ones (by row << 8 | column), for
    // formulas whose shared formula moved to them.
    std::map<uint32_t, QByteArray> replacedRecords;
    std::vector<SheetRow> rows;  // by 0-based row number, as far as the last row seen
    uint16_t defaultRowHeight = 0x00FF;
    struct ColumnFormat {
        uint16_t first, last, xf;
    };
    std::vector<ColumnFormat> columnFormats;
    // The highest cell format (XF) index a record of the sheet refers to, -1
    // for none; damaged files may point past the XF table.
    int highestXf = -1;
};

enum class SheetScan { Extent, Records };
// The substream's extent (enough to list and copy it), and with Records its
// records too, room made at once for recordsExpected of them (the count an
// earlier walk of the same bytes found).
SheetCells scanSheet(const QByteArray& stream, uint32_t begin, SheetScan scan, size_t recordsExpected = 0);
// Fills rows from the records scanSheet found. Each row that holds cells
// keeps room for spareCellsPerRow more, for the cells a run is about to add.
void parseCells(SheetCells& sheet, int spareCellsPerRow = 0);

double rkNumber(uint32_t rk);

inline uint32_t cellKey(size_t row, uint16_t column) { return static_cast<uint32_t>(row << 8) | column; }

inline bool isCellRecordType(uint16_t type)
{
    switch (type) {
    case record_type::kBlank:
    case record_type::kNumber:
    case record_type::kLabel:
    case record_type::kBoolErr:
    case record_type::kFormula:
    case record_type::kOldFormula:
    case record_type::kOlderFormula:
    case record_type::kRk:
    case record_type::kMulRk:
    case record_type::kMulBlank:
    case record_type::kLabelSst:
    case record_type::kRString:
        return true;
    default:
        return false;
    }
}

// Records that follow a cell and belong to it.
inline bool isCellAttachmentType(uint16_t type)
{
    return type == record_type::kString || type == record_type::kShrFmla || type == record_type::kArray ||
           type == record_type::kTable || type == record_type::kContinue;
}

}  // namespace nupera::xls
