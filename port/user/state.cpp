/*
 * Builds the shared state on first use, gives threads their queues, answers questions of handles,
 * geometry and hit testing, and carries messages between threads. A send to a window of the
 * calling thread runs its procedure directly. Otherwise a record is linked to the owner's queue
 * and the owner woken; the owner runs it in HandleOneSent, and FinishSentLocked wakes the sender.
 * A plain sender keeps serving sends to its own queue while it waits, so two threads sending to
 * each other both get on. Records and queues change only under the state's lock, which is released
 * around each procedure call.
 */
#include "port/user/state.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include <xeport/clock.h>
#include <xeport/lasterror.h>
#include <xeport/processmsg.h>
#include <xeport/threadid.h>

#include <xeportui/controls.h>

namespace xeport::ui {

namespace {

// The clock listener is registered while the static in S() is still being initialised. Reading
// this pointer lets it find the state without entering S() again.
std::atomic<State*> g_ready{nullptr};

// Timers and waits on the pinned clock look again when a test moves it.
void OnClockMoved(void*) {
    State* s = g_ready.load(std::memory_order_acquire);
    if (!s) return;
    std::lock_guard<std::mutex> lock(s->mu);
    for (auto& [tid, q] : s->queues) Wake(q);
}

LRESULT CALLBACK DesktopProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(h, msg, wParam, lParam);
}

// The classic scheme.
const COLORREF kClassicColors[31] = {
    RGB(212, 208, 200), // COLOR_SCROLLBAR
    RGB(58, 110, 165),  // COLOR_BACKGROUND
    RGB(10, 36, 106),   // COLOR_ACTIVECAPTION
    RGB(128, 128, 128), // COLOR_INACTIVECAPTION
    RGB(212, 208, 200), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0),       // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(212, 208, 200), // COLOR_ACTIVEBORDER
    RGB(212, 208, 200), // COLOR_INACTIVEBORDER
    RGB(128, 128, 128), // COLOR_APPWORKSPACE
    RGB(10, 36, 106),   // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200), // COLOR_BTNFACE
    RGB(128, 128, 128), // COLOR_BTNSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(212, 208, 200), // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),    // COLOR_3DDKSHADOW
    RGB(212, 208, 200), // COLOR_3DLIGHT
    RGB(0, 0, 0),       // COLOR_INFOTEXT
    RGB(255, 255, 225), // COLOR_INFOBK
    RGB(181, 181, 181), // 25, unused
    RGB(0, 0, 128),     // COLOR_HOTLIGHT
    RGB(166, 202, 240), // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192), // COLOR_GRADIENTINACTIVECAPTION
    RGB(10, 36, 106),   // COLOR_MENUHILIGHT
    RGB(212, 208, 200), // COLOR_MENUBAR
};

// Takes the state as a parameter because S() is still being initialised when this runs. The class
// starts with DesktopProc, and callers replace what differs. "#32769" gets the integer atom
// 0x8001, while "Message", the first plain name, gets 0xC000.
WndClass* MakeSystemClass(State& s, const char16_t* name) {
    auto* c = new WndClass;
    c->name = name;
    c->folded = FoldName(name);
    c->proc = DesktopProc;
    c->atom = AddAtomLocked(s, name);
    s.classes.push_back(c);
    return c;
}

// Parent and queue stay null. Walks up the tree end here, and WinOrError refuses the window as not
// an ordinary one.
Window* MakeRoot(State& s, WndClass* cls, DWORD style) {
    auto* w = new Window;
    w->cls = cls;
    w->proc = cls->proc;
    w->style = style;
    w->handle = ToHwnd(s.windows.Add(w));
    return w;
}

