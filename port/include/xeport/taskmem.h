// The COM task allocator, over the C heap.
#pragma once

#include "xeport/export.h"
#include "xeport/wintypes.h"

XE_PORT_KERNEL_API LPVOID CoTaskMemAlloc(SIZE_T cb);
XE_PORT_KERNEL_API LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
XE_PORT_KERNEL_API void CoTaskMemFree(LPVOID pv);
