// The display: which backend runs, and the display thread that keeps a backend in
// step with the window layer. The window manager and the drawing layer report each
// change as it happens (windows placed, drawing done, cursor, clipboard); the
// thread sleeps in the backend until a report or a native event wakes it, and then
// hands the backend only what changed.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <xeport/debug.h>
#include <xeport/display.h>

#include <xeportui/ime.h>
#include <xeportui/layermodules.h>
#include <xeportui/surface.h>
#include <xeportui/wm.h>

namespace xeport {

// These three do nothing by default, so a backend without window looks or composition support need
// not override them.
void DisplayBackend::Describe(HWND, const DisplayTopLook&) {}
void DisplayBackend::SetCompositionRect(HWND, const RECT&) {}
void DisplayBackend::EndComposition() {}

DisplayBackend::~DisplayBackend() = default;

namespace display {

namespace {

using Clock = std::chrono::steady_clock;

// Drawing on a DC that stays held is shown after at most one frame.
constexpr auto kFrame = std::chrono::milliseconds(16);

// What the backend was last told about a window. PlaceWindows compares it with the newest report
// to find out what really changed.
struct Placed {
    RECT screen{};
    bool visible = false;
    bool fresh = true; // presented in full at the next pass
    DisplayTopLook look;
};

struct TopChange {
    RECT screen{};
    bool shown = false;
    bool gone = false;
    DisplayTopLook look;
};

// Reports not yet handled by the display thread.
struct Pending {
    std::map<HWND, TopChange> tops; // the latest state of each window
    std::set<HWND> finished;        // a DC that drew on the window was released
    std::set<HWND> drawing;         // drawing began on a clean surface
    bool cursorSet = false;
    UINT cursor = 0;
    bool clipboard = false;
    bool imeEnd = false;
    bool imeRectSet = false;
    HWND imeTop = nullptr;
    RECT imeRect{};
    // Loop asks this before it sleeps, so a new kind of report must be counted here as well.
    bool Empty() const {
        return tops.empty() && finished.empty() && drawing.empty() && !cursorSet && !clipboard &&
               !imeEnd && !imeRectSet;
    }
};

// State shared between callers and the display thread. mu guards starting and stopping, the sync
// counters, native handles and composition text; qmu guards the queue of reports. They are
// separate because a reporter may hold the window manager's lock, and must not wait behind a start
// or stop that holds mu.
struct Display final : wm::Driver, gdi::DamageListener {
    std::mutex mu;
    std::condition_variable cv;
    bool attempted = false;
    bool exiting = false; // once the process ends, nothing starts the display again
    bool running = false;
    std::string name = "headless";
    std::unique_ptr<DisplayBackend> backend;
    std::thread thread;
    std::atomic<bool> stop{false};
    // Tickets for DisplaySync: each caller raises syncWanted and waits until syncDone reaches its
    // number. If two callers take 5 and 6 before a pass reads the counter, that one pass releases
    // both.
    uint64_t syncWanted = 0;
    uint64_t syncDone = 0;
    std::map<HWND, uintptr_t> native; // under mu
    // Composition text, under mu.
    std::u16string composition;
    int compositionCursor = 0;
    bool composing = false;

    // Reports arrive with the window manager's or the drawing layer's lock held:
    // qmu is only ever held to record or take them.
    std::mutex qmu;
    Pending pending;
    DisplayBackend* waker = nullptr; // the running backend
    bool woken = false;              // woken since the thread last took the reports

    // Display thread only.
    std::map<HWND, Placed> placed;
    std::map<HWND, Clock::time_point> drawingDue; // drawing on held DCs, shown by then
    UINT cursor = (UINT)-1;
    DWORD clipSeq = 0;
    std::u16string clipExported;

    // Applies change to the queue and wakes the backend at most once per batch: after the first
    // report, woken suppresses further wakes until Loop takes the queue. change runs under qmu, so
    // it must only store data and not report again.
    template <class F> void Record(F change) {
        std::lock_guard<std::mutex> lock(qmu);
        change(pending);
        if (waker && !woken) {
            woken = true;
            waker->Wake();
        }
    }