// Runs inside the initialiser of S(), so nothing called from here may call S().
State* MakeState() {
    auto* s = new State;
    // The second rectangle leaves out the bottom 40 rows (768 - 728).
    s->monitors.push_back(DisplayMonitor{RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 728}});
    for (int i = 0; i < 31; ++i) s->colors[i] = kClassicColors[i];
    s->cursor = SystemCursor(32512);
    s->desktop = MakeRoot(*s, MakeSystemClass(*s, u"#32769"),
                          WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
    // Window and client rectangle are the same and start at 0,0, so the coordinates of a top-level
    // window are screen coordinates.
    s->desktop->rect = s->desktop->client = s->monitors[0].monitor;
    // Without WS_VISIBLE here, VisibleChain fails for every window below this root, whatever its
    // own style.
    s->messageRoot = MakeRoot(*s, MakeSystemClass(*s, u"Message"), WS_POPUP);
    // What another program's window is as the layer's (xeport/foreign.h): a plain
    // window on the window colour.
    WndClass* foreign = MakeSystemClass(*s, u"XeForeignWindow");
    foreign->system = true;
    // A class background may be a colour index plus one in place of a brush; the one keeps index 0
    // apart from a null brush.
    foreign->background = (HBRUSH)(uintptr_t)(COLOR_WINDOW + 1);
    foreign->cursor = SystemCursor(32512);
    size_t controls = 0;
    const xeport::controls::SystemClass* table = xeport::controls::SystemClasses(&controls);
    for (size_t i = 0; i < controls; ++i) {
        WndClass* c = MakeSystemClass(*s, table[i].name);
        c->system = true;
        c->proc = table[i].proc;
        c->style = table[i].style;
        c->wndExtra = table[i].wndExtra;
        if (table[i].cursorId) c->cursor = SystemCursor(table[i].cursorId);
        c->background = (HBRUSH)(uintptr_t)table[i].background;
    }
    return s;
}

// Lives in thread-local storage, so its destructor runs as the thread ends and takes the queue out
// of the shared state.
struct QueueOwner {
    Queue* q = nullptr;
    ~QueueOwner() {
        if (!q) return;
        State& s = S();
        {
            Lock lock(s.mu);
            // Senders waiting on this thread get 0, as when a thread ends unanswered.
            while (SentMsg* m = q->sentHead) {
                // Step past the record before answering it, since afterwards it belongs to its
                // sender again.
                q->sentHead = m->next;
                FinishSentLocked(m, 0);
            }
            q->sentTail = nullptr;
            ReleaseThreadWindowsLocked(q);
            ForgetThreadHooksLocked(q->tid);
            // A clipboard left open by a thread that has ended would have nobody to close it.
            if (s.clipboard.open && s.clipboard.openTid == q->tid) {
                s.clipboard.open = false;
                s.clipboard.openTid = 0;
                s.clipboard.openWindow = nullptr;
            }
            if (s.lastKeyboardTid == q->tid) s.lastKeyboardTid = 0;
            // Taken out of the map under the lock and deleted only afterwards, so a lookup by
            // thread id cannot return a freed queue.
            s.queues.erase(q->tid);
            CloseHostLoop(q);
        }
        delete q;
    }
};

thread_local QueueOwner t_queue;

} // namespace

// The state is made once and never deleted, so the queue destructors of threads that end late can
// still use it.
State& S() {
    static State* s = [] {
        State* made = MakeState();
        g_ready.store(made, std::memory_order_release);
        ClockAddListener(&OnClockMoved, nullptr);
        return made;
    }();
    return *s;
}

// The lock parameter is not read; it makes the caller show that it holds the mutex, which the
// insertion into the map needs.
Queue* ThreadQueue(Lock&) {
    if (!t_queue.q) {
        auto* q = new Queue;
        q->tid = GetCurrentThreadId();
        S().queues[q->tid] = q;
        t_queue.q = q;
    }
    return t_queue.q;
}

// Reads only thread-local storage, so it needs no lock and makes no queue.
Queue* CurrentQueueOrNull() {
    return t_queue.q;
}

Queue* QueueOfThread(DWORD tid) {
    auto& qs = S().queues;
    auto it = qs.find(tid);
    return it == qs.end() ? nullptr : it->second;
}

Window* Win(HWND h) {
    const uintptr_t v = (uintptr_t)h;
    // Table ids have 32 bits. Without the upper check 0x100000001 would be cut to 1 and could find
    // a different window.
    if (v == 0 || v > 0xFFFFFFFFu) return nullptr;
    return S().windows.Get((uint32_t)v);
}

Window* WinOrError(HWND h) {
    Window* w = Win(h);
    // The desktop and the message root have no queue, so they fail here just like a dead handle.
    if (!w || !w->queue) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return w;
}

