// The layer's clock: a monotonic millisecond tick and the wall-clock time. Every
// timer, wait, stamp and "today" of the system reads it, so tests can pin both
// and drive them by hand.
#pragma once

#include <ctime>

#include "xeport/export.h"
#include "xeport/wintypes.h"

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek; // 0 Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;

// 100-nanosecond intervals since 1601-01-01 UTC.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
typedef FILETIME* LPFILETIME;

XE_PORT_KERNEL_API DWORD GetTickCount();
XE_PORT_KERNEL_API ULONGLONG GetTickCount64();
XE_PORT_KERNEL_API void GetSystemTime(LPSYSTEMTIME st);
XE_PORT_KERNEL_API void GetLocalTime(LPSYSTEMTIME st);
XE_PORT_KERNEL_API void GetSystemTimeAsFileTime(LPFILETIME ft);

namespace xeport {

// Milliseconds of the monotonic tick.
XE_PORT_KERNEL_API uint64_t ClockTickMs();
// Wall-clock time in milliseconds since 1970-01-01 UTC.
XE_PORT_KERNEL_API int64_t ClockUnixMs();

// Pins both clocks: from now on they move only through ClockAdvance.
XE_PORT_KERNEL_API void ClockPin(uint64_t tickMs, int64_t unixMs);
// Moves both pinned clocks forward by ms (no effect when not pinned).
XE_PORT_KERNEL_API void ClockAdvance(int64_t ms);
// Back to the system's clocks.
XE_PORT_KERNEL_API void ClockUnpin();
XE_PORT_KERNEL_API bool ClockIsPinned();
// Threads waiting in Sleep on the pinned clock. A sleeper whose time has come is
// taken off before ClockAdvance returns, so a test that advances the clock only
// while this is above 0 moves it exactly as far as the sleeps ask.
XE_PORT_KERNEL_API int ClockSleeperCount();

// Told after the clock was pinned, advanced or unpinned, on the thread that did it,
// so that waits measured on the pinned clock can look at it again. A listener must
// not add or remove listeners. At most 8 at a time; 0 when full, else an id.
typedef void (*ClockListener)(void* context);
XE_PORT_KERNEL_API int ClockAddListener(ClockListener listener, void* context);
XE_PORT_KERNEL_API void ClockRemoveListener(int id);

// Broken-down time of a wall-clock instant, in UTC or in the local zone (TZ).
XE_PORT_KERNEL_API void UnixMsToSystemTime(int64_t unixMs, bool local, SYSTEMTIME* st);
// Seconds since 1970 in the local zone (TZ), as the C library breaks them down;
// false when the instant cannot be shown.
XE_PORT_KERNEL_API bool LocalTimeOf(int64_t seconds, std::tm& out);
// Seconds the local zone is ahead of UTC at that instant; false as above.
XE_PORT_KERNEL_API bool LocalOffsetAt(int64_t seconds, int64_t& offset);

} // namespace xeport