    void TopChanged(HWND top, const RECT& screen, bool shown, const DisplayTopLook& look) override {
        // A newer state overwrites the older one, so a window moved ten times between two passes
        // is placed once.
        Record([&](Pending& p) { p.tops[top] = TopChange{screen, shown, false, look}; });
    }
    void TopGone(HWND top) override {
        // A window that came and went between two passes leaves only this entry, and PlaceWindows
        // skips it because the backend never had it.
        Record([&](Pending& p) { p.tops[top] = TopChange{RECT{}, false, true, {}}; });
    }
    void CursorChanged(UINT id) override {
        Record([&](Pending& p) {
            p.cursorSet = true;
            p.cursor = id;
        });
    }
    void ClipboardChanged() override {
        Record([](Pending& p) { p.clipboard = true; });
    }
    void SurfaceDamaged(HWND top, bool finished) override {
        Record([&](Pending& p) { (finished ? p.finished : p.drawing).insert(top); });
    }
};

Display& D() {
    // Never deleted, so the object still exists while static destructors such as that of
    // StopAtExit run.
    static Display* d = new Display;
    return *d;
}

// Brings the backend's windows in line with the reports. Backend calls are made without mu; the
// lock is taken only to update the handles that DisplayNativeHandle reads.
void PlaceWindows(Display& d, const std::map<HWND, TopChange>& tops) {
    for (const auto& [h, t] : tops) {
        auto it = d.placed.find(h);
        if (t.gone) {
            if (it == d.placed.end()) continue;
            d.backend->Remove(h);
            d.placed.erase(it);
            std::lock_guard<std::mutex> lock(d.mu);
            d.native.erase(h);
            continue;
        }
        if (it == d.placed.end()) {
            // A window gets no place in the backend until it is first shown.
            if (!t.shown) continue;
            d.backend->Describe(h, t.look);
            d.backend->Place(h, t.screen, true);
            d.placed[h] = Placed{t.screen, true, true, t.look};
            const uintptr_t id = d.backend->NativeHandle(h);
            std::lock_guard<std::mutex> lock(d.mu);
            d.native[h] = id;
            continue;
        }
        Placed& p = it->second;
        const RECT& r = t.screen;
        const bool moved = p.screen.left != r.left || p.screen.top != r.top ||
                           p.screen.right != r.right || p.screen.bottom != r.bottom;
        const bool restyled = !(p.look == t.look);
        if (restyled) {
            d.backend->Describe(h, t.look);
            p.look = t.look;
        }
        if (moved || p.visible != t.shown || restyled) {
            // A pure move needs no new pixels: from (0,0,100,50) to (10,10,110,60) both width and
            // height stay the same, so fresh is left alone. A new size, or becoming visible, asks
            // for a full present.
            const bool resized = p.screen.right - p.screen.left != r.right - r.left ||
                                 p.screen.bottom - p.screen.top != r.bottom - r.top;
            d.backend->Place(h, r, t.shown);
            if (resized || (t.shown && !p.visible)) p.fresh = true;
            p.screen = r;
            p.visible = t.shown;
        }
        if (restyled) {
            // A backend may have to make a native window anew for a new look.
            const uintptr_t id = d.backend->NativeHandle(h);
            std::lock_guard<std::mutex> lock(d.mu);
            if (d.native[h] != id) {
                d.native[h] = id;
                p.fresh = true;
            }
        }
    }
}

// Presents the windows placed anew, those whose drawing finished or is due, and
// with everything every window drawn on (a sync).
void Present(Display& d, const std::set<HWND>& finished, bool everything) {
    const Clock::time_point now = Clock::now();
    std::vector<uint32_t> px;
    for (auto& [h, p] : d.placed) {
        // A hidden window keeps its fresh flag, so nothing is lost before it is shown.
        if (!p.visible) continue;
        auto due = d.drawingDue.find(h);
        const bool drawn =
            everything || finished.count(h) || (due != d.drawingDue.end() && due->second <= now);
        if (!p.fresh && !drawn) continue;
        RECT area;
        // If no pixels can be taken, fresh stays set and a later pass tries again.
        if (gdi::TakeSurfacePixels(h, p.fresh, &area, &px)) {
            p.fresh = false;
            d.backend->Present(h, area, px.data(), area.right - area.left);
        }
        if (due != d.drawingDue.end()) d.drawingDue.erase(due);
    }
    // Drawing on windows that are not shown waits for them to be shown in full.
    for (auto it = d.drawingDue.begin(); it != d.drawingDue.end();) {
        auto p = d.placed.find(it->first);
        it = p == d.placed.end() || !p->second.visible ? d.drawingDue.erase(it) : std::next(it);
    }
}

// Carries text both ways on the display thread. clipExported holds the last text that crossed in
// either direction, which stops the same text from bouncing back and forth.
void SyncClipboard(Display& d, bool changed) {
    std::u16string text;
    DWORD seq = 0;
    if (changed) {
        const bool has = wm::ClipboardText(&text, &seq);
        // An unchanged sequence number means this content has been dealt with already.
        if (seq != d.clipSeq) {
            d.clipSeq = seq;
            if (has && text != d.clipExported) {
                d.backend->ExportClipboardText(text);
                d.clipExported = text;
            }
        }
    }
    std::u16string incoming;
    // Asked on every pass, whether or not the window layer reported a change, because the native
    // clipboard changes on its own.
    if (d.backend->ImportClipboardText(&incoming) && incoming != d.clipExported) {
        if (wm::ImportClipboardText(incoming)) {
            d.clipExported = incoming;
            // Records the sequence number the import led to, so a report caused by the import
            // itself finds nothing new to export.
            wm::ClipboardText(&text, &d.clipSeq);
        }
    }
}

// How long the backend may sleep: until woken, or until held drawing is due.
int IdleWait(const Display& d) {
    if (d.drawingDue.empty()) return kDisplayWaitForever;
    Clock::time_point first = d.drawingDue.begin()->second;
    for (const auto& [h, due] : d.drawingDue) first = std::min(first, due);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(first - Clock::now());
    // The cast drops fractions, so 15.7 ms left becomes 15 and the added one makes the wait 16;
    // the thread then wakes after the deadline rather than just before it. With less than a
    // millisecond left, or a deadline already past, it does not sleep.
    return left.count() > 0 ? (int)left.count() + 1 : 0;
}

// Connects or disconnects the reporters. Turning off removes both listeners before the queue is
// emptied, so no stale report is left for the next backend.
void Listen(Display& d, bool on) {
    {
        std::lock_guard<std::mutex> lock(d.qmu);
        d.waker = on ? d.backend.get() : nullptr;
        d.woken = false;
    }
    if (on) {
        // Registered without qmu: reporters call in with their own locks held and then take qmu,
        // so taking the locks in the opposite order here could deadlock.
        gdi::SetDamageListener(&d);
        wm::SetDriver(&d);
    } else {
        wm::SetDriver(nullptr);
        gdi::SetDamageListener(nullptr);
        std::lock_guard<std::mutex> lock(d.qmu);
        d.pending = Pending{};
    }
}

// The display thread's whole life: open, repeat passes until stop is set, then remove the windows
// and close. Each pass takes the queue, places windows, presents pixels, passes on cursor,
// clipboard and composition, and sleeps only if nothing new has come in.
void Loop(Display& d, std::promise<bool>* opened) {
    const bool ok = d.backend->Open();
    // The starting thread holds mu while it waits for this result, so it must be delivered before
    // the loop first takes mu.
    opened->set_value(ok);
    if (!ok) return;
    // Forgets what an earlier backend was shown; no cursor counts as set, and the clipboard is
    // compared afresh.
    d.cursor = (UINT)-1;
    d.clipSeq = 0;
    d.clipExported.clear();
    Listen(d, true);
    while (!d.stop.load()) {
        uint64_t want;
        {
            std::lock_guard<std::mutex> lock(d.mu);
            // Read before the queue is taken. Whatever was reported before a DisplaySync call is
            // then in this batch or an earlier one; the other order could complete a ticket whose
            // reports were still waiting.
            want = d.syncWanted;
        }
        Pending p;
        {
            std::lock_guard<std::mutex> lock(d.qmu);
            std::swap(p, d.pending);
            // Cleared under the same lock as the swap, so a report that arrives after it wakes the
            // backend again.
            d.woken = false;
        }
        const Clock::time_point due = Clock::now() + kFrame;
        // emplace keeps an existing deadline. Drawing that began at 0 ms is due at 16 ms, and a
        // further report at 10 ms does not push it to 26, so constant drawing still reaches the
        // screen.
        for (HWND h : p.drawing) d.drawingDue.emplace(h, due);
        PlaceWindows(d, p.tops);
        bool syncing;
        {
            std::lock_guard<std::mutex> lock(d.mu);
            syncing = want > d.syncDone;
        }
        Present(d, p.finished, syncing);
        if (p.cursorSet && p.cursor != d.cursor) {
            d.backend->ShowCursorShape(p.cursor);
            d.cursor = p.cursor;
        }
        SyncClipboard(d, p.clipboard);
        if (p.imeRectSet) d.backend->SetCompositionRect(p.imeTop, p.imeRect);
        if (p.imeEnd) d.backend->EndComposition();
        bool more;
        {
            std::lock_guard<std::mutex> lock(d.mu);
            // Moved forward only after everything has been presented, since waiters take it as
            // proof that their drawing was handed over.
            if (want > d.syncDone) d.syncDone = want;
            more = d.syncWanted > d.syncDone;
        }
        d.cv.notify_all();
        {
            std::lock_guard<std::mutex> lock(d.qmu);
            more = more || !d.pending.Empty();
        }
        if (!more) d.backend->Pump(IdleWait(d));
    }
    Listen(d, false);
    for (auto& [h, p] : d.placed) d.backend->Remove(h);
    d.placed.clear();
    d.drawingDue.clear();
    {
        std::lock_guard<std::mutex> lock(d.mu);
        d.native.clear();
    }
    d.backend->Close();
}

// Takes ownership of backend and waits for Loop to say whether it opened. Callers hold mu
// throughout.
bool StartBackend(Display& d, DisplayBackend* backend) {
    d.backend.reset(backend);
    d.stop = false;
    std::promise<bool> opened;
    std::future<bool> result = opened.get_future();
    d.thread = std::thread([&d, &opened] { Loop(d, &opened); });
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready || !result.get()) {
        d.stop = true;
        d.thread.join();
        d.backend.reset();
        return false;
    }
    d.name = d.backend->Name();
    d.running = true;
    return true;
}

struct StopAtExit {
    ~StopAtExit() {
        {
            Display& d = D();
            // The lock ends with this block because DisplayStop takes the same non-recursive
            // mutex. exiting must be set first, as DisplayStop copies it into attempted and so
            // keeps DisplayStart from choosing again.
            std::lock_guard<std::mutex> lock(d.mu);
            d.exiting = true;
        }
        DisplayStop();
    }
} g_stopAtExit;

} // namespace

} // namespace display

