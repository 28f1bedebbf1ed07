// Page-granular memory straight from the system, for owners of large blocks that
// would otherwise be touched page by page through the C heap.
//
// Only the plain form is kept: MEM_COMMIT | MEM_RESERVE together, PAGE_READWRITE,
// released whole with VirtualFree(p, 0, MEM_RELEASE). Pages are zero when first
// read. MEM_LARGE_PAGES asks for the block in large pages: the size must be a
// multiple of GetLargePageMinimum() (else ERROR_INVALID_PARAMETER); unlike Windows
// no privilege is needed, and where the system has no large page free the block is
// made of ordinary pages instead of failing.
#pragma once

#include "export.h"
#include "wintypes.h"

#define MEM_COMMIT 0x00001000
#define MEM_RESERVE 0x00002000
#define MEM_RELEASE 0x00008000
#define MEM_LARGE_PAGES 0x20000000
#define PAGE_READWRITE 0x04

XE_PORT_KERNEL_API LPVOID VirtualAlloc(LPVOID address, SIZE_T bytes, DWORD type, DWORD protect);
XE_PORT_KERNEL_API BOOL VirtualFree(LPVOID address, SIZE_T bytes, DWORD type);
XE_PORT_KERNEL_API SIZE_T GetLargePageMinimum();
