// Thread and process identifiers. A thread id is the kernel's id of the thread:
// unique among the live threads of the system and never 0.
#pragma once

#include "xeport/export.h"
#include <cstddef>

#include "xeport/wintypes.h"

XE_PORT_KERNEL_API DWORD GetCurrentThreadId();
XE_PORT_KERNEL_API DWORD GetCurrentProcessId();

// Bytes of native stack left below the caller's frame on the calling thread (its
// stack's lowest address, as the thread library reports it); 0 when unknown.
XE_PORT_KERNEL_API size_t XeThreadStackLeft();