using namespace display;

// Makes the choice once. A setting in the environment comes first; otherwise a non-empty DISPLAY
// or WAYLAND_DISPLAY selects SDL, and with neither the program runs headless.
bool DisplayStart() {
    Display& d = D();
    std::lock_guard<std::mutex> lock(d.mu);
    if (d.attempted) return d.running || d.name == "headless";
    d.attempted = true;
    const char* env = std::getenv("KESTROVA_DISPLAY");
    std::string want = env ? env : "";
    if (want.empty()) {
        const char* x = std::getenv("DISPLAY");
        const char* wl = std::getenv("WAYLAND_DISPLAY");
        want = (x && *x) || (wl && *wl) ? "sdl" : "headless";
    }
    if (want == "headless") return true;
    if (want != "sdl") {
        OutputDebugStringW(u"KESTROVA_DISPLAY names no known display; running headless\n");
        return false;
    }
    const XeSdlModule* sdl = modules::Sdl();
    if (!sdl || !StartBackend(d, sdl->makeBackend())) {
        OutputDebugStringW(u"The SDL display could not start; running headless\n");
        d.name = "headless";
        return false;
    }
    return true;
}

// Owns backend from the call on, and deletes it when a display is already running. Setting
// attempted keeps a later DisplayStart from making its own choice.
bool DisplayStartWith(DisplayBackend* backend) {
    Display& d = D();
    std::lock_guard<std::mutex> lock(d.mu);
    if (d.running) {
        delete backend;
        return false;
    }
    d.attempted = true;
    return StartBackend(d, backend);
}

