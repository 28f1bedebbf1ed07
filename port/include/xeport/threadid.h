// Thread and process identifiers. A thread id is the kernel's id of the thread:
// unique among the live threads of the system and never 0.
#pragma once

#include "export.h"
#include "wintypes.h"

XE_PORT_KERNEL_API DWORD GetCurrentThreadId();
XE_PORT_KERNEL_API DWORD GetCurrentProcessId();
