// Global memory handles, as the clipboard and memory streams hand data around.
// GMEM_FIXED blocks are their own pointer; GMEM_MOVEABLE blocks are reached through
// GlobalLock (they never move here, but the handle and the pointer differ, as on
// Windows, so code that confuses them fails here too). Handles are checked: a
// handle this layer did not make, or one already freed, is refused with
// ERROR_INVALID_HANDLE instead of being touched.
#pragma once

#include "xeport/export.h"
#include "xeport/wintypes.h"

typedef HANDLE HGLOBAL;

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GMEM_LOCKCOUNT 0x00FF
#define GMEM_INVALID_HANDLE 0x8000

XE_PORT_KERNEL_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// Null when the block cannot grow; the old block stays valid then.
XE_PORT_KERNEL_API HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);
// Null on success, the handle itself on failure.
XE_PORT_KERNEL_API HGLOBAL GlobalFree(HGLOBAL mem);
XE_PORT_KERNEL_API LPVOID GlobalLock(HGLOBAL mem);
// TRUE while the block stays locked; FALSE with ERROR_SUCCESS once unlocked.
XE_PORT_KERNEL_API BOOL GlobalUnlock(HGLOBAL mem);
XE_PORT_KERNEL_API SIZE_T GlobalSize(HGLOBAL mem);
// The lock count in the low byte; GMEM_INVALID_HANDLE for a bad handle.
XE_PORT_KERNEL_API UINT GlobalFlags(HGLOBAL mem);
// The handle of a block from its locked pointer.
XE_PORT_KERNEL_API HGLOBAL GlobalHandle(LPCVOID mem);

// Local memory is global memory here: one heap, the same checked handles.
typedef HANDLE HLOCAL;
#define LMEM_FIXED GMEM_FIXED
#define LMEM_MOVEABLE GMEM_MOVEABLE
#define LMEM_ZEROINIT GMEM_ZEROINIT
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
inline HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) {
    return GlobalAlloc(flags, bytes);
}
inline HLOCAL LocalFree(HLOCAL mem) {
    return GlobalFree(mem);
}
