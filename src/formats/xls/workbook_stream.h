#pragma once

// The Workbook stream as the save writes it: laid out first (the globals,
// with the string table, the new formats and every sheet's new position, and
// each edited sheet made anew), then written piece by piece, so that the
// sheets nobody edited go from the stream that was read straight into the
// file and the new stream is never held whole beside the old one.

#include "formats/xls/workbook_data.h"

#include <QByteArray>

#include <cstddef>
#include <functional>
#include <vector>

namespace nupera::xls {

class PlannedStream {
public:
    // Throws WorkbookDamaged for sheets that overlap.
    explicit PlannedStream(WorkbookData& book);
    // The stream's bytes in their order.
    void writeTo(const std::function<void(const char*, size_t)>& write) const;

private:
    const WorkbookData& m_book;
    QByteArray m_globals;
    std::vector<size_t> m_order;             // sheets by their position in the stream read
    std::vector<uint32_t> m_newPosition;     // by sheet
    std::vector<QByteArray> m_editedSheets;  // by sheet, empty for the others
    std::vector<uint32_t> m_copiedUpTo;      // by sheet: the end of what is copied for it
};

}  // namespace nupera::xls
