/*
 * Checks how stored cell values become the text a user sees: numbers, serial dates and error
 * codes. A format code, or the number of a built-in format, yields a DateStyle, and its two flags
 * tell dateText whether to write the date, the time or both. Serials out of range and unknown
 * error codes give an empty text.
 */
#include "formats/cell/cell_text.h"

#include <gtest/gtest.h>

namespace nupera::cell {
namespace {

TEST(NumberText, FifteenSignificantDigitsWithoutGrouping)
{
    // Rounding to 15 digits comes first, so 0.1 + 0.2 loses its binary tail and reads 0.3. Plain
    // notation ends at 999999999999999 and 0.0001; 1E+15 and 1E-05 lie just beyond, with at least
    // two exponent digits. Negative zero loses its sign.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {123, "123"},
        {0.5, "0.5"},
        {1234567.89, "1234567.89"},
        {1.23456789012346e20, "1.23456789012346E+20"},
        {123456789012345678.0, "1.23456789012346E+17"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E+15"},
        {0.1 + 0.2, "0.3"},
        {-42, "-42"},
        {-0.0, "0"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {1.5e-10, "1.5E-10"},
        {1234.5678901234567, "1234.56789012346"},
        {100, "100"},
        {1e14, "100000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numberText(c.value).toStdString(), c.text) << c.value;
}

TEST(DateText, BothDateSystemsAndTheTime)
{
    const DateStyle date{true, false};
    const DateStyle dateTime{true, true};
    const DateStyle time{false, true};
    EXPECT_EQ(dateText(39539, false, date), QStringLiteral("2008/04/01"));
    EXPECT_EQ(dateText(1, false, date), QStringLiteral("1900/01/01"));
    EXPECT_EQ(dateText(59, false, date), QStringLiteral("1900/02/28"));
    EXPECT_EQ(dateText(60, false, date), QStringLiteral("1900/02/29"));  // the day the 1900 system invents
    EXPECT_EQ(dateText(61, false, date), QStringLiteral("1900/03/01"));
    EXPECT_EQ(dateText(0, true, date), QStringLiteral("1904/01/01"));
    // Serials of the 1904 system are 1462 lower for the same day: 42735 + 1462 = 44197, which is
    // 2021/01/01 in the 1900 system.
    EXPECT_EQ(dateText(42735, true, date), QStringLiteral("2021/01/01"));
    // The fraction is a share of the day: 0.5729166667 * 86400 is about 49500 seconds, or
    // 13:45:00.
    EXPECT_EQ(dateText(39539.5729166667, false, dateTime), QStringLiteral("2008/04/01 13:45:00"));
    // A time a hair before midnight rounds into the next day, not to 24:00:00.
    EXPECT_EQ(dateText(39539.999999999, false, dateTime), QStringLiteral("2008/04/02 00:00:00"));
    EXPECT_EQ(dateText(0.75, false, time), QStringLiteral("18:00:00"));
    EXPECT_TRUE(dateText(-1, false, date).isEmpty());
    // Three million days lead past the year 9999, which four year digits cannot show.
    EXPECT_TRUE(dateText(3e6, false, date).isEmpty());
}

TEST(DateStyle, FormatCodesThatShowDatesOrTimes)
{
    // The letter m means minutes beside h or s and months otherwise. Quoted text must not count,
    // or "day" would make a date, and neither must brackets such as [Red] with its d; [h],
    // however, is a time.
    const struct {
        const char* code;
        bool date;
        bool time;
    } cases[] = {
        {"yyyy/mm/dd", true, false},
        {"yyyy/mm/dd hh:mm:ss", true, true},
        {"h:mm", false, true},
        {"[h]:mm", false, true},
        {"mm:ss", false, true},
        {"mmm", true, false},
        {"[$-411]ggge\"年\"m\"月\"d\"日\"", true, false},
        {"General", false, false},
        {"0.00E+00", false, false},
        {"#,##0\"円\"", false, false},
        {"\"day\" 0", false, false},
        {"0.00%", false, false},
        {"[Red]#,##0;[Blue]-#,##0", false, false},
        {"h:mm AM/PM", false, true},
        {"@", false, false},
    };
    for (const auto& c : cases) {
        const DateStyle style = dateStyleOfFormat(QString::fromUtf8(c.code));
        EXPECT_EQ(style.date, c.date) << c.code;
        EXPECT_EQ(style.time, c.time) << c.code;
    }
    EXPECT_TRUE(dateStyleOfBuiltinFormat(14).date);
    EXPECT_TRUE(dateStyleOfBuiltinFormat(22).time);
    EXPECT_TRUE(dateStyleOfBuiltinFormat(57).date);
    EXPECT_FALSE(dateStyleOfBuiltinFormat(49).isDate());
    EXPECT_FALSE(dateStyleOfBuiltinFormat(0).isDate());
}

TEST(ErrorText, EveryErrorValue)
{
    EXPECT_EQ(errorText(0x2A), QStringLiteral("#N/A"));
    EXPECT_EQ(errorText(0x07), QStringLiteral("#DIV/0!"));
    EXPECT_EQ(errorText(0x00), QStringLiteral("#NULL!"));
    EXPECT_EQ(errorText(0x0F), QStringLiteral("#VALUE!"));
    EXPECT_EQ(errorText(0x17), QStringLiteral("#REF!"));
    EXPECT_EQ(errorText(0x1D), QStringLiteral("#NAME?"));
    EXPECT_EQ(errorText(0x24), QStringLiteral("#NUM!"));
    // 0x00 is a real error value (#NULL!), so zero cannot stand for "no error". A code outside the
    // seven above gives an empty text.
    EXPECT_TRUE(errorText(0x99).isEmpty());
}

}  // namespace
}  // namespace nupera::cell
