// WH_GETMESSAGE, WH_CBT and WH_MSGFILTER hook chains.
#include <atomic>

#include <xeport/lasterror.h>
#include <xeport/threadid.h>

#include "port/user/state.h"

namespace xeport::ui {

namespace {

// Read without the lock on every message taken, so that a process without hooks
// pays nothing for them.
std::atomic<int> g_hookCount{0};

// Maps a hook type to its vector in the shared state. Null means the type has no chain, and
// SetWindowsHookExW turns that into an error; the other callers use the result unchecked because
// they pass a fixed type or one taken from an installed hook.
std::vector<Hook*>* Chain(State& s, int type) {
    if (type == WH_GETMESSAGE) return &s.getMessageHooks;
    if (type == WH_CBT) return &s.cbtHooks;
    if (type == WH_MSGFILTER) return &s.msgFilterHooks;
    return nullptr;
}

// Ends one running call of a hook, with s.mu held. A hook removed during its calls is freed by the
// last one to return: with inUse at 2 and dead set, the first Release leaves 1 and the second
// reaches 0 and deletes it.
void Release(State& s, Hook* h) {
    if (--h->inUse == 0 && h->dead) {
        s.hooks.Remove(h->id);
        delete h;
    }
}

// Calls the first live hook of the chain older than `after` (all when 0) that
// applies to this thread; 0 when there is none.
LRESULT CallFrom(int type, uint64_t after, int code, WPARAM wParam, LPARAM lParam) {
    State& s = S();
    const DWORD tid = GetCurrentThreadId();
    Hook* h = nullptr;
    {
        Lock lock(s.mu);
        for (Hook* each : *Chain(s, type)) {
            // The chain runs from newest to oldest, so the first hook with a smaller seq is the
            // next in line. With seqs 7, 5, 3 and after = 5, both 7 and 5 are skipped and 3 is
            // called.
            if ((after && each->seq >= after) || each->dead) continue;
            if (each->tid && each->tid != tid) continue;
            h = each;
            break;
        }
        if (!h) return 0;
        // Counted before the lock is dropped, so a removal during the call leaves the deletion to
        // Release. The procedure runs unlocked because it may call CallNextHookEx, which takes
        // s.mu itself.
        ++h->inUse;
    }
    const LRESULT r = h->proc(code, wParam, lParam);
    Lock lock(s.mu);
    Release(s, h);
    return r;
}

} // namespace

LRESULT CallCbt(int code, WPARAM wParam, LPARAM lParam) {
    if (g_hookCount.load(std::memory_order_acquire) == 0) return 0;
    return CallFrom(WH_CBT, 0, code, wParam, lParam);
}

// The hook gets the caller's own MSG pointer, so its edits reach the caller, while its return
// value is dropped.
void CallGetMessageHooks(MSG* msg, UINT remove) {
    if (g_hookCount.load(std::memory_order_acquire) == 0) return;
    CallFrom(WH_GETMESSAGE, 0, HC_ACTION, remove, (LPARAM)msg);
}

// Needs s.mu held by the caller. Hooks set for a thread id other than the given one, including 0
// for all threads, stay installed.
void ForgetThreadHooksLocked(DWORD tid) {
    State& s = S();
    for (auto* chain : {&s.getMessageHooks, &s.cbtHooks, &s.msgFilterHooks}) {
        for (size_t i = 0; i < chain->size();) {
            Hook* h = (*chain)[i];
            if (h->tid != tid) {
                ++i;
                continue;
            }
            // The index stays put after an erase, since the next hook has moved into this slot.
            chain->erase(chain->begin() + (std::ptrdiff_t)i);
            g_hookCount.fetch_sub(1, std::memory_order_release);
            h->dead = true;
            // A hook that is still running is only marked dead here; Release frees it when its
            // last call returns.
            if (!h->inUse) {
                s.hooks.Remove(h->id);
                delete h;
            }
        }
    }
}

} // namespace xeport::ui

using namespace xeport::ui;

HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId) {
    State& s = S();
    Lock lock(s.mu);
    std::vector<Hook*>* chain = Chain(s, idHook);
    if (!chain) {
        SetLastError(ERROR_INVALID_HOOK_FILTER);
        return nullptr;
    }
    if (!proc) {
        SetLastError(ERROR_INVALID_FILTER_PROC);
        return nullptr;
    }
    // The calling thread is accepted as it is, another thread must be known to QueueOfThread, and
    // id 0 passes both tests and makes a hook for every thread.
    if (threadId == GetCurrentThreadId())
        ThreadQueue(lock);
    else if (threadId && !QueueOfThread(threadId)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* h = new Hook;
    h->type = idHook;
    h->proc = proc;
    h->tid = threadId;
    h->seq = ++s.hookSeq;
    h->id = s.hooks.Add(h);
    // The hook is not in a chain or counted yet, so deleting it undoes everything but the used
    // seq.
    if (!h->id) {
        delete h;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Inserting at the front, with seq just raised under the same lock, keeps the descending order
    // that CallFrom relies on.
    chain->insert(chain->begin(), h);
    g_hookCount.fetch_add(1, std::memory_order_release);
    return (HHOOK)(uintptr_t)h->id;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    State& s = S();
    Lock lock(s.mu);
    const uintptr_t v = (uintptr_t)hook;
    // A wider value is refused before the cast, which would otherwise cut 0x100000005 down to id 5
    // and hit another hook.
    Hook* h = v <= 0xFFFFFFFFu ? s.hooks.Get((uint32_t)v) : nullptr;
    // A removed hook stays in the table while it runs, so dead must be tested too, or a second
    // unhook would lower g_hookCount twice.
    if (!h || h->dead) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    std::vector<Hook*>* chain = Chain(s, h->type);
    for (size_t i = 0; i < chain->size(); ++i) {
        if ((*chain)[i] == h) {
            chain->erase(chain->begin() + (std::ptrdiff_t)i);
            break;
        }
    }
    g_hookCount.fetch_sub(1, std::memory_order_release);
    h->dead = true;
    if (!h->inUse) {
        s.hooks.Remove(h->id);
        delete h;
    }
    return TRUE;
}

// Copies type and seq out instead of keeping the pointer, so the hook may be freed once the lock
// is gone. A hook that unhooked itself while running is still found here and can pass the call on.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    int type;
    uint64_t seq;
    {
        State& s = S();
        Lock lock(s.mu);
        const uintptr_t v = (uintptr_t)hook;
        Hook* h = v <= 0xFFFFFFFFu ? s.hooks.Get((uint32_t)v) : nullptr;
        if (!h) return 0;
        type = h->type;
        seq = h->seq;
    }
    return CallFrom(type, seq, code, wParam, lParam);
}

BOOL CallMsgFilterW(MSG* msg, int code) {
    if (!msg || g_hookCount.load(std::memory_order_acquire) == 0) return FALSE;
    return CallFrom(WH_MSGFILTER, 0, code, 0, (LPARAM)msg) != 0;
}
