#include "engine/prepared_addresses.h"

#include "base/error.h"
#include "engine/normalization.h"

#include <utility>

namespace nupera {
namespace {
constexpr int kLastColumn = 256;
}  // namespace

PreparedAddresses PreparedAddresses::read(const SheetAccess& sheet, int column, int lastRow)
{
    PreparedAddresses prepared;
    if (column < 1 || column > kLastColumn || lastRow < 1)
        return prepared;  // the run reports the column itself
    prepared.m_rows.resize(static_cast<std::size_t>(lastRow));
    for (int row = 1; row <= lastRow; ++row) {
        try {
            QString cellText = sheet.valueText(row, column);
            QString restSource = addressRestSource(cellText);
            prepared.m_rows[static_cast<std::size_t>(row - 1)] =
                PreparedAddress{std::move(cellText), std::move(restSource)};
        } catch (const Error&) {
            // Left unread: the run reads the cell again and fails there.
        }
    }
    return prepared;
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
