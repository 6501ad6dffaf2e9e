#pragma once

// A cell's value as text, as the spreadsheet application's automation turns
// it into one: numbers with at most 15 significant digits and no grouping,
// dates as yyyy/mm/dd (with the time when the format shows one).

#include <QString>

#include <cstdint>

namespace nupera::cell {

struct DateStyle {
    bool date = false;
    bool time = false;
    bool isDate() const { return date || time; }
};

QString numberText(double value);

// What a number format shows of a date: a format code, or a built-in number.
DateStyle dateStyleOfFormat(const QString& formatCode);
DateStyle dateStyleOfBuiltinFormat(int formatIndex);

// The serial number as a date; empty when it is outside the calendar the
// format can show (negative, past 9999).
QString dateText(double serial, bool dates1904, DateStyle style);

// #N/A and the other error values by their code; empty for an unknown code.
QString errorText(uint8_t code);

// The longest text one cell holds, in UTF-16 units, in either format.
constexpr int kMaxCellTextLength = 32767;

// Refuses a text too long for a cell (CellTextTooLong), before anything is written.
void requireCellTextFits(int row, int column, const QString& text);

}  // namespace nupera::cell
