// Private helpers shared by the VARIANT, SAFEARRAY and conversion code.
#pragma once

#include <xeport/oleauto.h>

#include <string>

namespace xeport::com {

// Bytes of a value type held in place (integers, reals, CY, DATE, BOOL, ERROR,
// DECIMAL); 0 for the others.
ULONG ScalarSize(VARTYPE vt);
// A type a SAFEARRAY can hold.
bool IsArrayElementType(VARTYPE vt);
// A type a VARIANT can hold by value (without VT_ARRAY/VT_BYREF).
bool IsVariantBaseType(VARTYPE vt);

// Dates: days from 1899-12-30 and broken-down times.
bool DateToParts(DATE d, int* y, int* mo, int* day, int* h, int* mi, int* s);
bool PartsToDate(int y, int mo, int day, int h, int mi, int s, int ms, DATE* out);

// Text forms of the invariant conversions.
std::u16string FormatDouble(double v, int digits);
std::u16string FormatDate(DATE d);
bool ParseDate(const char16_t* s, size_t n, DATE* out);

} // namespace xeport::com
