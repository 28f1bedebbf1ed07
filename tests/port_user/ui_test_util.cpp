/*
 * Messages to windows of the recording class go through one window procedure, which logs each of
 * them and then lets a per-window handler answer before the default procedure does. The log and
 * the handler map are shared by all threads behind one mutex, but Log() itself hands out the
 * vector without locking. A test creates windows, pumps the queue and reads the log through the
 * filters; ResetUi then clears input state, windows, timers and handlers for the next test.
 */
#include "ui_test_util.h"

#include <xeport/gditools.h>

#include <algorithm>
#include <mutex>

#include <xeport/threadid.h>

namespace uitest {

namespace {

std::mutex g_mutex;
std::map<HWND, Handler>& Handlers() {
    static std::map<HWND, Handler> h;
    return h;
}

LRESULT CALLBACK RecordProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    Handler handler;
    {
        // The handler is copied out under the lock and called after its release: it may send
        // messages that re-enter this procedure, and one thread cannot lock a std::mutex twice.
        std::lock_guard<std::mutex> lock(g_mutex);
        Log().push_back(Logged{h, msg, w, l});
        auto it = Handlers().find(h);
        if (it != Handlers().end()) handler = it->second;
    }
    LRESULT r = 0;
    if (handler && handler(h, msg, w, l, &r)) return r;
    return DefWindowProcW(h, msg, w, l);
}

} // namespace

std::vector<Logged>& Log() {
    static std::vector<Logged> log;
    return log;
}

void ClearLog() {
    std::lock_guard<std::mutex> lock(g_mutex);
    Log().clear();
}

std::vector<UINT> MessagesOf(HWND hwnd, const std::vector<UINT>& skip) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<UINT> out;
    for (const Logged& l : Log())
        if (l.hwnd == hwnd && std::find(skip.begin(), skip.end(), l.msg) == skip.end())
            out.push_back(l.msg);
    return out;
}

std::vector<std::pair<HWND, UINT>> Only(const std::vector<UINT>& msgs) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<std::pair<HWND, UINT>> out;
    for (const Logged& l : Log())
        if (std::find(msgs.begin(), msgs.end(), l.msg) != msgs.end())
            out.emplace_back(l.hwnd, l.msg);
    return out;
}

void SetHandler(HWND hwnd, Handler h) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Handlers()[hwnd] = std::move(h);
}

LPCWSTR RecordClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = RecordProc;
        wc.cbWndExtra = 16;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = u"XeRecord";
        return RegisterClassExW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    return u"XeRecord";
}

HWND MakeTop(DWORD style, int x, int y, int w, int h, DWORD exStyle) {
    return CreateWindowExW(exStyle, RecordClass(), u"top", style, x, y, w, h, nullptr, nullptr,
                           nullptr, nullptr);
}

HWND MakeChild(HWND parent, int id, int x, int y, int w, int h, DWORD style, DWORD exStyle) {
    return CreateWindowExW(exStyle, RecordClass(), u"child", style, x, y, w, h, parent,
                           (HMENU)(intptr_t)id, nullptr, nullptr);
}

void ResetUi() {
    for (int vk = 1; vk < 256; ++vk)
        if (GetAsyncKeyState(vk) < 0) {
            if (vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON)
                xeport::InputMouseButton(vk, true);
            else
                xeport::InputKey((WORD)vk, true);
        }
    ReleaseCapture();
    // Handles are gathered first and destroyed afterwards, so the set of windows does not change
    // during the enumeration.
    std::vector<HWND> tops;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM p) {
            ((std::vector<HWND>*)p)->push_back(h);
            return TRUE;
        },
        (LPARAM)&tops);
    for (HWND h : tops) DestroyWindow(h);
    for (UINT_PTR id = 1; id < 64; ++id) KillTimer(nullptr, id);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    const BYTE none[256] = {};
    SetKeyboardState(none);
    xeport::InputMouseMove(0, 0);
    xeport::SetDisplayMonitors(nullptr, 0);
    {
        // Handlers go only after the windows, so they still see the messages of destruction. The
        // lock ends before ClearLog, which takes the same mutex.
        std::lock_guard<std::mutex> lock(g_mutex);
        Handlers().clear();
    }
    ClearLog();
}

int Pump() {
    MSG m;
    int n = 0;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            // Posts the quit again so that an outer loop sees it too; it is not counted in the
            // result.
            PostQuitMessage((int)m.wParam);
            break;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
        ++n;
    }
    return n;
}

} // namespace uitest

void uitest::FixedFontUiTest::SetUp() {
    UiTest::SetUp();
    xeport::SetFixedTestFont(true);
}

void uitest::FixedFontUiTest::TearDown() {
    xeport::SetFixedTestFont(false);
    UiTest::TearDown();
}
