// The display: which backend runs, and the display thread that keeps a backend in
// step with the window layer (windows placed, drawing presented, cursor,
// clipboard text, composition text).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include <xeport/clipboard.h>
#include <xeport/debug.h>
#include <xeport/display.h>
#include <xeport/globalmem.h>

#include "../gdi/gdi.h"
#include "../user/state.h"
#include "display_internal.h"

namespace xeport {

DisplayBackend::~DisplayBackend() = default;

namespace display {

// The SDL backend (sdl.cpp).
DisplayBackend* MakeSdlBackend();

namespace {

struct Placed {
    RECT screen{};
    bool visible = false;
    bool fresh = true; // presented in full at the next pass
};

struct Display {
    std::mutex mu;
    std::condition_variable cv;
    bool attempted = false;
    bool running = false;
    std::string name = "headless";
    std::unique_ptr<DisplayBackend> backend;
    std::thread thread;
    std::atomic<bool> stop{false};
    uint64_t syncWanted = 0;
    uint64_t syncDone = 0;
    // Display thread only.
    std::map<HWND, Placed> placed;
    std::map<HWND, uintptr_t> native; // under mu
    UINT cursor = (UINT)-1;
    DWORD clipSeq = 0;
    std::u16string clipExported;
    // Composition text, under mu.
    std::u16string composition;
    int compositionCursor = 0;
    bool composing = false;
};

Display& D() {
    static Display* d = new Display;
    return *d;
}

void SyncWindows(Display& d) {
    struct Top {
        HWND h;
        RECT r;
        bool visible;
    };
    std::vector<Top> tops;
    {
        ui::Lock lock(ui::S().mu);
        for (ui::Window* w : ui::S().desktop->children)
            if (w->queue)
                tops.push_back(Top{w->handle, w->rect,
                                   ui::VisibleChain(w) && !(w->style & WS_MINIMIZE) &&
                                       w->rect.right > w->rect.left && w->rect.bottom > w->rect.top});
    }
    std::map<HWND, bool> alive;
    for (const Top& t : tops) {
        alive[t.h] = true;
        auto it = d.placed.find(t.h);
        if (it == d.placed.end()) {
            if (!t.visible) continue;
            d.backend->Place(t.h, t.r, true);
            d.placed[t.h] = Placed{t.r, true, true};
            const uintptr_t id = d.backend->NativeHandle(t.h);
            std::lock_guard<std::mutex> lock(d.mu);
            d.native[t.h] = id;
            continue;
        }
        Placed& p = it->second;
        const bool moved = p.screen.left != t.r.left || p.screen.top != t.r.top ||
                           p.screen.right != t.r.right || p.screen.bottom != t.r.bottom;
        if (moved || p.visible != t.visible) {
            const bool resized = p.screen.right - p.screen.left != t.r.right - t.r.left ||
                                 p.screen.bottom - p.screen.top != t.r.bottom - t.r.top;
            d.backend->Place(t.h, t.r, t.visible);
            if (resized || (t.visible && !p.visible)) p.fresh = true;
            p.screen = t.r;
            p.visible = t.visible;
        }
    }
    for (auto it = d.placed.begin(); it != d.placed.end();) {
        if (!alive.count(it->first)) {
            d.backend->Remove(it->first);
            {
                std::lock_guard<std::mutex> lock(d.mu);
                d.native.erase(it->first);
            }
            it = d.placed.erase(it);
        } else {
            ++it;
        }
    }
}

void PresentDamage(Display& d) {
    struct Frame {
        HWND top;
        RECT area;
        std::vector<uint32_t> px;
    };
    std::vector<Frame> frames;
    {
        gdi::Guard g(gdi::Mutex());
        for (const std::shared_ptr<gdi::Surface>& s : gdi::AllSurfaces()) {
            auto it = d.placed.find(s->top);
            if (it == d.placed.end() || !it->second.visible) continue;
            RECT a = s->damage;
            if (it->second.fresh) a = RECT{0, 0, s->width, s->height};
            it->second.fresh = false;
            s->damage = RECT{0, 0, 0, 0};
            if (a.right <= a.left || a.bottom <= a.top) continue;
            Frame f{s->top, a, {}};
            const int w = a.right - a.left;
            f.px.resize((size_t)w * (size_t)(a.bottom - a.top));
            for (int y = a.top; y < a.bottom; ++y)
                std::memcpy(&f.px[(size_t)(y - a.top) * (size_t)w],
                            &s->storage[(size_t)y * (size_t)s->width + (size_t)a.left], (size_t)w * 4);
            frames.push_back(std::move(f));
        }
    }
    for (const Frame& f : frames) d.backend->Present(f.top, f.area, f.px.data(), f.area.right - f.area.left);
}

void SyncCursor(Display& d) {
    HCURSOR c;
    int shown;
    {
        ui::Lock lock(ui::S().mu);
        c = ui::S().cursor;
        shown = ui::S().cursorShow;
    }
    const UINT id = shown < 0 ? 0 : CursorResourceId(c) ? CursorResourceId(c) : 32512;
    if (id != d.cursor) {
        d.backend->ShowCursorShape(id);
        d.cursor = id;
    }
}

bool IsGdiFormat(UINT f) {
    return f == CF_BITMAP || f == CF_PALETTE || f == CF_ENHMETAFILE || f == CF_METAFILEPICT ||
           f == CF_DSPTEXT || (f >= CF_GDIOBJFIRST && f <= CF_GDIOBJLAST);
}

// The layer's clipboard text (set, not deferred), read without opening it.
bool LayerClipboardText(std::u16string* out, DWORD* seq) {
    ui::Lock lock(ui::S().mu);
    ui::Clipboard& c = ui::S().clipboard;
    *seq = c.sequence;
    for (const ui::ClipEntry& e : c.entries) {
        if (e.format != CF_UNICODETEXT || !e.data || e.synthesized) continue;
        const SIZE_T size = GlobalSize(e.data);
        const auto* p = (const WCHAR*)GlobalLock(e.data);
        if (!p) return false;
        size_t n = 0;
        while (n < size / sizeof(WCHAR) && p[n]) ++n;
        out->assign(p, n);
        GlobalUnlock(e.data);
        return true;
    }
    return false;
}

// Text from the system's clipboard becomes the layer's, as when another program
// empties the clipboard and sets text: the old owner is told (by a posted
// WM_DESTROYCLIPBOARD, since the display never waits for a window's thread).
bool ImportText(const std::u16string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
    if (!block) return false;
    auto* p = (WCHAR*)GlobalLock(block);
    std::memcpy(p, text.data(), text.size() * sizeof(WCHAR));
    p[text.size()] = 0;
    GlobalUnlock(block);
    HWND oldOwner = nullptr;
    std::vector<ui::ClipEntry> old;
    {
        ui::Lock lock(ui::S().mu);
        ui::Clipboard& c = ui::S().clipboard;
        if (c.open) {
            lock.unlock();
            GlobalFree(block);
            return false; // someone is using it: try again later
        }
        oldOwner = ui::Win(c.owner) ? c.owner : nullptr;
        old.swap(c.entries);
        c.entries.push_back(ui::ClipEntry{CF_UNICODETEXT, block, false});
        c.owner = nullptr;
        ++c.sequence;
    }
    for (const ui::ClipEntry& e : old)
        if (e.data && !IsGdiFormat(e.format)) GlobalFree(e.data);
    if (oldOwner) PostMessageW(oldOwner, WM_DESTROYCLIPBOARD, 0, 0);
    return true;
}

void SyncClipboard(Display& d) {
    std::u16string text;
    DWORD seq = 0;
    const bool has = LayerClipboardText(&text, &seq);
    if (seq != d.clipSeq) {
        d.clipSeq = seq;
        if (has && text != d.clipExported) {
            d.backend->ExportClipboardText(text);
            d.clipExported = text;
        }
    }
    std::u16string incoming;
    if (d.backend->ImportClipboardText(&incoming) && incoming != d.clipExported) {
        if (ImportText(incoming)) {
            d.clipExported = incoming;
            LayerClipboardText(&text, &d.clipSeq);
        }
    }
}

void Loop(Display& d, std::promise<bool>* opened) {
    const bool ok = d.backend->Open();
    opened->set_value(ok);
    if (!ok) return;
    while (!d.stop.load()) {
        uint64_t want;
        {
            std::lock_guard<std::mutex> lock(d.mu);
            want = d.syncWanted;
        }
        SyncWindows(d);
        PresentDamage(d);
        SyncCursor(d);
        SyncClipboard(d);
        {
            std::lock_guard<std::mutex> lock(d.mu);
            if (want > d.syncDone) d.syncDone = want;
        }
        d.cv.notify_all();
        bool pending;
        {
            std::lock_guard<std::mutex> lock(d.mu);
            pending = d.syncWanted > d.syncDone;
        }
        if (!pending) d.backend->Pump(16);
    }
    for (auto& [h, p] : d.placed) d.backend->Remove(h);
    d.placed.clear();
    {
        std::lock_guard<std::mutex> lock(d.mu);
        d.native.clear();
    }
    d.backend->Close();
}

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
    ~StopAtExit() { DisplayStop(); }
} g_stopAtExit;

} // namespace

void NoteWindowDc() {
    Display& d = D();
    {
        std::lock_guard<std::mutex> lock(d.mu);
        if (d.attempted) return;
    }
    DisplayStart();
}

void NoteDamage() {
    Display& d = D();
    std::lock_guard<std::mutex> lock(d.mu);
    if (d.running) d.backend->Wake();
}

} // namespace display

