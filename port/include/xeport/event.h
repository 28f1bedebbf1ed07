// Events the system's own threads wait on, with limits measured on the layer's clock.
// With the clock pinned a wait ends only when its event is set or the clock is moved
// past its limit (ClockAdvance), never because real time went by, so tests drive every
// time-out by hand. The few bounds that must hold even while a test holds the clock
// still (a shutdown that may not hang) are measured on the system's monotonic clock
// instead (WaitClock::System).
#pragma once

#include <cstdint>

#include "xeport/export.h"
#include "xeport/wintypes.h"

// Answers of waits, with Windows' numbers (as xeport/synch.h gives them).
#ifndef WAIT_OBJECT_0
#define WAIT_OBJECT_0 0x00000000L
#endif
#ifndef WAIT_TIMEOUT
#define WAIT_TIMEOUT 0x00000102L
#endif

namespace xeport {

enum class WaitClock { Layer, System };

// No limit for a wait.
constexpr DWORD kWaitForever = 0xFFFFFFFF;

// A manual-reset event: once set it lets every waiter through until it is reset.
class XE_PORT_KERNEL_API ClockEvent {
public:
    ClockEvent();
    ~ClockEvent();
    ClockEvent(const ClockEvent&) = delete;
    ClockEvent& operator=(const ClockEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // Until the event is set (true) or ms have passed on the clock (false).
    bool Wait(DWORD ms, WaitClock clock = WaitClock::Layer);

    // Told on the setting thread, while it sets the event, for waits on several
    // things at once (a thread's messages and this event): a waker must not wait on
    // this event or add or remove wakers. At most 4 at a time; 0 when full, else an
    // id. RemoveWaker returns once no call of the waker is running.
    typedef void (*Waker)(void* context);
    int AddWaker(Waker waker, void* context);
    void RemoveWaker(int id);

    struct State; // opaque

private:
    State* m_pState;
};

// Sleeps ms on the layer's clock (pinned: until the clock has been moved that far).
XE_PORT_KERNEL_API void ClockSleep(DWORD ms);

// The waits with a limit on the layer's clock that are in progress: a test moves the
// pinned clock once the code under test has begun to wait.
XE_PORT_KERNEL_API int ClockWaiterCount();

} // namespace xeport
