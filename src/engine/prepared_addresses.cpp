#include "engine/prepared_addresses.h"

#include "base/error.h"
#include "engine/normalization.h"
#include "engine/row_ranges.h"

#include <algorithm>
#include <utility>

namespace nupera {
namespace {
constexpr int kLastColumn = 256;
// Enough rows that their work outweighs handing them to a thread.
constexpr int kRowsPerRange = 2048;
}  // namespace

PreparedAddresses PreparedAddresses::read(const book::Worksheet& sheet, int column, int lastRow, int firstRow)
{
    PreparedAddresses prepared;
    if (column < 1 || column > kLastColumn || lastRow < 1 || firstRow < 1)
        return prepared;  // the run reports the column itself
    prepared.m_rows.resize(static_cast<std::size_t>(lastRow));
    // The sheet finds a cell from the one it found last: one thread reads
    // them in order, and the texts are normalised on all of them. Their
    // room is taken here, so that it comes back where the run's save can
    // use it again once the rows are done.
    for (int row = firstRow; row <= lastRow; ++row) {
        try {
            QString cellText = sheet.valueText(row, column);
            QString restSource(cellText.size(), Qt::Uninitialized);
            prepared.m_rows[static_cast<std::size_t>(row - 1)] =
                PreparedAddress{std::move(cellText), std::move(restSource)};
        } catch (const Error&) {
            // Left unread: the run reads the cell again and fails there.
        }
    }
    forRowRanges(std::min(firstRow, lastRow + 1), lastRow, kRowsPerRange,
                 [&prepared](int begin, int end) { prepared.normalize(begin, end); });
    return prepared;
}

void PreparedAddresses::normalize(int begin, int end)
{
    for (int row = begin; row < end; ++row) {
        std::optional<PreparedAddress>& address = m_rows[static_cast<std::size_t>(row - 1)];
        if (!address)
            continue;
        try {
            addressRestSourceInto(address->cellText, address->restSource);
        } catch (const Error&) {
            address.reset();
        }
    }
}

const PreparedAddress* PreparedAddresses::find(int row) const
{
    if (row < 1 || static_cast<std::size_t>(row) > m_rows.size())
        return nullptr;
    const std::optional<PreparedAddress>& address = m_rows[static_cast<std::size_t>(row - 1)];
    return address ? &*address : nullptr;
}

std::optional<PreparedAddress> PreparedAddresses::take(int row)
{
    if (row < 1 || static_cast<std::size_t>(row) > m_rows.size())
        return std::nullopt;
    return std::exchange(m_rows[static_cast<std::size_t>(row - 1)], std::nullopt);
}

}  // namespace nupera
