// The recording DC, window pictures, window DCs and their clipping, default
// painting, and the display thread with a backend of the test's own.
#include <png.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include <xeport/clipboard.h>
#include <xeport/clock.h>
#include <xeport/display.h>
#include <xeport/threadid.h>
#include <xeport/userinput.h>

#include "gdi_test_util.h"

using namespace gditest;

namespace {

// A fixture for tests that create windows: it leaves the thread without top-level windows or
// queued messages, so one test's leftovers cannot reach the next. Tests may therefore return early
// or skip DestroyWindow. The painter and the clipboard are not reset here; tests that set them put
// them back themselves.
struct Tools : GdiTest {
    void TearDown() override {
        // Handles are gathered first and destroyed afterwards, because destroying a window inside
        // the callback would change the list being enumerated. Children go with their parents.
        std::vector<HWND> tops;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND h, LPARAM p) {
                ((std::vector<HWND>*)p)->push_back(h);
                return TRUE;
            },
            (LPARAM)&tops);
        for (HWND h : tops) DestroyWindow(h);
        MSG m;
        // Messages are removed without being dispatched: their windows are gone, and what matters
        // is an empty queue.
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        GdiTest::TearDown();
    }
};

// The drawing step that PaintProc runs, shared by all windows of the class, parents and children
// alike. It is returned by reference so a test can assign to it; an empty function means the
// window shows just its erased background.
std::function<void(HDC)>& Painter() {
    static std::function<void(HDC)> p;
    return p;
}

// BeginPaint and EndPaint run even when there is no painter: BeginPaint validates the update
// region, and without that WM_PAINT would be produced again and again and Pump would not return.
LRESULT CALLBACK PaintProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        if (Painter()) Painter()(dc);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcW(h, msg, w, l);
}

// Registers the class on the first call and returns its name on every call. The static keeps a
// second registration, which would fail because the name exists, from being tried, and its stored
// result makes each later call report a failed registration too.
LPCWSTR PaintClass() {
    static bool done = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = PaintProc;
        // A system colour index plus one is the Win32 way to name a colour as a class brush, so
        // erasing gives COLOR_WINDOW. The tests below rely on that being white.
        wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
        wc.lpszClassName = u"XeGdiPaint";
        return RegisterClassExW(&wc) != 0;
    }();
    EXPECT_TRUE(done);
    return u"XeGdiPaint";
}

// Dispatches until the queue is empty. WM_PAINT is handed out after the other messages have been
// taken, so when this returns the pending erasing and painting are done as well.
void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

} // namespace

TEST_F(Tools, RecordingDcLogsItsCallsAndDraws) {
    HDC dc = xeport::CreateRecordingDC(20, 10);
    ASSERT_TRUE(dc);
    // The pen stays selected while the calls are logged, and has to be deselected before
    // DeleteObject further down.
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(dc, red);
    MoveToEx(dc, 1, 2, nullptr);
    LineTo(dc, 5, 2);
    SetTextColor(dc, RGB(0, 0, 255));
    RECT r{0, 0, 3, 3};
    FillRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
    // The quote inside the text checks the escaping: the log puts the text in quotes and writes
    // the inner one with a backslash.
    TextOutW(dc, 3, 4, u"h\"i", 3);
    BitBlt(dc, 0, 0, 2, 2, dc, 5, 5, SRCCOPY);
    // Putting the old pen back is a logged call too. The last entry expected below is therefore
    // the DC's default pen, solid, 1 wide and black.
    SelectObject(dc, old);
    EXPECT_EQ(xeport::TakeRecordedCalls(dc),
              (std::vector<std::string>{"SelectObject pen solid 1 #ff0000", "MoveToEx 1 2", "LineTo 5 2",
                                        "SetTextColor #0000ff", "FillRect 0 0 3 3 #000000",
                                        "TextOutW 3 4 \"h\\\"i\"", "BitBlt 0 0 2 2 5 5 2 2 SRCCOPY",
                                        "SelectObject pen solid 1 #000000"}));
    // Taking the calls also empties the log, so a second take with no drawing in between returns
    // nothing.
    EXPECT_TRUE(xeport::TakeRecordedCalls(dc).empty());
    // The line covers x 1 to 4 at y 2, since LineTo leaves out its end point. FillRect then
    // blackens x 0 to 2 and the BitBlt touches x 0 and 1, so x 3 is the first pixel that still
    // shows the red pen.
    EXPECT_EQ(GetPixel(dc, 3, 2), RGB(255, 0, 0));
    DeleteObject(red);
    DeleteDC(dc);
}

