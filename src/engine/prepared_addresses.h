#pragma once

// The address cells of a sheet read and normalised as far as the variant
// replacement, ahead of the run. nupera-convert does it while it waits for
// the reference database to be unlocked, so that the rows need only the
// variants and the lookup once the database is there.

#include "formats/cell/workbook_interface.h"

#include <QString>

#include <optional>
#include <vector>

namespace nupera {

struct PreparedAddress {
    QString cellText;    // the cell's value as text, as valueText() gives it
    QString restSource;  // NormalizedAddress::restSource of that text
};

class PreparedAddresses {
public:
    // Rows firstRow … lastRow of the column. A cell that cannot be read (an
    // error value, a column outside the sheet) is left for the run to read,
    // so that its failure comes at its own row.
    static PreparedAddresses read(const book::Worksheet& sheet, int column, int lastRow, int firstRow = 1);

    // The row's address as read ahead, or null when the run reads it itself.
    // Valid only while no earlier write has reached the row's address cell;
    // a run writes each row's own cells only after reading its address.
    const PreparedAddress* find(int row) const;
    // The same, handed over: the run takes each row's address as it comes to
    // it, so that what it has used is freed while it writes the rows after.
    std::optional<PreparedAddress> take(int row);
    // The last row read ahead or left for the run; 0 when none was.
    int lastRow() const { return int(m_rows.size()); }

private:
    // restSource of the rows begin … end - 1 read so far.
    void normalize(int begin, int end);

    std::vector<std::optional<PreparedAddress>> m_rows;  // by row - 1
};

}  // namespace nupera
