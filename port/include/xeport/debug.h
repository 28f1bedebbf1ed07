// Debug output. Text goes to standard error only when KESTROVA_DEBUG_OUTPUT is set
// to something other than 0, as a debugger would otherwise be the only reader.
#pragma once

#include "xeport/export.h"
#include "xeport/wintypes.h"

XE_PORT_KERNEL_API void OutputDebugStringW(LPCWSTR text);
XE_PORT_KERNEL_API void OutputDebugStringA(LPCSTR text);