Window* OwnWindowOrError(HWND h, Lock& lock) {
    Window* w = WinOrError(h);
    if (w && w->queue != ThreadQueue(lock)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return w;
}

// Waiters test their own conditions again after each wake, so an extra call does no harm. A null
// queue is ignored.
void Wake(Queue* q) {
    if (!q) return;
    q->cv.notify_all();
    SignalHostLoop(q);
}

size_t StrLen16(LPCWSTR s) {
    size_t n = 0;
    if (s)
        while (s[n]) ++n;
    return n;
}

std::u16string FoldName(LPCWSTR name) {
    std::u16string out;
    if (!name) return out;
    for (; *name; ++name) {
        char16_t c = *name;
        // Capitals lie 32 below their small letters: 0xE9 becomes 0xC9. 0xF7 is the division sign
        // and has no capital, and the capital of 0xFF lies outside Latin-1, so both stay as they
        // are.
        if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
            c = (char16_t)(c - 32);
        out += c;
    }
    return out;
}

ATOM AddAtomLocked(State& s, LPCWSTR name) {
    if (!name || !*name) return 0;
    const std::u16string key = FoldName(name);
    // The lookup uses the folded name, so "Edit" and "EDIT" share one atom; the table of atoms
    // keeps the spelling that came first.
    auto it = s.atomIndex.find(key);
    if (it != s.atomIndex.end()) return it->second;
    // "#" and a decimal number below 0xC000 names an integer atom: the dialog
    // class "#32770" is atom 0x8002, as code that walks up to a dialog expects.
    if (name[0] == u'#' && name[1]) {
        unsigned value = 0;
        const WCHAR* p = name + 1;
        // The bound on value stops the loop before it can overflow. "#49152" reaches 0xC000 and
        // "#12x" stops at the x; both then fail the test below and become ordinary string atoms,
        // as does "#0".
        while (*p >= u'0' && *p <= u'9' && value < 0xC000)
            value = value * 10 + (unsigned)(*p++ - u'0');
        if (!*p && value > 0 && value < 0xC000) {
            s.atomIndex.emplace(key, (ATOM)value);
            return (ATOM)value;
        }
    }
    // The last atom given out is 0xC000 + 0x3FFE = 0xFFFE.
    if (s.atoms.size() >= 0x3FFF) return 0;
    // The position in the table is the atom's number, so entries may only be added at the end.
    const ATOM atom = (ATOM)(0xC000 + s.atoms.size());
    s.atoms.emplace_back(name);
    s.atomIndex.emplace(key, atom);
    return atom;
}

// Adds up client offsets from the root down: a top-level client area at 104,123 holding a child
// whose client area is at 10,20 gives 114,143.
POINT ClientOriginOnScreen(const Window* w) {
    if (!w->parent) return POINT{w->client.left, w->client.top};
    const POINT p = ClientOriginOnScreen(w->parent);
    return POINT{p.x + w->client.left, p.y + w->client.top};
}

RECT WindowRectOnScreen(const Window* w) {
    if (!w->parent) return w->rect;
    const POINT p = ClientOriginOnScreen(w->parent);
    return RectOffset(w->rect, p.x, p.y);
}

RECT ClientRectOnScreen(const Window* w) {
    if (!w->parent) return w->client;
    const POINT p = ClientOriginOnScreen(w->parent);
    return RectOffset(w->client, p.x, p.y);
}

// The walk includes the desktop or message root, so their styles count too.
bool VisibleChain(const Window* w) {
    for (; w; w = w->parent)
        if (!(w->style & WS_VISIBLE)) return false;
    return true;
}

bool EnabledChain(const Window* w) {
    // Stops at the first window without a queue, so the style of the desktop does not matter.
    for (; w && w->queue; w = w->parent)
        if (w->style & WS_DISABLED) return false;
    return true;
}

bool IsTopLevel(const Window* w) {
    const State& s = S();
    return w->parent == s.desktop || w->parent == s.messageRoot;
}

Window* RootOf(Window* w) {
    while (w->parent && !IsTopLevel(w)) w = w->parent;
    return w;
}

// Strict: a window is not its own descendant, and a null w gives false.
bool IsDescendant(const Window* ancestor, const Window* w) {
    for (const Window* p = w ? w->parent : nullptr; p; p = p->parent)
        if (p == ancestor) return true;
    return false;
}

// Returns widths for the four sides, not a rectangle in space. A captioned window with
// WS_THICKFRAME gets 4 on each side and 4 + 19 = 23 on top; WS_EX_CLIENTEDGE makes that 6 and 25.
RECT NonClientEdges(DWORD style, DWORD exStyle, int width, int height, bool menu) {
    LONG frame = 0;
    if (style & WS_THICKFRAME)
        frame = 4;
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        frame = 3;
    else if (style & WS_BORDER)
        frame = 1;
    RECT e{frame, frame, frame, frame};
    const LONG edge = (exStyle & WS_EX_CLIENTEDGE) ? 2 : (exStyle & WS_EX_STATICEDGE) ? 1 : 0;
    e.left += edge;
    e.top += edge;
    e.right += edge;
    e.bottom += edge;
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set; a plain border
    // alone adds no caption height.
    if ((style & WS_CAPTION) == WS_CAPTION) e.top += (exStyle & WS_EX_TOOLWINDOW) ? 15 : 19;
    if (menu) e.top += 19;
    // A bar is shown only when the client area has room for it.
    if ((style & WS_VSCROLL) && width - e.left - e.right >= 16) {
        if (exStyle & WS_EX_LEFTSCROLLBAR)
            e.left += 16;
        else
            e.right += 16;
    }
    if ((style & WS_HSCROLL) && height - e.top - e.bottom >= 16) e.bottom += 16;
    return e;
}

Window* WindowFromPointLocked(POINT pt, bool* disabledTop, const std::vector<Window*>* skip) {
    State& s = S();
    if (disabledTop) *disabledTop = false;
    auto inside = [&](const RECT& r) {
        // Right and bottom are exclusive, so two windows side by side never both hold the point on
        // their shared edge.
        return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
    };
    auto skipped = [&](Window* w) {
        return w->passesMouse || (skip && std::find(skip->begin(), skip->end(), w) != skip->end());
    };
    Window* top = nullptr;
    for (Window* w : s.desktop->children) {
        if ((w->style & WS_VISIBLE) && !skipped(w) && inside(WindowRectOnScreen(w))) {
            top = w;
            break;
        }
    }
    if (!top) return nullptr;
    // A disabled top-level window is returned with the flag set and its children are not searched.
    if (top->style & WS_DISABLED) {
        if (disabledTop) *disabledTop = true;
        return top;
    }
    Window* cur = top;
    for (;;) {
        // Children show only within the client area, so a point on the frame belongs to cur
        // itself.
        if (!inside(ClientRectOnScreen(cur))) return cur;
        Window* next = nullptr;
        // The topmost child at the point is settled before its disabled state is looked at, so an
        // enabled sibling beneath a disabled one does not get the mouse.
        for (Window* c : cur->children) {
            if ((c->style & WS_VISIBLE) && !skipped(c) && inside(WindowRectOnScreen(c))) {
                next = c;
                break;
            }
        }
        // A disabled child leaves the mouse to its parent.
        if (!next || (next->style & WS_DISABLED)) return cur;
        cur = next;
    }
}

// The procedure is read under the lock and called after it is released. A window that is gone
// answers 0 and sets no error.
LRESULT CallProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc;
    {
        Lock lock(S().mu);
        Window* w = Win(h);
        if (!w || !w->proc) return 0;
        proc = w->proc;
    }
    return proc(h, msg, wParam, lParam);
}

