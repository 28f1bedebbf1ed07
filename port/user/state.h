// The window manager's process-wide state, shared by the sources of port/user.
//
// One mutex guards it all: windows, classes, queues, hooks, clipboard and input.
// Window procedures, hook procedures and services are always called with the
// mutex released; code re-reads what it needs by handle afterwards, since any
// call out may have destroyed windows.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <xeport/display.h>
#include <xeport/hooks.h>
#include <xeport/msgbox.h>
#include <xeport/sysparams.h>
#include <xeport/user.h>
#include <xeport/userflash.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>

#include <xeportkernel/handletable.h>
#include <xeportui/wm.h>

#include "port/user/region.h"

namespace xeport::ui {

using Lock = std::unique_lock<std::mutex>;

struct Queue;

struct WndClass {
    std::u16string name;
    std::u16string folded; // upper-cased, for lookups
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    LPCWSTR menuName = nullptr; // kept as given: a resource id, or a copy in menuText
    std::u16string menuText;
    std::vector<uint8_t> extra;
    int windows = 0;
    bool system = false; // a standard control class of the layer
};

using ScrollBar = wm::ScrollBarState;

// What the display was last told of a top-level window.
struct DriverView {
    bool told = false;
    bool shown = false;
    RECT screen{};
    DisplayTopLook look;
};

struct Window {
    HWND handle = nullptr;
    Queue* queue = nullptr; // null for the desktop and the message root
    WndClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    Window* parent = nullptr;
    HWND owner = nullptr;
    std::vector<Window*> children; // top of the z-order first
    // The window answers HTTRANSPARENT wherever it is: the point lookups of the mouse
    // look past it (a tip that lets clicks through, set by the tool tip control).
    bool passesMouse = false;
    RECT rect{};                   // window rectangle, in the parent's client coordinates
    RECT client{};                 // client rectangle, in the parent's client coordinates
    RECT sentClient{};             // client rectangle last told by WM_MOVE and WM_SIZE
    std::u16string text;
    LONG_PTR ctrlId = 0; // GWLP_ID: the control id of a child, the menu of a top-level window
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::vector<uint8_t> extra;
    Region update; // client coordinates
    bool ncPaint = false;
    bool erase = false;
    bool eraseRefused = false; // WM_ERASEBKGND answered 0: BeginPaint reports fErase
    bool internalPaint = false;
    bool countedPaint = false;
    ScrollBar hbar;
    ScrollBar vbar;
    RECT normal{}; // rectangle to restore from minimized or maximized
    bool hasNormal = false;
    bool restoreMax = false; // minimized from maximized: restoring maximizes again
    bool destroying = false;
    DriverView driverView;
    // The frame as the user works it (frame.cpp).
    HICON iconBig = nullptr; // WM_SETICON
    HICON iconSmall = nullptr;
    HMENU sysMenu = nullptr; // the window's copy of the system menu
    LRESULT ncPressed = 0;   // the caption button shown pushed (HTCLOSE…), 0 for none
    uint32_t raised = 0;     // times raised to the top of its band, for the display
    // FlashWindowEx (flash.cpp): what was asked, when (layer tick), and how often it
    // was asked, so the display starts each request anew.
    FlashState flash;
    uint64_t flashStart = 0;
    uint32_t flashSerial = 0;
    // A wrap of another program's window (foreign.cpp): its native id, and where the
    // native side put it last, applied when its thread next takes messages.
    uintptr_t foreign = 0;
    bool foreignMoved = false;
    bool foreignPlacing = false; // the next SetWindowPos is the native side's move
    RECT foreignRect{};
};

// A message sent across threads. It lives on the sender's stack: the sender waits
// until done, and a receiver never touches it after setting done.
struct SentMsg {
    HWND hwnd = nullptr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    void (*call)(void*) = nullptr; // a call run on the owner thread instead of a message
    void* callArg = nullptr;
    Queue* sender = nullptr;
    SentMsg* next = nullptr;
    std::atomic<bool> done{false}; // set under the lock; read by the sender's spin too
    // A send with a time limit lives on the heap: when its sender gave up while the
    // receiver was handling it, the receiver frees it through release instead of
    // answering (under the lock).
    bool abandoned = false;
    void (*release)(SentMsg*) = nullptr;
};

// Answers a sent message: the sender is woken, or an abandoned record freed. Under
// the lock.
void FinishSentLocked(SentMsg* m, LRESULT result);

// Injected input waiting in a queue. Keyboard input takes its window (the focus)
// when it is read; mouse input has its window from the point or the capture.
struct InputMsg {
    UINT msg = 0;
    HWND hwnd = nullptr;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    POINT pt{};
    DWORD time = 0;
    WCHAR packetChar = 0;
    UINT side = 0; // VK_LSHIFT, VK_RCONTROL…: the key that also changes state
    bool captured = false;
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    uint64_t due = 0;
    uint64_t seq = 0;
};

struct Caret {
    HWND hwnd = nullptr;
    int width = 0;
    int height = 0;
    POINT pos{};
    int hideCount = 0;
};

struct MouseTracking {
    HWND hwnd = nullptr;
    DWORD flags = 0; // TME_HOVER, TME_LEAVE, TME_NONCLIENT
    UINT hoverTime = 0;
    POINT hoverPoint{};
    uint64_t hoverStart = 0;
};

struct LastClick {
    UINT msg = 0;
    HWND hwnd = nullptr;
    DWORD time = 0;
    POINT pt{};
};

struct Queue {
    DWORD tid = 0;
    std::condition_variable cv;
    std::deque<MSG> posted;
    std::deque<InputMsg> input;
    SentMsg* sentHead = nullptr;
    SentMsg* sentTail = nullptr;
    std::vector<SentMsg*> receiving; // sends being handled, innermost last (null once replied)
    bool quit = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    UINT_PTR nextThreadTimer = 1;
    HWND focus = nullptr;
    HWND active = nullptr;
    BYTE keys[256] = {};
    Caret caret;
    MouseTracking track;
    LastClick click;
    WCHAR packetChar = 0;
    DWORD msgTime = 0;
    POINT msgPos{};
    int windows = 0;
    int paintCount = 0;
    HWND moveSize = nullptr; // the window of a running move or size loop
    std::vector<HWND> foreignMoved; // wrapped windows the native side moved
    int hostFd = -1;                // the host loop's eventfd, once asked for
};

struct Hook {
    uint32_t id = 0;
    int type = 0;
    HOOKPROC proc = nullptr;
    DWORD tid = 0; // 0: every thread
    uint64_t seq = 0;
    int inUse = 0;
    bool dead = false;
};

struct ClipEntry {
    UINT format = 0;
    HANDLE data = nullptr;
    bool synthesized = false;
};

struct Clipboard {
    bool open = false;
    DWORD openTid = 0;
    HWND openWindow = nullptr;
    HWND owner = nullptr;
    std::vector<ClipEntry> entries;
    DWORD sequence = 1;
};

struct State {
    std::mutex mu;
    HandleTable<Window> windows;
    Window* desktop = nullptr;
    Window* messageRoot = nullptr;
    int liveWindows = 0;
    std::vector<WndClass*> classes;
    std::vector<std::u16string> atoms;                  // atom 0xC000 + i
    std::unordered_map<std::u16string, ATOM> atomIndex; // by upper-cased name
    std::unordered_map<DWORD, Queue*> queues;
    HandleTable<Hook> hooks;
    std::vector<Hook*> getMessageHooks; // newest first
    std::vector<Hook*> cbtHooks;
    std::vector<Hook*> msgFilterHooks;
    uint64_t hookSeq = 0;
    uint64_t timerSeq = 0;
    Clipboard clipboard;

