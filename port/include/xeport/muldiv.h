// number * numerator / denominator with a 64-bit intermediate.
#pragma once

#include "xeport/export.h"

// Rounded half away from zero; -1 when the denominator is 0 or the result does not
// fit in 32 bits.
XE_PORT_KERNEL_API int MulDiv(int number, int numerator, int denominator);