TEST_F(Tools, RectanglesReachingTheEndOfTheCoordinatesFillWhatShows) {
    HWND w = CreateWindowExW(0, PaintClass(), u"", WS_POPUP | WS_VISIBLE, 10, 10, 30, 20, nullptr,
                             nullptr, nullptr, nullptr);
    HWND child = CreateWindowExW(0, PaintClass(), u"", WS_CHILD | WS_VISIBLE, 10, 5, 10, 10, w,
                                 nullptr, nullptr, nullptr);
    ASSERT_TRUE(w && child);
    Pump();
    // The child's DC lies 10 and 5 pixels into the surface: its far edges must not
    // wrap around when moved there.
    HDC dc = GetDC(child);
    // The far edges lie 15 below the largest LONG. Adding 16 or more, such as the child's screen x
    // of 20, would wrap to a negative edge and leave an empty rectangle. The near edges of -10
    // start outside the window on the other side, so clipping is needed at both ends.
    const RECT all{-10, -10, 0x7FFFFFF0, 0x7FFFFFF0};
    FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    ReleaseDC(child, dc);
    std::vector<uint32_t> px;
    int pw = 0, ph = 0;
    ASSERT_TRUE(xeport::ReadWindowPixels(child, &px, &pw, &ph));
    // The child was erased to white by Pump, so black in all of its pixels has to come from the
    // FillRect above.
    EXPECT_EQ(std::vector<uint32_t>(px.size(), 0u), px);
    DestroyWindow(w);
}

TEST_F(Tools, WindowsErasePaintAndAreRecorded) {
    // Created hidden so that recording and the painter are in place before the first erase and
    // paint. With WS_VISIBLE the setup would have to race the first WM_PAINT.
    HWND w = CreateWindowExW(0, PaintClass(), u"", WS_POPUP, 10, 10, 30, 20, nullptr, nullptr,
                             nullptr, nullptr);
    HWND child = CreateWindowExW(0, PaintClass(), u"", WS_CHILD | WS_VISIBLE, 10, 5, 10, 10, w,
                                 nullptr, nullptr, nullptr);
    ASSERT_TRUE(w && child);
    // With this style the parent's DC leaves out the area of its children, so its 100 x 100 PatBlt
    // cannot cover the child.
    SetWindowLongW(w, GWL_STYLE, GetWindowLongW(w, GWL_STYLE) | WS_CLIPCHILDREN);
    xeport::RecordWindowDrawing(w, true);
    Painter() = [](HDC dc) {
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        PatBlt(dc, 0, 0, 100, 100, PATCOPY);
    };
    ShowWindow(w, SW_SHOW);
    Pump();
    std::vector<uint32_t> px;
    int pw = 0, ph = 0;
    ASSERT_TRUE(xeport::ReadWindowPixels(w, &px, &pw, &ph));
    EXPECT_EQ(pw, 30);
    EXPECT_EQ(ph, 20);
    // The parent's black stays off its child, which paints black itself: all black.
    EXPECT_EQ(px[0], 0u);
    // Pixel (15, 7) of the parent lies inside the child, which covers x 10 to 19 and y 5 to 14.
    // Reading a parent's pixels includes what its children show.
    EXPECT_EQ(px[(size_t)(7 * 30 + 15)], 0u);
    const std::vector<std::string> calls = xeport::TakeRecordedCalls(w);
    ASSERT_FALSE(calls.empty());
    // The two calls are searched for, not compared as a whole list, because the painter's
    // SelectObject and other calls may be logged around them. The FillRect is the erase with the
    // class brush over the full 30 x 20 client area.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "PatBlt 0 0 100 100 PATCOPY"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "FillRect 0 0 30 20 #ffffff"), calls.end());
    // Only the child repaints: the parent's pixels under it do not change.
    Painter() = [](HDC dc) {
        SelectObject(dc, GetStockObject(GRAY_BRUSH));
        PatBlt(dc, 0, 0, 100, 100, PATCOPY);
    };
    // The update region covers just the child, so the gray painter runs for it and not for the
    // parent, although both share the same painter.
    InvalidateRect(child, nullptr, FALSE);
    UpdateWindow(child);
    ASSERT_TRUE(xeport::ReadWindowPixels(child, &px, &pw, &ph));
    EXPECT_EQ(px[0], 0x808080u);
    ASSERT_TRUE(xeport::ReadWindowPixels(w, &px, &pw, &ph));
    EXPECT_EQ(px[(size_t)(7 * 30 + 15)], 0x808080u);
    // Pixel (25, 7) is to the right of the child's last column, 19, and so still has the black of
    // the first round.
    EXPECT_EQ(px[(size_t)(7 * 30 + 25)], 0u);
    // A window DC clips to the window's area (and to the paint rectangle in WM_PAINT).
    HDC dc = GetDC(child);
    RECT box;
    GetClipBox(dc, &box);
    EXPECT_TRUE(Same(box, RECT{0, 0, 10, 10}));
    // Column 12 is past the child's width of 10. GetPixel reports a point outside the clip region
    // as CLR_INVALID, even though the parent has a pixel there.
    EXPECT_EQ(GetPixel(dc, 12, 0), CLR_INVALID);
    POINT org;
    GetDCOrgEx(dc, &org);
    // The DC origin is in screen coordinates: the parent's x of 10 plus the child's 10.
    EXPECT_EQ(org.x, 20);
    ReleaseDC(child, dc);
    xeport::RecordWindowDrawing(w, false);
    Painter() = nullptr;
}