void DisplayStop() {
    Display& d = D();
    std::unique_lock<std::mutex> lock(d.mu);
    if (!d.running) return;
    // Cleared under the lock, so a second caller returns at once and waiting syncs see that the
    // display has ended.
    d.running = false;
    d.stop = true;
    d.backend->Wake();
    // The thread is moved out and joined without mu, because Loop still needs that lock to finish.
    // The backend is destroyed only after the join, as Loop uses it up to Close.
    std::thread t = std::move(d.thread);
    lock.unlock();
    if (t.joinable()) t.join();
    lock.lock();
    d.backend.reset();
    d.name = "headless";
    // A display stopped by its owner can be chosen and started again (a test on one
    // X server after another).
    d.attempted = d.exiting;
    d.cv.notify_all();
}

std::string DisplayBackendName() {
    // Asking for the name can itself start the display.
    DisplayStart();
    Display& d = D();
    std::lock_guard<std::mutex> lock(d.mu);
    return d.name;
}

// Waits until a pass that began after this call has presented all visible windows; false means the
// time ran out. With no display running there is nothing to wait for. On the display thread it
// would hold up the very pass it waits for.
bool DisplaySync(int timeoutMs) {
    Display& d = D();
    std::unique_lock<std::mutex> lock(d.mu);
    if (!d.running) return true;
    const uint64_t ticket = ++d.syncWanted;
    d.backend->Wake();
    return d.cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                         [&] { return !d.running || d.syncDone >= ticket; });
}

