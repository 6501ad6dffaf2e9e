#pragma once

// A1-style cell references: "B12" is row 12, column 2.

#include <QByteArray>
#include <QString>

#include <optional>

namespace nupera::xlsx {

struct CellPosition {
    int row = 0;     // 1-based
    int column = 0;  // 1-based
};

// Column letters A … XFD and row 1 … 1,048,576; nothing else, no '$'.
std::optional<CellPosition> parseCellReference(QStringView text);
std::optional<int> parseColumnLetters(QStringView letters);
QByteArray columnLetters(int column);
QByteArray cellReference(int row, int column);

struct CellRange {
    CellPosition first, last;
};
// "A1:D10" or "B2"; nullopt when it is neither.
std::optional<CellRange> parseRange(QStringView text);

}  // namespace nupera::xlsx
