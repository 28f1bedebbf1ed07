// Event handles (CreateEventW, SetEvent, ResetEvent) over the layer's clock events,
// so that waits on them are measured on the layer's clock as every other wait is.
#include <map>
#include <memory>
#include <mutex>

#include "xeport/clock.h"
#include "xeport/event.h"
#include "xeport/synch.h"

#include "handles.h"

namespace {

struct EventObj {
    xeport::ClockEvent event;
    bool manualReset = true;
    std::mutex take; // an auto-reset event lets one waiter through per setting
};

struct Table {
    std::mutex mu;
    std::map<uintptr_t, std::shared_ptr<EventObj>> events;
    uintptr_t next = 0;
};

Table& T() {
    static auto* t = new Table; // handles may be closed by late static destructors
    return *t;
}

constexpr uintptr_t kHandleBase = 0x6E000000u;

std::shared_ptr<EventObj> Find(HANDLE h) {
    Table& t = T();
    std::lock_guard<std::mutex> lock(t.mu);
    auto it = t.events.find((uintptr_t)h);
    return it == t.events.end() ? nullptr : it->second;
}

} // namespace

bool xeport::kernel::CloseEventHandle(HANDLE handle) {
    Table& t = T();
    std::lock_guard<std::mutex> lock(t.mu);
    return t.events.erase((uintptr_t)handle) > 0;
}

bool xeport::kernel::WaitEventHandle(HANDLE handle, DWORD ms, DWORD* result) {
    std::shared_ptr<EventObj> e = Find(handle);
    if (!e) return false;
    const uint64_t start = xeport::ClockTickMs();
    for (;;) {
        DWORD left = ms;
        if (ms != INFINITE) {
            const uint64_t spent = xeport::ClockTickMs() - start;
            left = spent >= ms ? 0 : (DWORD)(ms - spent);
        }
        if (!e->event.Wait(left == INFINITE ? xeport::kWaitForever : left)) {
            *result = WAIT_TIMEOUT;
            return true;
        }
        if (e->manualReset) break;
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
    if (name && *name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto e = std::make_shared<EventObj>();
    e->manualReset = manualReset != FALSE;
    if (initialState) e->event.Set();
    Table& t = T();
    std::lock_guard<std::mutex> lock(t.mu);
    const uintptr_t h = kHandleBase + (++t.next & 0xFFFFFF);
    t.events[h] = std::move(e);
    SetLastError(ERROR_SUCCESS);
    return (HANDLE)h;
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
