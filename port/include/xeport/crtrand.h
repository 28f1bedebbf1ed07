// The Windows run-time library's rand()/srand(): state * 214013 + 2531011, result
// bits 16 to 30 (0 to 32767), so ranges and sequences match the original.
// One process-wide state, updated atomically.
#pragma once

#include "xeport/export.h"

#define XE_RAND_MAX 0x7fff

XE_PORT_KERNEL_API void XeCrtSrand(unsigned seed);
XE_PORT_KERNEL_API int XeCrtRand();