TEST_F(Tools, FramesOfWindowsArePaintedInTheClassicLook) {
    HWND w = CreateWindowExW(WS_EX_CLIENTEDGE, PaintClass(), u"Title", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    Pump();
    std::vector<uint32_t> px;
    int pw = 0, ph = 0;
    ASSERT_TRUE(xeport::ReadWindowPixels(w, &px, &pw, &ph));
    // Looks up a pixel in window coordinates, with the frame included. It captures px and pw by
    // reference, so it reads whatever the last ReadWindowPixels stored.
    auto at = [&](int x, int y) { return px[(size_t)(y * pw + x)]; };
    const uint32_t caption = Px(GetSysColor(COLOR_ACTIVECAPTION));
    const uint32_t inactive = Px(GetSysColor(COLOR_INACTIVECAPTION));
    // Whether the window is active depends on the focus state at this moment, so either caption
    // colour is accepted.
    EXPECT_TRUE(at(60, 10) == caption || at(60, 10) == inactive);
    EXPECT_EQ(at(0, 50), Px(GetSysColor(COLOR_3DLIGHT)));     // the raised outer edge
    EXPECT_EQ(at(199, 50), Px(GetSysColor(COLOR_3DDKSHADOW)));
    RECT c;
    GetClientRect(w, &c);
    POINT o{0, 0};
    // The window sits at (0, 0) on the screen, so the client origin in screen coordinates is also
    // its position in the window's pixels, and o can be used with at() directly.
    ClientToScreen(w, &o);
    EXPECT_EQ(at(o.x - 1, o.y + 10), Px(GetSysColor(COLOR_3DDKSHADOW))); // the sunken client edge
    EXPECT_EQ(at(o.x + 5, o.y + 5), Px(GetSysColor(COLOR_WINDOW)));       // erased by the class brush
    // The caption's text is drawn in the caption colour's text colour.
    int text = 0;
    // Counts pixels of exactly the text colour in the left half of the caption, rows 5 to 19. More
    // than 10 is enough to show that letters were drawn without tying the test to a font's shapes.
    for (int x = 0; x < 100; ++x)
        for (int y = 5; y < 20; ++y) text += at(x, y) == Px(GetSysColor(COLOR_CAPTIONTEXT));
    EXPECT_GT(text, 10);
}

TEST_F(Tools, SaveWindowPngWritesTheWindowsPixels) {
    HWND w = CreateWindowExW(0, PaintClass(), u"", WS_POPUP | WS_VISIBLE, 0, 0, 6, 4, nullptr,
                             nullptr, nullptr, nullptr);
    Painter() = [](HDC dc) { SetPixel(dc, 1, 2, RGB(10, 20, 30)); };
    Pump();
    const char* dir = std::getenv("XDG_CACHE_HOME");
    // The file goes to the cache folder named by the environment, so the variable has to be set
    // before the test runs.
    ASSERT_TRUE(dir);
    const std::string path = std::string(dir) + "/window.png";
    ASSERT_TRUE(xeport::SaveWindowPng(w, path.c_str()));
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str()));
    // The format has to be chosen before PNG_IMAGE_SIZE is used, as the size depends on it: 6 x 4
    // pixels at 3 bytes each give 72 bytes.
    img.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr));
    EXPECT_EQ(img.width, 6u);
    EXPECT_EQ(img.height, 4u);
    // The rows are tightly packed, because png_image_finish_read was given a stride of 0. Pixel
    // (1, 2) is number 2 * 6 + 1 = 13, so its red byte is at 39 and its blue at 41.
    const size_t at = (2 * 6 + 1) * 3;
    EXPECT_EQ(rgb[at], 10);
    EXPECT_EQ(rgb[at + 2], 30);
    EXPECT_EQ(rgb[0], 255); // erased to COLOR_WINDOW
    // A folder that does not exist: nothing is written, not even half.
    const std::string bad = std::string(dir) + "/missing/window.png";
    EXPECT_FALSE(xeport::SaveWindowPng(w, bad.c_str()));
    // The folder itself is checked, so the failed save must not have created it either.
    EXPECT_FALSE(std::filesystem::exists(std::string(dir) + "/missing"));
    Painter() = nullptr;
}

