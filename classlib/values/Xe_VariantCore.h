// Helpers shared by the variant's members.
#pragma once

#include "XeClassLib/Xe_DateTime.h"
#include "XeBaseLib/Xe_WString.h"

namespace xe_class {

// atol of 8-bit text: leading blanks, an optional sign and the leading digits,
// saturated to the 32-bit range; 0 without digits.
LONG ParseLong(const char* text);

// A date-time from a text "yyyyMMddHHmmss" read by position, each part by
// Xe_WString::ToInteger. Without defaults every absent part is 0 (so a text shorter
// than 8 characters gives day count 0.0); with defaults month and day are 1 when
// absent and a text shorter than 4 characters is the year as a whole. Invalid
// parts give day count 0.0.
Xe_DateTime DateFromDigits(const Xe_WString& digits, bool defaults);

} // namespace xe_class
