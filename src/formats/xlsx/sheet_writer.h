#pragma once

// The worksheet part with its edits: the bytes of every untouched row and
// cell are copied; an edited cell is written anew from its start tag (its
// other attributes kept), a new cell or row goes to its place in order, and
// the counts that follow (the row's spans, the dimension) grow to cover them.

#include "formats/xlsx/byte_splice.h"
#include "formats/xlsx/entry_source.h"
#include "formats/xlsx/sheet_cells.h"

#include <QByteArray>

#include <memory>
#include <vector>

namespace nupera::xlsx {

struct SheetPlan;

// The part as bytes to be deflated, in parts of about `partBytes` of the
// original each (a smaller sheet than `partedFrom` is one), cut where a row
// begins. A part's edits are made when the part is, on the thread that
// deflates it, so a large sheet's edits are never all held at once. The
// original and the cells must outlive this.
class SheetParts final : public EntryParts {
public:
    SheetParts(const QByteArray& original, const SheetCells& sheet, qint64 partBytes = 512 * 1024,
               qint64 partedFrom = 1024 * 1024);
    ~SheetParts() override;
    SheetParts(const SheetParts&) = delete;
    SheetParts& operator=(const SheetParts&) = delete;

    size_t count() const override { return m_groups.size(); }
    std::unique_ptr<EntrySource> part(size_t index) const override;

private:
    // Rows [firstRow, endRow), whose edits lie in the original's [begin, end).
    struct Group {
        size_t firstRow, endRow;
        qsizetype begin, end;
    };
    bool holds(const Group& group, qsizetype offset) const;

    const QByteArray& m_original;
    const SheetCells& m_sheet;
    std::unique_ptr<const SheetPlan> m_plan;
    std::vector<Group> m_groups;
};

}  // namespace nupera::xlsx