using namespace display;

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
    if (!StartBackend(d, MakeSdlBackend())) {
        OutputDebugStringW(u"The SDL display could not start; running headless\n");
        d.name = "headless";
        return false;
    }
    return true;
}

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
    d.running = false;
    d.stop = true;
    d.backend->Wake();
    std::thread t = std::move(d.thread);
    lock.unlock();
    if (t.joinable()) t.join();
    lock.lock();
    d.backend.reset();
    d.name = "headless";
    d.cv.notify_all();
}

std::string DisplayBackendName() {
    DisplayStart();
    Display& d = D();
    std::lock_guard<std::mutex> lock(d.mu);
    return d.name;
}

bool DisplaySync(int timeoutMs) {
    Display& d = D();
    std::unique_lock<std::mutex> lock(d.mu);
    if (!d.running) return true;
    const uint64_t ticket = ++d.syncWanted;
    d.backend->Wake();
    return d.cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                         [&] { return !d.running || d.syncDone >= ticket; });
}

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
    bool started, ended;
    {
        std::lock_guard<std::mutex> lock(d.mu);
        started = !d.composing && !text.empty();
        ended = d.composing && text.empty();
        d.composing = !text.empty();
        d.composition = text;
        d.compositionCursor = cursor;
    }
    // The focus window of the thread that has the keyboard.
    HWND focus = nullptr;
    {
        ui::Lock lock(ui::S().mu);
        ui::State& s = ui::S();
        ui::Window* fg = ui::Win(s.foreground);
        if (fg && fg->queue) focus = fg->queue->focus;
        if (!focus)
            for (auto& [tid, q] : s.queues)
                if (ui::Win(q->focus)) {
                    focus = q->focus;
                    break;
                }
    }
    if (!focus) return;
    if (started) PostMessageW(focus, WM_IME_STARTCOMPOSITION, 0, 0);
    if (!text.empty())
        PostMessageW(focus, WM_IME_COMPOSITION, text.back(), GCS_COMPSTR | GCS_CURSORPOS);
    if (ended) PostMessageW(focus, WM_IME_ENDCOMPOSITION, 0, 0);
}

} // namespace xeport