bool HandleOneSent(Queue* q, Lock& lock) {
    SentMsg* m = q->sentHead;
    if (!m) return false;
    q->sentHead = m->next;
    if (!q->sentHead) q->sentTail = nullptr;
    q->receiving.push_back(m);
    // Everything is copied out before the lock goes: ReplyMessage may answer during the call, and
    // the record on the sender's stack is then gone.
    const HWND h = m->hwnd;
    const UINT msg = m->msg;
    const WPARAM wp = m->wParam;
    const LPARAM lp = m->lParam;
    void (*call)(void*) = m->call;
    void* arg = m->callArg;
    lock.unlock();
    LRESULT r = 0;
    if (call)
        call(arg);
    else
        r = CallProc(h, msg, wp, lp);
    lock.lock();
    // Sends handled inside the call pushed and popped their own entries, so the last one is ours
    // again. It is null when ReplyMessage has already answered, and r is then dropped.
    SentMsg* top = q->receiving.back();
    q->receiving.pop_back();
    if (top) FinishSentLocked(top, r);
    return true;
}

void FinishSentLocked(SentMsg* m, LRESULT result) {
    // The sender has given up and nobody waits, so the record is freed instead of answered.
    if (m->abandoned) {
        m->release(m);
        return;
    }
    m->result = result;
    // The result is stored first, since done announces it. A spinning sender may see done at once
    // but must take the lock before it returns, so m still exists for the Wake.
    m->done = true;
    Wake(m->sender);
}

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Queues the message on the owner's sent part and waits for its answer, handling
// what other threads send to this thread meanwhile.
LRESULT SendAcross(Lock& lock, Queue* self, Queue* target, SentMsg& rec) {
    // rec may sit on the caller's stack because this returns only once done is set.
    rec.sender = self;
    if (target->sentTail)
        target->sentTail->next = &rec;
    else
        target->sentHead = &rec;
    target->sentTail = &rec;
    Wake(target);
    bool spun = false;
    while (!rec.done) {
        // Serving sends here keeps two threads that send to each other from waiting forever.
        if (HandleOneSent(self, lock)) continue;
        if (!spun) {
            // Most answers come within microseconds: a short spin saves the sleep
            // and the wake-up on both sides.
            spun = true;
            // The receiver needs the lock to take the message and to answer it, so the spin must
            // run without it.
            lock.unlock();
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
            for (int i = 1; !rec.done.load(std::memory_order_acquire); ++i) {
                CpuRelax();
                // The clock is read only every 64 turns, which keeps the spin cheap.
                if (i % 64 == 0 && std::chrono::steady_clock::now() >= until) break;
            }
            lock.lock();
            // Test again before sleeping: a wake that came during the spin found no waiter and
            // would otherwise be missed.
            continue;
        }
        self->cv.wait(lock);
    }
    return rec.result;
}

