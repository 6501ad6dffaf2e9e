#pragma once

// One worksheet part read into rows and cells, each cell with where its bytes
// lie, so that saving rewrites only the cells an edit touched (and the row
// around a new cell) and copies every other byte. Rows and cells missing their
// `r` follow on from the one before.

#include "formats/xlsx/array_formula_ranges.h"
#include "formats/xlsx/cell_reference.h"
#include "formats/xlsx/sheet_cell_bound.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace nupera::xlsx {

enum class CellType : uint8_t { Blank, Number, SharedString, InlineString, FormulaString, Boolean, Error, Date };

struct Formula {
    QString text;  // empty for a shared formula's follower
    QString type;  // "", "shared", "array", "dataTable"
    QString ref;   // the master's range
    int sharedIndex = -1;
    qsizetype begin = -1, end = -1;  // the <f> element, in the part's bytes
    bool rewritten = false;          // written anew from the fields above
};

// Where a cell's text lies: nowhere (no text), in the part's bytes as the
// part writes it (escaped, at `textAt` from the cell's begin), or among the
// sheet's held texts. Millions of cells read from a file keep their texts
// where they lie, and only those a run reads are made into texts.
enum class TextPlace : uint8_t { None, InPart, Held };

// Kept small: a sheet of a million rows holds millions of these.
struct Cell {
    int column = 0;  // 1-based
    CellType type = CellType::Blank;
    TextPlace textPlace = TextPlace::None;  // inline, a formula's string result, an error value, an ISO date
    bool hasReference : 1 = true;           // the element carries its own r
    bool valueChanged : 1 = false;          // the value is written anew from the fields below
    bool styleChanged : 1 = false;          // only the start tag's s changes
    int32_t tagLength = 0;                  // of the start tag
    qint32 style = 0;
    union {
        double number = 0;  // a number, a boolean (0/1), or a shared string's index
        struct {
            int32_t at, size;  // InPart: the text's bytes, from begin
        } textInPart;
        int64_t heldText;  // Held: the index among the sheet's held texts
    };
    std::unique_ptr<Formula> formula;
    // Where the cell lies in the part; begin < 0 for a cell the edit made.
    qsizetype begin = -1, end = -1;

    bool hasValue() const { return type != CellType::Blank; }
    qsizetype sharedString() const { return static_cast<qsizetype>(number); }
};
static_assert(sizeof(Cell) <= 48, "a million rows hold millions of cells");

// Its fields in the order that leaves no room between them: a sheet of a
// million rows holds a million of these.
struct Row {
    int number = 0;                                              // 1-based
    int valueCount = 0;                                          // cells that hold a value
    qsizetype begin = -1, tagEnd = -1, endBegin = -1, end = -1;  // begin < 0: made by the edit
    qsizetype cellsEnd = -1;  // where a cell after the last one goes (before the row's extLst)
    qsizetype style = 0;
    std::vector<Cell> cells;  // ascending columns
    bool hasReference = true;
    bool customFormat = false;
    bool changed = false;  // a cell was edited, added or removed
};

struct ColumnStyle {
    int first, last;
    qsizetype style;
};

struct SheetCells {
    QString prefix;         // of the main namespace in this part
    std::vector<Row> rows;  // ascending numbers
    std::vector<ColumnStyle> columnStyles;
    qsizetype dimensionBegin = -1, dimensionEnd = -1;  // the <dimension> element
    qsizetype sheetDataBegin = -1, sheetDataTagEnd = -1, sheetDataEndBegin = -1;
    std::map<int, int> shareGroupSizes;  // cells of each shared formula, by si
    ArrayFormulaRanges arrayFormulas;    // of several cells, with data tables
    qsizetype highestStyle = -1;         // of every cell, row and column: may lie past the styles' list
    // Cells an edit took out, by their bytes; and the cells it wrote, by position.
    std::vector<std::pair<qsizetype, qsizetype>> removedCells;
    std::optional<CellRange> editedRange;
    // The row the last look-up found: a run visits rows in order, so the next
    // look-up is most often this row or the one after it.
    size_t lastRowFound = 0;
    // Texts of cells that do not lie in the part as they read: an edit's, or
    // ones the part writes in more than one stretch.
    std::vector<QString> heldTexts;

    // The cell's text; `part` is the part's bytes the cells were read from.
    QString textOf(const Cell& cell, QByteArrayView part) const;
    // The cell's text from now on, held by the sheet.
    void holdText(Cell& cell, const QString& text);
};

// How a large worksheet is read: its rows cut into pieces of about
// `pieceBytes` (none when not above 0), parsed on up to `threads` threads at
// once (0: as many as workerThreads() says). Only the time it takes
// depends on them: the cells, and the error a damaged part gives, do not.
// Each row with a value gets room for `roomPerRow` more cells, so that an
// edit adding them moves no row's cells. A sheet of more than `mostCells`
// cells is refused (WorkbookTooLarge) as soon as any piece passes them.
struct SheetParsing {
    qsizetype pieceBytes = qsizetype(1) << 20;
    int threads = 0;
    int roomPerRow = 0;
    qsizetype mostCells = mostCellsPerSheet();
};

// Parses the part; a cell's type and value come from `t`, `<v>`, `<is>` and
// `<f>`, with booleans, numbers and errors as written.
SheetCells parseSheetCells(const QByteArray& bytes, const QString& partName, const SheetParsing& parsing = {});

}  // namespace nupera::xlsx