    POINT cursorPos{};
    BYTE asyncKeys[256] = {};
    HWND foreground = nullptr;
    HWND capture = nullptr;
    DWORD lastKeyboardTid = 0;
    HCURSOR cursor = nullptr;
    int cursorShow = 0;

    std::vector<DisplayMonitor> monitors;
    uint16_t monitorGen = 1;
    COLORREF colors[31] = {};
    UINT wheelLines = 3;
    UINT wheelChars = 3;
    UINT hoverTime = 400;
    UINT hoverWidth = 4;
    UINT hoverHeight = 4;
    UINT doubleClickTime = 500;
    UINT caretBlinkTime = 530;
    int cascade = 0;
    bool dragFullWindows = true;
    HWND lockedWindow = nullptr; // LockWindowUpdate's

    MessageBoxService msgBoxService = nullptr;
    void* msgBoxContext = nullptr;

    wm::Driver* driver = nullptr; // the display, when one runs
    UINT driverCursor = (UINT)-1; // the cursor it was last told
};

State& S();

// The calling thread's queue, made on its first use.
Queue* ThreadQueue(Lock& lock);
// The calling thread's queue if it has one.
Queue* CurrentQueueOrNull();
Queue* QueueOfThread(DWORD tid);

inline HWND ToHwnd(uint32_t id) {
    return (HWND)(uintptr_t)id;
}
inline uint32_t FromHwnd(HWND h) {
    return (uint32_t)(uintptr_t)h;
}
// A live window (the desktop and the message root included); null otherwise.
Window* Win(HWND h);
// A live ordinary window, with ERROR_INVALID_WINDOW_HANDLE when there is none.
Window* WinOrError(HWND h);

// A live window of the calling thread; ERROR_INVALID_WINDOW_HANDLE or
// ERROR_ACCESS_DENIED (a window of another thread) otherwise.
Window* OwnWindowOrError(HWND h, Lock& lock);

// Wakes the queue's thread: its waits and its host loop.
void Wake(Queue* q);

// Wrapped windows of other programs and the host loop (foreign.cpp), under the lock.
// ApplyForeignPlaces moves the wrapped windows of the queue the native side moved
// (releasing the lock meanwhile); true when there were any.
bool ApplyForeignPlaces(Queue* q, Lock& lock);
void SignalHostLoop(Queue* q);
void CloseHostLoop(Queue* q);

// Upper-cased copy for comparisons without regard to case (ASCII and Latin-1).
std::u16string FoldName(LPCWSTR name);
size_t StrLen16(LPCWSTR s);

// Atoms shared by window messages and clipboard formats (0 when full or empty).
ATOM AddAtomLocked(State& s, LPCWSTR name);

// Geometry, under the lock.
POINT ClientOriginOnScreen(const Window* w);
RECT WindowRectOnScreen(const Window* w);
RECT ClientRectOnScreen(const Window* w);
bool VisibleChain(const Window* w);
bool EnabledChain(const Window* w);
Window* RootOf(Window* w); // the top-level ancestor (itself for a top-level window)
bool IsTopLevel(const Window* w);
bool IsDescendant(const Window* ancestor, const Window* w);
// The non-client edges Windows' default WM_NCCALCSIZE gives a window.
RECT NonClientEdges(DWORD style, DWORD exStyle, int width, int height, bool menu);
// The window the mouse is over at a screen point: the topmost visible top-level
// window holding it, then its visible children down to the deepest (a disabled child
// leaves the mouse to its parent). The windows of skip and the windows that pass the
// mouse (and what lies in them) count as not there: the mouse goes to what lies
// beneath them.
Window* WindowFromPointLocked(POINT screen, bool* disabledTop,
                              const std::vector<Window*>* skip = nullptr);

// Calls without the lock.
LRESULT CallProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendInternal(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
// Runs fn on the thread that owns the window (directly when that is the caller);
// false when the window is gone.
bool RunOnOwner(HWND h, void (*fn)(void*), void* arg);
// SendMessageTimeoutW for one window of this process (processmsg.cpp handles
// HWND_BROADCAST): the answer, or 0 with the last error (ERROR_TIMEOUT).
LRESULT SendTimed(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT ms,
                  DWORD_PTR* result);
// A drop from another program, taken from the queue as a thread message.
bool RunOutsideDrop(const MSG* msg);

// Messages whose parameters point into the sender's memory: they cannot wait in a
// queue nor leave the process.
bool MessageCarriesPointer(UINT msg);
// After a window is gone: the exposures of windows that are no more end
// (xeport/processmsg.h).
void DropGoneExposedWindows();
// A registered message name this process takes broadcasts of from the other
// processes of the user (once per name).
void ListenForMessageName(LPCWSTR name);
// Handles one message sent from another thread, if any is waiting; under the lock,
// which it releases while the handler runs.
bool HandleOneSent(Queue* q, Lock& lock);

// Hooks (without the lock). CallCbt answers non-zero to refuse.
LRESULT CallCbt(int code, WPARAM wParam, LPARAM lParam);
void CallGetMessageHooks(MSG* msg, UINT remove);
// Drops the hooks of a thread that ends, under the lock.
void ForgetThreadHooksLocked(DWORD tid);

// Painting, under the lock.
void InvalidateLocked(Window* w, const RECT* clientRect, UINT flags);
void ValidateLocked(Window* w, const RECT* clientRect, UINT flags);
void UpdatePaintCount(Window* w);
// Sends the pending WM_NCPAINT / WM_ERASEBKGND of a window and, with children,
// of its descendants (parents first); without the lock.
void EraseNow(HWND h, bool children);
void PaintNow(HWND h, bool children);

// The display's driver hears of what shows on the screen, under the lock: a window
// whose place, size or visibility (or parent) may have changed; a window going
// away; the cursor or its show count; the clipboard's contents.
void NoteTopLocked(Window* w);
void NoteGoneLocked(Window* w);
void NoteCursorLocked();
void NoteClipboardLocked();

// Cleanup of every reference to a window that is going away, under the lock.
void ForgetWindowLocked(Window* w);
// Destroys, without any message, the windows of a queue whose thread ends.
void ReleaseThreadWindowsLocked(Queue* q);

// The position machinery shared by SetWindowPos, ShowWindow and scrolling.
BOOL SetWindowPosSameThread(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// Focus and activation, same thread, without the lock.
HWND SetFocusImpl(HWND hwnd);
bool ActivateImpl(HWND hwnd, bool mouse);
// After a window was hidden or is being destroyed: moves focus and activation off
// it (without the lock).
void MoveFocusAndActivationOff(HWND hwnd);

// The extended styles and scroll bars that shape the client area.
inline bool HasVScroll(const Window* w) {
    return (w->style & WS_VSCROLL) != 0;
}
inline bool HasHScroll(const Window* w) {
    return (w->style & WS_HSCROLL) != 0;
}

// Frames (frame.cpp). The default handling of the frame's messages: true when the
// message is one, its answer in *result.
bool FrameDefault(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
// WM_SYSCOMMAND's frame commands (moving, sizing, the system menu): true when it
// was one of them.
bool FrameSysCommand(HWND h, WPARAM cmd, LPARAM lParam);
// The window is held by LockWindowUpdate (itself or an ancestor); under the lock.
bool LockedForUpdateLocked(const Window* w);
// The caption part under a screen point (HTCLOSE, HTMAXBUTTON, HTMINBUTTON,
// HTSYSMENU, HTCAPTION), 0 off the caption bar; under the lock.
LRESULT CaptionHitLocked(const Window* w, POINT screen);
// The icon a caption shows: the window's small, else big icon, else its class's.
HICON CaptionIconLocked(const Window* w);
// What the display is told of a top-level window beyond its place, under the lock.
DisplayTopLook TopLookLocked(const Window* w);
// The window's flash as it stands at the layer's tick now (flags FLASHW_STOP once a
// counted flash has run out), and the end of a flash that lasts until the window is
// activated; under the lock.
FlashState FlashNowLocked(const Window* w);
void EndForegroundFlashLocked(Window* w);
// The system menu a window going away leaves, taken from it (null when none).
HMENU TakeSystemMenuLocked(Window* w);

// The handle of a system cursor or icon by resource id (no state involved).
HCURSOR SystemCursor(UINT id);

// Keyboard layout (input.cpp).
WCHAR CharFromKey(UINT vk, const BYTE* keys);
UINT ScanCodeOfKey(UINT vk, bool* extended);

} // namespace xeport::ui