LRESULT SendInternal(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SendMessageW(h, msg, wParam, lParam);
}

namespace {

// A send with a time limit. WM_COPYDATA's record and bytes travel inside it, so a
// receiver still working when the sender gives up reads its own copy.
struct TimedSend : SentMsg {
    COPYDATASTRUCT cds{};
    std::vector<uint8_t> bytes;
    // SentMsg has no virtual destructor, so the record must be deleted as a TimedSend for its
    // bytes to be freed too.
    static void Free(SentMsg* m) { delete static_cast<TimedSend*>(m); }
};

// True means the receiver had not taken the record yet. False means HandleOneSent already moved it
// off the list and is working on it.
bool Unlink(Queue* target, SentMsg* rec) {
    SentMsg* prev = nullptr;
    for (SentMsg* m = target->sentHead; m; prev = m, m = m->next) {
        if (m != rec) continue;
        (prev ? prev->next : target->sentHead) = m->next;
        if (target->sentTail == m) target->sentTail = prev;
        return true;
    }
    return false;
}

} // namespace

// The limit is measured on the monotonic system clock, as the sends to other
// processes measure theirs: it guards against a receiver that hangs, which a
// pinned test clock would never let expire.
LRESULT SendTimed(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT ms,
                  DWORD_PTR* result) {
    if (result) *result = 0;
    Lock lock(S().mu);
    Window* w = Win(h);
    if (!w || !w->proc) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    Queue* self = ThreadQueue(lock);
    // Other messages that point into the caller's memory are answered before the
    // caller may free it, so they wait as SendMessageW does.
    if (!w->queue || w->queue == self || (msg != WM_COPYDATA && MessageCarriesPointer(msg))) {
        // SendMessageW takes the same mutex, which is not recursive.
        lock.unlock();
        const LRESULT r = SendMessageW(h, msg, wParam, lParam);
        if (result) *result = (DWORD_PTR)r;
        return 1;
    }
    auto* rec = new TimedSend;
    rec->release = TimedSend::Free;
    rec->hwnd = h;
    rec->msg = msg;
    rec->wParam = wParam;
    rec->lParam = lParam;
    if (msg == WM_COPYDATA && lParam) {
        const auto* cds = (const COPYDATASTRUCT*)lParam;
        rec->cds = *cds;
        if (cds->cbData && cds->lpData) {
            rec->bytes.assign((const uint8_t*)cds->lpData, (const uint8_t*)cds->lpData + cds->cbData);
            // The inner pointer must lead to the copy, or a late receiver would read memory the
            // caller may have reused.
            rec->cds.lpData = rec->bytes.data();
        }
        rec->lParam = (LPARAM)&rec->cds;
    }
    rec->sender = self;
    Queue* target = w->queue;
    if (target->sentTail)
        target->sentTail->next = rec;
    else
        target->sentHead = rec;
    target->sentTail = rec;
    Wake(target);
    // Fixed once, so wakes and sends served meanwhile do not start the limit anew.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!rec->done) {
        // With SMTO_BLOCK the caller serves no sends from other threads while it waits.
        if (!(flags & SMTO_BLOCK) && HandleOneSent(self, lock)) continue;
        // The answer can arrive just as the wait runs out, so done is tested again before giving
        // up.
        if (self->cv.wait_until(lock, deadline) == std::cv_status::timeout && !rec->done) break;
    }
    if (rec->done) {
        if (result) *result = (DWORD_PTR)rec->result;
        delete rec;
        return 1;
    }
    // Not taken yet: it goes; being handled: its receiver frees it when done.
    if (Unlink(target, rec))
        delete rec;
    else
        rec->abandoned = true;
    SetLastError(ERROR_TIMEOUT);
    return 0;
}

