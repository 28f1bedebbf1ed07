// The Korean lunisolar calendar for the lunar years 1921 to 2049.
#pragma once

#include <cstdint>

struct XeLunarYear {
    uint16_t months;   // twelve bits, month 1 highest: set 30 days, clear 29
    uint8_t leapMonth; // 0 none, else the regular month the leap month follows
    uint8_t leapDays;  // 29 or 30; 0 without a leap month
    uint16_t days;     // length of the year
};

constexpr int kLunarFirstYear = 1921;
constexpr int kLunarLastYear = 2049;
// Day number of the day before lunar 1921-01-01 (8 February 1921).
constexpr int kLunarDayZero = 701303;

// Row of a lunar year, null outside the table.
const XeLunarYear* XeLunarYearRow(int year);
// Day number of the day before the first day of a lunar year in the table.
int XeLunarYearDayZero(int year);

constexpr int XeLunarMonthDays(const XeLunarYear& row, int month) {
    return (row.months >> (12 - month)) & 1 ? 30 : 29;
}
