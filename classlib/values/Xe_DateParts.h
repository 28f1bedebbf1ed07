// Calendar parts of a day count, shared by the date-time members and formatters.
#pragma once

#include <ctime>

namespace xe_class {

struct Xe_DateParts {
    int year, month, day; // month 1-12
    int hour, minute, second;
    int weekDay;   // 0 Sunday to 6 Saturday
    int dayOfYear; // 1-366
};

// The parts of the value rounded to the nearest second; false outside 0 to
// 3652425 (exclusive).
bool DateParts(double value, Xe_DateParts& parts);
// The pattern of the three default texts: date only at 00:00:00, time only on
// 1900-01-01, both otherwise.
const char16_t* DefaultPattern(const Xe_DateParts& parts, const char16_t* date,
                               const char16_t* time, const char16_t* both);
void PartsToTm(const Xe_DateParts& parts, struct tm& t);

} // namespace xe_class