bool RunOnOwner(HWND h, void (*fn)(void*), void* arg) {
    Lock lock(S().mu);
    Window* w = Win(h);
    if (!w) return false;
    Queue* self = ThreadQueue(lock);
    // The desktop and the message root have no thread of their own, so fn runs on the caller for
    // them.
    if (!w->queue || w->queue == self) {
        lock.unlock();
        fn(arg);
        return true;
    }
    SentMsg rec;
    rec.hwnd = h;
    rec.call = fn;
    rec.callArg = arg;
    // The record carries a call in place of a message; HandleOneSent runs it on the owner, and
    // this returns after it has finished.
    SendAcross(lock, self, w->queue, rec);
    return true;
}

} // namespace xeport::ui

using namespace xeport::ui;

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    State& s = S();
    Lock lock(s.mu);
    if (hwnd == HWND_BROADCAST) {
        // Handles are collected first because the procedures run without the lock and may change
        // the list. A window destroyed meanwhile just fails its own send.
        std::vector<HWND> tops;
        for (Window* w : s.desktop->children) tops.push_back(w->handle);
        lock.unlock();
        for (HWND h : tops) SendMessageW(h, msg, wParam, lParam);
        return 1;
    }
    // Win, not WinOrError, because the desktop and the message root take messages too; their
    // procedures run on the calling thread.
    Window* w = Win(hwnd);
    if (!w || !w->proc) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    Queue* self = ThreadQueue(lock);
    if (!w->queue || w->queue == self) {
        WNDPROC proc = w->proc;
        lock.unlock();
        return proc(hwnd, msg, wParam, lParam);
    }
    SentMsg rec;
    rec.hwnd = hwnd;
    rec.msg = msg;
    rec.wParam = wParam;
    rec.lParam = lParam;
    return SendAcross(lock, self, w->queue, rec);
}

BOOL InSendMessage() {
    return InSendMessageEx(nullptr) != ISMEX_NOSEND;
}

DWORD InSendMessageEx(LPVOID) {
    Queue* q = CurrentQueueOrNull();
    if (!q) return ISMEX_NOSEND;
    Lock lock(S().mu);
    if (q->receiving.empty()) return ISMEX_NOSEND;
    // Only the innermost send counts. A null entry means it has been answered already while its
    // handler still runs.
    return q->receiving.back() ? ISMEX_SEND : (ISMEX_SEND | ISMEX_REPLIED);
}

BOOL ReplyMessage(LRESULT result) {
    Queue* q = CurrentQueueOrNull();
    if (!q) return FALSE;
    Lock lock(S().mu);
    if (q->receiving.empty() || !q->receiving.back()) return FALSE;
    SentMsg* m = q->receiving.back();
    // The entry is emptied, not removed: HandleOneSent pops it later and sees from the null that
    // no answer is due. A second reply to the same send returns FALSE.
    q->receiving.back() = nullptr;
    FinishSentLocked(m, result);
    return TRUE;
}

namespace xeport {

int UiWindowCount() {
    Lock lock(ui::S().mu);
    return ui::S().liveWindows;
}

} // namespace xeport
