// XE_ASSERT: an invariant that a function relies on and its callers must keep
// (a pool slot taken from the pool's own free list, an index within the list,
// a lock held by the thread leaving it). It is checked in debug builds, where a
// broken invariant prints where it broke and aborts the process, so that the test
// that broke it fails at the spot; release builds compile the condition but never
// evaluate it. Outside input is never checked with it: a reader refuses bad bytes
// with its coded error in every build.
#pragma once

#include "xeport/export.h"

namespace xeport {

// Prints "file:line: invariant broken: condition" (and the call stack when the
// program runs under a sanitizer), then aborts.
[[noreturn]] XE_PORT_KERNEL_API void AssertFailed(const char* condition, const char* file,
                                                  int line);

} // namespace xeport

#if defined(XE_ASSERTS) && XE_ASSERTS
#define XE_ASSERT(condition) \
    ((condition) ? (void)0 : ::xeport::AssertFailed(#condition, __FILE__, __LINE__))
#else
#define XE_ASSERT(condition) ((void)sizeof(!(condition)))
#endif