TEST_F(Tools, ScreenDcShowsTheWindowsOverTheDesktop) {
    ASSERT_TRUE(CreateWindowExW(0, PaintClass(), u"", WS_POPUP | WS_VISIBLE, 100, 50, 20, 10,
                                nullptr, nullptr, nullptr, nullptr));
    Painter() = [](HDC dc) {
        RECT r{0, 0, 20, 10};
        FillRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
    };
    Pump();
    HDC screen = GetDC(nullptr);
    // The window covers x 100 to 119 and y 50 to 59, so (105, 55) is inside it, while (5, 5) is
    // bare desktop.
    EXPECT_EQ(GetPixel(screen, 105, 55), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(screen, 5, 5), GetSysColor(COLOR_DESKTOP));
    Canvas c(30, 20);
    // The copy starts 5 pixels left of and above the window: canvas (10, 10) is screen (105, 55)
    // in the window, and canvas (2, 2) is screen (97, 47) on the desktop.
    BitBlt(c.dc, 0, 0, 30, 20, screen, 95, 45, SRCCOPY);
    EXPECT_EQ(c.At(10, 10), kBlack);
    EXPECT_EQ(c.At(2, 2), Px(GetSysColor(COLOR_DESKTOP)));
    ReleaseDC(nullptr, screen);
    Painter() = nullptr;
}

namespace {

// A backend that keeps what the display thread tells it.
struct Fake : xeport::DisplayBackend {
    // Belongs to the test, not to the backend, so it can still be read after the display has
    // stopped. The display thread writes it while the test reads it, so each access between start
    // and stop holds mu. It must outlive the backend, which keeps a plain pointer to it.
    struct Log {
        std::mutex mu;
        std::vector<std::string> events;
        std::u16string exported;
        std::u16string incoming;
        // True while incoming has not been fetched yet; ImportClipboardText clears it, so one text
        // is delivered once.
        bool incomingSet = false;
        int presented = 0;
        RECT last{};
    };
    explicit Fake(Log* l) : log(l) {}
    const char* Name() const override { return "fake"; }
    bool Open() override { return true; }
    void Close() override {}
    // An event holds the left, top and width plus the visibility, but not the height: a window at
    // (7, 8) of 40 x 30 gives "place 7 8 40 shown".
    void Place(HWND, const RECT& r, bool visible) override {
        std::lock_guard<std::mutex> g(log->mu);
        log->events.push_back("place " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                              std::to_string(r.right - r.left) + " " + (visible ? "shown" : "hidden"));
    }
    void Remove(HWND) override {
        std::lock_guard<std::mutex> g(log->mu);
        log->events.push_back("remove");
    }
    void Present(HWND, const RECT& area, const uint32_t*, int) override {
        std::lock_guard<std::mutex> g(log->mu);
        ++log->presented;
        log->last = area;
    }
    void ShowCursorShape(UINT) override {}
    void ExportClipboardText(const std::u16string& t) override {
        std::lock_guard<std::mutex> g(log->mu);
        log->exported = t;
    }
    bool ImportClipboardText(std::u16string* t) override {
        std::lock_guard<std::mutex> g(log->mu);
        if (!log->incomingSet) return false;
        log->incomingSet = false;
        *t = log->incoming;
        return true;
    }
    // A wait longer than 5 ms is cut to 5, so the thread comes round again on its own. That is why
    // Wake can be empty here.
    void Pump(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms > 5 ? 5 : ms)); }
    void Wake() override {}
    uintptr_t NativeHandle(HWND) override { return 42; }
    Log* log;
};

} // namespace