// Gives 0 while no display runs and for a window that has not been shown yet.
uintptr_t DisplayNativeHandle(HWND top) {
    Display& d = D();
    std::lock_guard<std::mutex> lock(d.mu);
    auto it = d.native.find(top);
    return d.running && it != d.native.end() ? it->second : 0;
}

std::u16string DisplayCompositionText(int* cursor) {
    Display& d = D();
    std::lock_guard<std::mutex> lock(d.mu);
    if (cursor) *cursor = d.compositionCursor;
    return d.composition;
}

void DisplayComposition(const std::u16string& text, int cursor) {
    Display& d = D();
    {
        std::lock_guard<std::mutex> lock(d.mu);
        d.composing = !text.empty();
        d.composition = text;
        d.compositionCursor = cursor;
    }
    // Called after mu is released, so the input method may ask for DisplayCompositionText without
    // blocking on itself.
    ime::FromDisplay(text, cursor);
}

WCHAR DisplayKeyChar(UINT vk) {
    return wm::CharOfKey(vk);
}

void display::EndNativeComposition() {
    Display& d = D();
    {
        std::lock_guard<std::mutex> lock(d.mu);
        d.composing = false;
        d.composition.clear();
        d.compositionCursor = 0;
    }
    // The stored text is cleared at once, while the backend hears of the end on the display
    // thread's next pass.
    d.Record([](Pending& p) { p.imeEnd = true; });
}

// Only the last rectangle before a pass reaches the backend.
void display::NativeCompositionRect(HWND top, const RECT& area) {
    D().Record([&](Pending& p) {
        p.imeRectSet = true;
        p.imeTop = top;
        p.imeRect = area;
    });
}

} // namespace xeport
