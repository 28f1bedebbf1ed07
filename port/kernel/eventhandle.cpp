// Event handles (CreateEventW, SetEvent, ResetEvent) over the layer's clock events,
// so that waits on them are measured on the layer's clock as every other wait is.
#include <memory>
#include <mutex>

#include "xeport/clock.h"
#include "xeport/event.h"
#include "xeport/synch.h"

#include "port/kernel/handles.h"

namespace {

// Held through shared_ptr: a wait keeps its own reference, so closing the handle meanwhile does
// not destroy the event under it.
struct EventObj {
    xeport::ClockEvent event;
    bool manualReset = true;
    std::mutex take; // an auto-reset event lets one waiter through per setting
};

xeport::kernel::HandleTable<EventObj>& T() {
    // Handles may be closed by late static destructors.
    static auto* t = new xeport::kernel::HandleTable<EventObj>(0x6E000000u);
    return *t;
}

std::shared_ptr<EventObj> Find(HANDLE h) { return T().Find(h); }

} // namespace

bool xeport::kernel::CloseEventHandle(HANDLE handle) { return T().Remove(handle); }

// False means only that the handle is not in this table, and result is then left alone. A time-out
// returns true with WAIT_TIMEOUT.
bool xeport::kernel::WaitEventHandle(HANDLE handle, DWORD ms, DWORD* result) {
    std::shared_ptr<EventObj> e = Find(handle);
    if (!e) return false;
    const uint64_t start = xeport::ClockTickMs();
    for (;;) {
        DWORD left = ms;
        if (ms != INFINITE) {
            // Taken from the first start on each turn, so a waiter that loses an auto-reset event
            // does not get its full limit again: 30 of 100 ms spent leave 70.
            const uint64_t spent = xeport::ClockTickMs() - start;
            left = spent >= ms ? 0 : (DWORD)(ms - spent);
        }
        if (!e->event.Wait(left == INFINITE ? xeport::kWaitForever : left)) {
            *result = WAIT_TIMEOUT;
            return true;
        }
        if (e->manualReset) break;
        // Wait does not clear the event, so several waiters may wake for one setting. Under this
        // lock the first clears it; the others find it clear and wait on.
        std::lock_guard<std::mutex> take(e->take);
        if (e->event.IsSet()) {
            e->event.Reset();
            break;
        }
        if (left == 0) {
            *result = WAIT_TIMEOUT;
            return true;
        }
    }
    *result = WAIT_OBJECT_0;
    return true;
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
    // Named events are refused; an empty name counts as none.
    if (name && *name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto e = std::make_shared<EventObj>();
    e->manualReset = manualReset != FALSE;
    if (initialState) e->event.Set();
    HANDLE h = T().Add(std::move(e));
    SetLastError(ERROR_SUCCESS);
    return h;
}

BOOL SetEvent(HANDLE handle) {
    std::shared_ptr<EventObj> e = Find(handle);
    if (!e) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    e->event.Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
    std::shared_ptr<EventObj> e = Find(handle);
    if (!e) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    e->event.Reset();
    return TRUE;
}