TEST_F(Tools, TheDisplayThreadFollowsWindowsAndTheClipboard) {
    // Before a backend is started the display reports itself as headless, and syncing still
    // succeeds.
    EXPECT_EQ(xeport::DisplayBackendName(), "headless");
    EXPECT_TRUE(xeport::DisplaySync());
    Fake::Log log;
    ASSERT_TRUE(xeport::DisplayStartWith(new Fake(&log)));
    EXPECT_EQ(xeport::DisplayBackendName(), "fake");
    HWND w = CreateWindowExW(0, PaintClass(), u"", WS_POPUP | WS_VISIBLE, 7, 8, 40, 30, nullptr,
                             nullptr, nullptr, nullptr);
    // The window is visible already, but its WM_PAINT waits in the queue until Pump, so the
    // painter set here is used for the first paint.
    Painter() = [](HDC dc) { SetPixel(dc, 30, 20, 0); };
    Pump();
    ASSERT_TRUE(xeport::DisplaySync());
    EXPECT_EQ(xeport::DisplayNativeHandle(w), 42u);
    {
        std::lock_guard<std::mutex> g(log.mu);
        ASSERT_FALSE(log.events.empty());
        EXPECT_EQ(log.events[0], "place 7 8 40 shown");
        EXPECT_GE(log.presented, 1);
    }
    // Drawing is presented where it happened.
    HDC dc = GetDC(w);
    // One pixel at (3, 4) gives the area {3, 4, 4, 5}, as right and bottom are exclusive.
    SetPixel(dc, 3, 4, RGB(1, 1, 1));
    ReleaseDC(w, dc);
    ASSERT_TRUE(xeport::DisplaySync());
    {
        std::lock_guard<std::mutex> g(log.mu);
        EXPECT_TRUE(Same(log.last, RECT{3, 4, 4, 5})) << log.last;
    }
    MoveWindow(w, 50, 60, 40, 30, TRUE);
    // Syncing after the move and again after hiding keeps the two changes apart. Taken in one pass
    // they could become a single event, and the last three events checked at the end would differ.
    ASSERT_TRUE(xeport::DisplaySync());
    ShowWindow(w, SW_HIDE);
    ASSERT_TRUE(xeport::DisplaySync());
    // Clipboard text goes out, and comes in from the system.
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 6);
    // Six bytes are two UTF-16 units and the terminating zero.
    std::memcpy(GlobalLock(text), u"hi", 6);
    GlobalUnlock(text);
    // Opening the clipboard with w and then emptying it makes w the owner, which is why the
    // WM_DESTROYCLIPBOARD checked later is sent to w.
    OpenClipboard(w);
    EmptyClipboard();
    // Once this succeeds the clipboard owns the memory, so the test does not free it.
    SetClipboardData(CF_UNICODETEXT, text);
    CloseClipboard();
    ASSERT_TRUE(xeport::DisplaySync());
    {
        std::lock_guard<std::mutex> g(log.mu);
        EXPECT_EQ(log.exported, u"hi");
        log.incoming = u"from outside";
        log.incomingSet = true;
    }
    ASSERT_TRUE(xeport::DisplaySync());
    ASSERT_TRUE(xeport::DisplaySync());
    OpenClipboard(nullptr);
    HANDLE got = GetClipboardData(CF_UNICODETEXT);
    ASSERT_TRUE(got);
    EXPECT_EQ(std::u16string((const char16_t*)GlobalLock(got)), u"from outside");
    GlobalUnlock(got);
    CloseClipboard();
    // The owner hears that the clipboard went elsewhere.
    bool destroyed = false;
    MSG m;
    while (PeekMessageW(&m, w, 0, 0, PM_REMOVE)) destroyed = destroyed || m.message == WM_DESTROYCLIPBOARD;
    EXPECT_TRUE(destroyed);
    DestroyWindow(w);
    ASSERT_TRUE(xeport::DisplaySync());
    xeport::DisplayStop();
    {
        std::lock_guard<std::mutex> g(log.mu);
        // The earlier events are left out because the first paint and show may report more than
        // one placement. The last three have to be the move, the hiding and the destruction, in
        // that order.
        const std::vector<std::string> tail(log.events.end() - 3, log.events.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"place 50 60 40 shown", "place 50 60 40 hidden", "remove"}));
    }
    // Empties the clipboard so that the imported text does not carry over into other tests.
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
    Painter() = nullptr;
}

namespace {

// A backend that sleeps in Pump for as long as it is allowed (without a limit for
// kDisplayWaitForever) unless woken: the display thread sees only the changes the
// window and drawing layers report, never one it would find by looking again.
struct Sleeper : xeport::DisplayBackend {
    // Shared by the display thread and the test under mu. cv is notified after every recorded
    // event, presented area and wake, so the Wait methods and Pump can all sleep on the one
    // condition variable.
    struct Log {
        std::mutex mu;
        std::condition_variable cv;
        std::vector<std::string> events;
        std::vector<int> waits; // what each Pump was allowed
        std::vector<RECT> presented;
        // Remembers a wake until Pump has seen it. A Wake that arrives while the thread is busy
        // makes the next Pump return at once; a bare notify would be lost then, and the thread
        // could sleep without end.
        bool woken = false;

        // Waits (bounded) until an event has the text; true when one has.
        bool WaitFor(const std::string& event) {
            std::unique_lock<std::mutex> g(mu);
            // The predicate is tested before the first sleep, so an event that came before the
            // call counts too. An old event with the same text also counts, so a test that expects
            // a repeated text clears the list first.
            return cv.wait_for(g, std::chrono::seconds(10), [&] {
                return std::find(events.begin(), events.end(), event) != events.end();
            });
        }
        // Succeeds when some presented area equals the given one exactly; a larger area that
        // merely contains it does not count.
        bool WaitForPresent(const RECT& area) {
            std::unique_lock<std::mutex> g(mu);
            return cv.wait_for(g, std::chrono::seconds(10), [&] {
                for (const RECT& r : presented)
                    if (Same(r, area)) return true;
                return false;
            });
        }
    };
    explicit Sleeper(Log* l) : log(l) {}
    const char* Name() const override { return "sleeper"; }
    bool Open() override { return true; }
    void Close() override {}
    void Place(HWND, const RECT& r, bool visible) override {
        Note("place " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
             (visible ? "shown" : "hidden"));
    }
    void Remove(HWND) override { Note("remove"); }
    void Present(HWND, const RECT& area, const uint32_t*, int) override {
        std::lock_guard<std::mutex> g(log->mu);
        log->presented.push_back(area);
        log->cv.notify_all();
    }
    void ShowCursorShape(UINT id) override { Note("cursor " + std::to_string(id)); }
    void ExportClipboardText(const std::u16string&) override {}
    bool ImportClipboardText(std::u16string*) override { return false; }
    void Pump(int ms) override {
        std::unique_lock<std::mutex> g(log->mu);
        // Noted before sleeping, so the test can see how long the thread was allowed to sleep even
        // while it is still in here.
        log->waits.push_back(ms);
        if (ms == xeport::kDisplayWaitForever)
            log->cv.wait(g, [&] { return log->woken; });
        else
            log->cv.wait_for(g, std::chrono::milliseconds(ms), [&] { return log->woken; });
        // Cleared under the same lock that ended the wait, so several wakes during one pass cause
        // a single extra pass, and a later one is kept for the next Pump.
        log->woken = false;
    }
    void Wake() override {
        std::lock_guard<std::mutex> g(log->mu);
        log->woken = true;
        log->cv.notify_all();
    }
    uintptr_t NativeHandle(HWND) override { return 7; }
    void Note(const std::string& e) {
        std::lock_guard<std::mutex> g(log->mu);
        log->events.push_back(e);
        log->cv.notify_all();
    }
    Log* log;
};

} // namespace

TEST_F(Tools, WindowChangesReachTheDisplayAsTheyHappen) {
    Sleeper::Log log;
    ASSERT_TRUE(xeport::DisplayStartWith(new Sleeper(&log)));
    HWND w = CreateWindowExW(0, PaintClass(), u"", WS_POPUP | WS_VISIBLE, 7, 8, 40, 30, nullptr,
                             nullptr, nullptr, nullptr);
    Pump();
    ASSERT_TRUE(xeport::DisplaySync());
    {
        std::lock_guard<std::mutex> g(log.mu);
        // The waits of starting up and of the sync may have had a limit, so counting starts afresh
        // here and the check below covers just the waits after this point.
        log.waits.clear();
    }
    // No sync and no message loop: each change wakes the sleeping display thread.
    MoveWindow(w, 50, 60, 40, 30, FALSE);
    EXPECT_TRUE(log.WaitFor("place 50 60 shown"));
    ShowWindow(w, SW_HIDE);
    EXPECT_TRUE(log.WaitFor("place 50 60 hidden"));
    ShowCursor(FALSE);
    EXPECT_TRUE(log.WaitFor("cursor 0"));
    // ShowCursor counts calls, so the count is raised again for the tests that follow.
    ShowCursor(TRUE);
    DestroyWindow(w);
    EXPECT_TRUE(log.WaitFor("remove"));
    {
        std::lock_guard<std::mutex> g(log.mu);
        // Between the changes the thread slept without a time limit.
        for (int ms : log.waits) EXPECT_EQ(ms, xeport::kDisplayWaitForever);
    }
    // A top-level window that becomes a child leaves the screen.
    HWND parent = CreateWindowExW(0, PaintClass(), u"", WS_POPUP | WS_VISIBLE, 0, 0, 60, 60,
                                  nullptr, nullptr, nullptr, nullptr);
    HWND moved = CreateWindowExW(0, PaintClass(), u"", WS_POPUP | WS_VISIBLE, 90, 5, 20, 20,
                                 nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(log.WaitFor("place 90 5 shown"));
    {
        std::lock_guard<std::mutex> g(log.mu);
        // The "remove" of the first window is still in the list, and WaitFor would accept it at
        // once without SetParent having had any effect.
        log.events.clear();
    }
    SetParent(moved, parent);
    EXPECT_TRUE(log.WaitFor("remove"));
    // Stops the thread before log goes out of scope. The two remaining windows are destroyed later
    // by TearDown, when nothing refers to log any more.
    xeport::DisplayStop();
}

TEST_F(Tools, DrawingIsPresentedWhenItsDcIsReleasedOrWithinAFrame) {
    HWND w = CreateWindowExW(0, PaintClass(), u"", WS_POPUP | WS_VISIBLE, 7, 8, 40, 30, nullptr,
                             nullptr, nullptr, nullptr);
    // Erases and paints before the display exists, so these changes cannot have been reported to
    // the backend.
    Pump();
    Sleeper::Log log;
    ASSERT_TRUE(xeport::DisplayStartWith(new Sleeper(&log)));
    // A window drawn on before the display started is shown in full.
    EXPECT_TRUE(log.WaitForPresent(RECT{0, 0, 40, 30}));
    HDC dc = GetDC(w);
    SetPixel(dc, 3, 4, RGB(1, 1, 1));
    ReleaseDC(w, dc);
    EXPECT_TRUE(log.WaitForPresent(RECT{3, 4, 4, 5}));
    // A DC kept for later drawing: what it drew is shown while it is still held.
    dc = GetDC(w);
    // There is no ReleaseDC before the wait below, so the release cannot be what triggers the
    // presenting.
    SetPixel(dc, 9, 9, RGB(1, 1, 1));
    EXPECT_TRUE(log.WaitForPresent(RECT{9, 9, 10, 10}));
    ReleaseDC(w, dc);
    xeport::DisplayStop();
}

TEST_F(Tools, CompositionTextGoesToTheFocusWindow) {
    HWND w = CreateWindowExW(0, PaintClass(), u"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                             nullptr, nullptr, nullptr);
    // The composition messages go to the focus window, so the focus has to be set before the first
    // text arrives.
    SetFocus(w);
    Pump();
    xeport::DisplayComposition(u"가", 1);
    xeport::DisplayComposition(u"간", 1);
    int cursor = -1;
    EXPECT_EQ(xeport::DisplayCompositionText(&cursor), u"간");
    EXPECT_EQ(cursor, 1);
    // An empty text ends the composition. The first text gives a start and a composition message,
    // the second just a composition message, and this one the end: four messages for three calls.
    xeport::DisplayComposition(u"", 0);
    std::vector<UINT> got;
    MSG m;
    while (PeekMessageW(&m, w, 0, 0, PM_REMOVE))
        if (m.message >= WM_IME_STARTCOMPOSITION && m.message <= WM_IME_COMPOSITION) got.push_back(m.message);
    EXPECT_EQ(got, (std::vector<UINT>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_COMPOSITION,
                                      WM_IME_ENDCOMPOSITION}));
}

// The pixel memory of a bitmap or a window surface that went is taken by the next one
// of its size: the newcomer must still start as a new one does, black for a
// compatible bitmap and white for a window that has not painted, never with what the
// last owner drew.
TEST_F(Tools, NewBitmapsAndSurfacesDoNotShowWhatTheirPredecessorsDrew) {
    const int w = 400, h = 300; // large enough to be kept for reuse
    HDC screen = GetDC(nullptr);
    HDC m = CreateCompatibleDC(screen);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT all{0, 0, w, h};
    // The first round may get fresh memory; the second and third can be given what the round
    // before filled with red, which is the case of interest.
    for (int round = 0; round < 3; ++round) {
        HBITMAP b = CreateCompatibleBitmap(screen, w, h);
        ASSERT_NE(b, nullptr);
        // Starts with a value that is not zero, so zeros afterwards prove that GetBitmapBits wrote
        // every pixel.
        std::vector<uint32_t> bits((size_t)w * h, 0x12345678);
        ASSERT_EQ(GetBitmapBits(b, (LONG)(bits.size() * 4), bits.data()), (LONG)(bits.size() * 4));
        size_t dirty = 0;
        for (uint32_t p : bits) dirty += p != 0;
        EXPECT_EQ(dirty, 0u) << "round " << round;
        HGDIOBJ old = SelectObject(m, b);
        FillRect(m, &all, red);
        // A bitmap cannot be deleted while it is selected into a DC, so without this its pixels
        // would not be released for the next round.
        SelectObject(m, old);
        DeleteObject(b);
    }
    DeleteObject(red);
    DeleteDC(m);
    ReleaseDC(nullptr, screen);

    for (int round = 0; round < 3; ++round) {
        // The window is not visible and no messages are pumped, so no erase can whiten it: the
        // white has to come from the new surface itself.
        HWND win = CreateWindowExW(0, PaintClass(), u"", WS_POPUP, 0, 0, w, h, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_NE(win, nullptr);
        HDC dc = GetDC(win);
        std::vector<uint32_t> px;
        int pw = 0, ph = 0;
        ASSERT_TRUE(xeport::ReadWindowPixels(win, &px, &pw, &ph));
        ASSERT_EQ(px.size(), (size_t)w * h);
        size_t notWhite = 0;
        for (uint32_t p : px) notWhite += p != 0xFFFFFF;
        EXPECT_EQ(notWhite, 0u) << "round " << round;
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        // Leaves the surface blue, so a next window that took over the memory unchanged would fail
        // the white check.
        FillRect(dc, &all, blue);
        DeleteObject(blue);
        ReleaseDC(win, dc);
        DestroyWindow(win);
    }
}

namespace {

// A backend whose thread can be held in Pump or in Place: reports pile up, or a
// pass stops between taking the reports and presenting what they say was drawn.
struct Gated : xeport::DisplayBackend {
    // The test opens and shuts the two gates, and the thread raises inPump and inPlace to show
    // where it is. Everything is guarded by mu, and each change is followed by a notify so that
    // the other side looks again.
    struct Log {
        std::mutex mu;
        std::condition_variable cv;
        bool pumpOpen = true;
        bool placeOpen = true;
        bool inPump = false;
        bool inPlace = false;
        std::vector<RECT> presented;
        // Waits up to ten seconds and returns the last result of f. f runs with mu held, so it
        // must not lock mu or call Set.
        template <class F> bool Wait(F f) {
            std::unique_lock<std::mutex> g(mu);
            return cv.wait_for(g, std::chrono::seconds(10), f);
        }
        // Makes all the changes in f visible as one step, as the thread cannot look in between. f
        // must not lock mu itself.
        template <class F> void Set(F f) {
            std::lock_guard<std::mutex> g(mu);
            f();
            cv.notify_all();
        }
    };
    explicit Gated(Log* l) : log(l) {}
    const char* Name() const override { return "gated"; }
    bool Open() override { return true; }
    void Close() override {}
    void Place(HWND, const RECT&, bool) override {
        std::unique_lock<std::mutex> g(log->mu);
        // Raised before waiting, so a test that sees it with the gate shut knows the thread is
        // stopped here, in the middle of a pass.
        log->inPlace = true;
        log->cv.notify_all();
        log->cv.wait(g, [&] { return log->placeOpen; });
        log->inPlace = false;
    }
    void Remove(HWND) override {}
    // px points at the first pixel of the area, not of the surface, so row y of the area starts at
    // y * stride. The pixels are read before mu is taken, so a test is not blocked meanwhile.
    void Present(HWND, const RECT& area, const uint32_t* px, int stride) override {
        // Reads every pixel it is given, as a real backend copies them out.
        uint32_t sum = 0;
        for (LONG y = 0; y < area.bottom - area.top; ++y)
            for (LONG x = 0; x < area.right - area.left; ++x) sum += px[y * stride + x];
        std::lock_guard<std::mutex> g(log->mu);
        log->presented.push_back(area);
        log->cv.notify_all();
        (void)sum;
    }
    void ShowCursorShape(UINT) override {}
    void ExportClipboardText(const std::u16string&) override {}
    bool ImportClipboardText(std::u16string*) override { return false; }
    void Pump(int ms) override {
        std::unique_lock<std::mutex> g(log->mu);
        log->inPump = true;
        log->cv.notify_all();
        // The first wait idles for the allowed time, or 20 ms where it has no limit, and ends
        // early when the gate is shut; the second holds the thread until it opens. A test that
        // sees inPump while pumpOpen is false thus knows the thread cannot leave.
        log->cv.wait_for(g, std::chrono::milliseconds(ms == xeport::kDisplayWaitForever ? 20 : ms),
                         [&] { return !log->pumpOpen; });
        log->cv.wait(g, [&] { return log->pumpOpen; });
        log->inPump = false;
    }
    // Changes nothing and just notifies. The waits test the gates and not a wake flag, so this
    // does not shorten Pump; the 20 ms limit there brings the next pass.
    void Wake() override { log->Set([] {}); }
    uintptr_t NativeHandle(HWND) override { return 9; }
    Log* log;
};

} // namespace

// A window that shrinks while the display thread is between taking the reports
// and showing what was drawn: what is shown comes from within its new size.
TEST_F(Tools, ASurfaceThatShrinksWhileItsDrawingIsBeingShownStaysWithinItsSize) {
    Gated::Log log;
    ASSERT_TRUE(xeport::DisplayStartWith(new Gated(&log)));
    HWND w = CreateWindowExW(0, PaintClass(), u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr,
                             nullptr, nullptr, nullptr);
    // A second window whose move gives the thread a Place call to stop in while the drawing of the
    // first is still waiting to be shown.
    HWND other = CreateWindowExW(0, PaintClass(), u"", WS_POPUP | WS_VISIBLE, 300, 0, 20, 20,
                                 nullptr, nullptr, nullptr, nullptr);
    Pump();
    ASSERT_TRUE(xeport::DisplaySync());
    log.Set([&] { log.pumpOpen = false; });
    // From here on the thread is held in Pump, so the fill and the move below pile up and are
    // taken together by one pass.
    ASSERT_TRUE(log.Wait([&] { return log.inPump; }));
    HDC dc = GetDC(w);
    const RECT all{0, 0, 200, 150};
    FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    ReleaseDC(w, dc);
    MoveWindow(other, 310, 0, 20, 20, FALSE);
    // The next pass takes both reports and stops placing the other window.
    log.Set([&] {
        // All three changes are made under one lock: when the thread leaves Pump the gate in Place
        // is already shut, and areas presented earlier are no longer in the list.
        log.placeOpen = false;
        log.pumpOpen = true;
        log.presented.clear();
    });
    ASSERT_TRUE(log.Wait([&] { return log.inPlace; }));
    // The thread has taken a report of 200 x 150 drawn pixels but has not shown them. The window
    // is now 20 x 10, so presenting the old area would read beyond the new surface.
    MoveWindow(w, 0, 0, 20, 10, FALSE);
    dc = GetDC(w);
    ReleaseDC(w, dc);
    log.Set([&] { log.placeOpen = true; });
    ASSERT_TRUE(xeport::DisplaySync());
    {
        std::lock_guard<std::mutex> g(log.mu);
        ASSERT_FALSE(log.presented.empty());
        // The limits hold for anything presented since the list was cleared. The other window was
        // moved without a repaint; its full 20 x 20 area would fail the bottom limit of 10.
        for (const RECT& r : log.presented) {
            EXPECT_LE(r.right, 20);
            EXPECT_LE(r.bottom, 10);
        }
    }
    DestroyWindow(other);
    DestroyWindow(w);
    // Has to come before log goes out of scope, because the backend's thread uses it until it
    // stops.
    xeport::DisplayStop();
}
