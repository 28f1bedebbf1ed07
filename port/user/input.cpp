// Injected keyboard and mouse input, the key state, the US keyboard layout,
// mouse tracking, the caret and cursors.
#include <xeport/clock.h>
#include <xeport/icon.h>
#include <xeport/lasterror.h>
#include <xeport/threadid.h>

#include "port/user/state.h"

namespace xeport::ui {

namespace {

// Pairs a virtual key with its scan code. The extended flag separates keys that share a code: 0x47
// is VK_NUMPAD7 without it and VK_HOME with it. Lookups walk the table from the front and stop at
// the first match, so order matters: plain 0x1D finds VK_CONTROL because that entry stands before
// VK_LCONTROL.
struct KeyScan {
    BYTE vk;
    BYTE scan;
    bool extended;
};

// Scan codes of a standard 101/102-key keyboard (set 1).
const KeyScan kScans[] = {
    {VK_ESCAPE, 0x01, false},   {'1', 0x02, false},          {'2', 0x03, false},
    {'3', 0x04, false},         {'4', 0x05, false},          {'5', 0x06, false},
    {'6', 0x07, false},         {'7', 0x08, false},          {'8', 0x09, false},
    {'9', 0x0A, false},         {'0', 0x0B, false},          {VK_OEM_MINUS, 0x0C, false},
    {VK_OEM_PLUS, 0x0D, false}, {VK_BACK, 0x0E, false},      {VK_TAB, 0x0F, false},
    {'Q', 0x10, false},         {'W', 0x11, false},          {'E', 0x12, false},
    {'R', 0x13, false},         {'T', 0x14, false},          {'Y', 0x15, false},
    {'U', 0x16, false},         {'I', 0x17, false},          {'O', 0x18, false},
    {'P', 0x19, false},         {VK_OEM_4, 0x1A, false},     {VK_OEM_6, 0x1B, false},
    {VK_RETURN, 0x1C, false},   {VK_CONTROL, 0x1D, false},   {VK_LCONTROL, 0x1D, false},
    {'A', 0x1E, false},         {'S', 0x1F, false},          {'D', 0x20, false},
    {'F', 0x21, false},         {'G', 0x22, false},          {'H', 0x23, false},
    {'J', 0x24, false},         {'K', 0x25, false},          {'L', 0x26, false},
    {VK_OEM_1, 0x27, false},    {VK_OEM_7, 0x28, false},     {VK_OEM_3, 0x29, false},
    {VK_SHIFT, 0x2A, false},    {VK_LSHIFT, 0x2A, false},    {VK_OEM_5, 0x2B, false},
    {'Z', 0x2C, false},         {'X', 0x2D, false},          {'C', 0x2E, false},
    {'V', 0x2F, false},         {'B', 0x30, false},          {'N', 0x31, false},
    {'M', 0x32, false},         {VK_OEM_COMMA, 0x33, false}, {VK_OEM_PERIOD, 0x34, false},
    {VK_OEM_2, 0x35, false},    {VK_RSHIFT, 0x36, false},    {VK_MULTIPLY, 0x37, false},
    {VK_MENU, 0x38, false},     {VK_LMENU, 0x38, false},     {VK_SPACE, 0x39, false},
    {VK_CAPITAL, 0x3A, false},  {VK_F1, 0x3B, false},        {VK_F2, 0x3C, false},
    {VK_F3, 0x3D, false},       {VK_F4, 0x3E, false},        {VK_F5, 0x3F, false},
    {VK_F6, 0x40, false},       {VK_F7, 0x41, false},        {VK_F8, 0x42, false},
    {VK_F9, 0x43, false},       {VK_F10, 0x44, false},       {VK_NUMLOCK, 0x45, true},
    {VK_PAUSE, 0x45, false},    {VK_SCROLL, 0x46, false},    {VK_NUMPAD7, 0x47, false},
    {VK_NUMPAD8, 0x48, false},  {VK_NUMPAD9, 0x49, false},   {VK_SUBTRACT, 0x4A, false},
    {VK_NUMPAD4, 0x4B, false},  {VK_NUMPAD5, 0x4C, false},   {VK_NUMPAD6, 0x4D, false},
    {VK_ADD, 0x4E, false},      {VK_NUMPAD1, 0x4F, false},   {VK_NUMPAD2, 0x50, false},
    {VK_NUMPAD3, 0x51, false},  {VK_NUMPAD0, 0x52, false},   {VK_DECIMAL, 0x53, false},
    {VK_OEM_102, 0x56, false},  {VK_F11, 0x57, false},       {VK_F12, 0x58, false},
    {VK_HOME, 0x47, true},      {VK_UP, 0x48, true},         {VK_PRIOR, 0x49, true},
    {VK_LEFT, 0x4B, true},      {VK_RIGHT, 0x4D, true},      {VK_END, 0x4F, true},
    {VK_DOWN, 0x50, true},      {VK_NEXT, 0x51, true},       {VK_INSERT, 0x52, true},
    {VK_DELETE, 0x53, true},    {VK_DIVIDE, 0x35, true},     {VK_RCONTROL, 0x1D, true},
    {VK_RMENU, 0x38, true},     {VK_LWIN, 0x5B, true},       {VK_RWIN, 0x5C, true},
    {VK_APPS, 0x5D, true},      {VK_SNAPSHOT, 0x37, true},   {VK_CANCEL, 0x46, true},
};

// Indexed by the digit's value, so ')' for 0 comes first; Shift+2 reads index 2 and gives '@'.
const char kShiftedDigits[] = ")!@#$%^&*(";

struct OemKey {
    BYTE vk;
    char plain;
    char shifted;
};

// Punctuation keys whose character depends on Shift alone; Caps Lock has no effect on them.
const OemKey kOem[] = {
    {VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},   {VK_OEM_COMMA, ',', '<'},
    {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
    {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},
    {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'},     {VK_OEM_102, '\\', '|'},
};

// System cursor handles are this base with the resource id in the low 16 bits: id 32512 (0x7F00)
// becomes 0x7F007F00. The low 16 bits of the base must stay zero, because CursorResourceId splits
// the handle there.
constexpr uintptr_t kCursorBase = 0x7F000000u;
// Must differ from kCursorBase in the upper bits, so that CursorResourceId answers 0 for an icon
// handle.
constexpr uintptr_t kIconBase = 0x7E000000u;

// Bit 0x80 of a key byte means held down and bit 0x01 is the toggle. There is no range check, so
// vk must be below 256.
bool Down(const BYTE* keys, UINT vk) {
    return (keys[vk] & 0x80) != 0;
}

// Keyboard input goes to the thread of the foreground window, or else to the
// thread that last took the focus.
Queue* KeyboardQueue(State& s) {
    if (Window* fg = Win(s.foreground))
        if (fg->queue) return fg->queue;
    if (Queue* q = QueueOfThread(s.lastKeyboardTid)) return q;
    // With neither of those, a sole queue takes the input. With several queues the choice would be
    // arbitrary, so the result is null and callers must handle it.
    return s.queues.size() == 1 ? s.queues.begin()->second : nullptr;
}

// The caller holds the state lock. Input is kept in arrival order, and the queue is woken whether
// the entry was added or merged.
void PushInputLocked(Queue* q, const InputMsg& in) {
    // Mouse moves not yet read are replaced by the newest, as on Windows.
    if (in.msg == WM_MOUSEMOVE && !q->input.empty()) {
        InputMsg& last = q->input.back();
        // Only the newest entry may be replaced. In move, button down, move, the second move stays
        // separate, so the press keeps its place between them. A change of window or of capture
        // also prevents merging.
        if (last.msg == WM_MOUSEMOVE && last.hwnd == in.hwnd && last.captured == in.captured) {
            last = in;
            Wake(q);
            return;
        }
    }
    q->input.push_back(in);
    Wake(q);
}

// Builds the MK_ flags from the asynchronous key state, so a button's state must be updated before
// its message is routed. A left press with Ctrl held gives MK_LBUTTON | MK_CONTROL, which is 9.
WPARAM MouseKeysLocked(const State& s) {
    WPARAM k = 0;
    if (Down(s.asyncKeys, VK_LBUTTON)) k |= MK_LBUTTON;
    if (Down(s.asyncKeys, VK_RBUTTON)) k |= MK_RBUTTON;
    if (Down(s.asyncKeys, VK_MBUTTON)) k |= MK_MBUTTON;
    if (Down(s.asyncKeys, VK_SHIFT)) k |= MK_SHIFT;
    if (Down(s.asyncKeys, VK_CONTROL)) k |= MK_CONTROL;
    return k;
}

// Right and bottom are exclusive: a rectangle from 0 to 100 holds 99 but not 100, and an empty one
// holds no point.
bool PointIn(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Whether the cursor is where a tracked window wants it: in its client area, or in
// its non-client area for TME_NONCLIENT.
bool OverTracked(Window* t, Window* under, POINT pt, bool nonClient) {
    // If another window or none is under the cursor, the cursor counts as outside both areas of
    // the tracked window.
    if (under != t) return false;
    const bool inClient = PointIn(ClientRectOnScreen(t), pt);
    return nonClient ? !inClient : inClient;
}

// Runs on a routed mouse move and looks at every queue, since one move can leave a window of a
// different thread than the one receiving it. Leaves are posted here; for hovers only the start of
// the wait is adjusted.
void CheckTrackingLocked(State& s, Window* under) {
    const uint64_t now = ClockTickMs();
    for (auto& [tid, q] : s.queues) {
        MouseTracking& tr = q->track;
        if (!tr.hwnd) continue;
        Window* t = Win(tr.hwnd);
        // The tracked window no longer exists, so the request is dropped without a message.
        if (!t) {
            tr = MouseTracking{};
            continue;
        }
        const bool nc = (tr.flags & TME_NONCLIENT) != 0;
        const bool over = OverTracked(t, under, s.cursorPos, nc);
        // A leave is reported once. The reset must follow the push, which still reads tr.hwnd, and
        // it drops a pending hover as well.
        if ((tr.flags & TME_LEAVE) && !over) {
            q->posted.push_back(MSG{tr.hwnd, nc ? (UINT)WM_NCMOUSELEAVE : (UINT)WM_MOUSELEAVE, 0, 0,
                                    (DWORD)now, s.cursorPos});
            tr = MouseTracking{};
            Wake(q);
            continue;
        }
        if ((tr.flags & TME_HOVER) && over) {
            const POINT p = s.cursorPos;
            const LONG hw = (LONG)s.hoverWidth / 2, hh = (LONG)s.hoverHeight / 2;
            // The hover wait restarts once the cursor leaves a box around the point where it
            // began. With a width of 4 and a start at x = 100, 98 to 102 keep the wait running,
            // while 103 becomes the new centre with a new start time.
            if (p.x < tr.hoverPoint.x - hw || p.x > tr.hoverPoint.x + hw ||
                p.y < tr.hoverPoint.y - hh || p.y > tr.hoverPoint.y + hh) {
                tr.hoverPoint = p;
                tr.hoverStart = now;
                Wake(q);
            }
        }
    }
}

// The smallest rectangle around all monitors; one spanning -1280 to 0 beside one spanning 0 to
// 1920 gives -1280 to 1920. The list must not be empty, because the first monitor is the starting
// value. With monitors of unequal size the result can include points that lie on none of them.
RECT VirtualScreen(const State& s) {
    RECT v = s.monitors[0].monitor;
    for (const DisplayMonitor& m : s.monitors) {
        if (m.monitor.left < v.left) v.left = m.monitor.left;
        if (m.monitor.top < v.top) v.top = m.monitor.top;
        if (m.monitor.right > v.right) v.right = m.monitor.right;
        if (m.monitor.bottom > v.bottom) v.bottom = m.monitor.bottom;
    }
    return v;
}

// Picks the window for a mouse message and queues it there. Position and buttons are read from the
// shared state, so callers must update both first. The wheel value is used only for the two wheel
// messages.
void RouteMouseLocked(State& s, UINT msg, SHORT wheel) {
    const DWORD time = (DWORD)ClockTickMs();
    if (msg == WM_MOUSEWHEEL || msg == WM_MOUSEHWHEEL) {
        // The wheel goes to the focus window.
        Window* target = nullptr;
        // The focus window is preferred, then the active window of the same queue; the window
        // under the cursor is only a last resort.
        if (Queue* q = KeyboardQueue(s)) target = Win(q->focus) ? Win(q->focus) : Win(q->active);
        if (!target) target = WindowFromPointLocked(s.cursorPos, nullptr);
        if (!target || !target->queue) return;
        InputMsg in;
        in.msg = msg;
        in.hwnd = target->handle;
        // The high word carries the signed wheel distance and the low word the keys: 120 with Ctrl
        // held is 0x00780008.
        in.wParam = MAKEWPARAM((WORD)MouseKeysLocked(s), (WORD)wheel);
        in.pt = s.cursorPos;
        in.time = time;
        PushInputLocked(target->queue, in);
        return;
    }
    bool disabledTop = false;
    Window* under = WindowFromPointLocked(s.cursorPos, &disabledTop);
    // Tracking goes by the window under the cursor even while another has the capture. It must run
    // before the return below, so that a leave is still posted when no window takes the move
    // itself.
    if (msg == WM_MOUSEMOVE) CheckTrackingLocked(s, disabledTop ? nullptr : under);
    Window* capture = Win(s.capture);
    // Capture overrides the hit test, so a capturing window also gets input when disabledTop is
    // set; without capture that input is dropped.
    Window* target = capture ? capture : (disabledTop ? nullptr : under);
    if (!target || !target->queue) return;
    InputMsg in;
    in.msg = msg;
    in.hwnd = target->handle;
    in.wParam = MouseKeysLocked(s);
    in.pt = s.cursorPos;
    in.time = time;
    in.captured = capture != nullptr;
    PushInputLocked(target->queue, in);
}

// Keeps the cursor inside the virtual screen. The right and bottom edges are exclusive, so a
// screen from 0 to 1920 allows x up to 1919.
void MoveCursorLocked(State& s, LONG x, LONG y) {
    const RECT v = VirtualScreen(s);
    if (x < v.left) x = v.left;
    if (x >= v.right) x = v.right - 1;
    if (y < v.top) y = v.top;
    if (y >= v.bottom) y = v.bottom - 1;
    // No message is sent if the position after clamping is unchanged, for example when pushing
    // further against a screen edge.
    if (x == s.cursorPos.x && y == s.cursorPos.y) return;
    // Must be stored before routing, which takes the hit test point and the message position from
    // here.
    s.cursorPos = POINT{x, y};
    RouteMouseLocked(s, WM_MOUSEMOVE, 0);
}

// Turns one key event into a queued message: it settles the virtual key, updates the asynchronous
// state, then builds the message and lParam. The caller holds the lock.
void InjectKeyLocked(State& s, UINT vk, UINT scan, DWORD flags) {
    WCHAR packet = 0;
    // For Unicode input the character arrives in the scan field. It travels in packetChar beside
    // VK_PACKET, and TranslateMessage later turns it into a character message.
    if (flags & KEYEVENTF_UNICODE) {
        packet = (WCHAR)scan;
        vk = VK_PACKET;
        scan = 0;
    } else if (flags & KEYEVENTF_SCANCODE) {
        // The caller's virtual key is ignored and looked up from the low byte of the scan code and
        // the extended flag: 0x1D gives VK_CONTROL, or VK_RCONTROL when extended. An unknown code
        // is dropped before any key state changes.
        vk = 0;
        for (const KeyScan& k : kScans)
            if (k.scan == (scan & 0xFF) && k.extended == ((flags & KEYEVENTF_EXTENDEDKEY) != 0)) {
                vk = k.vk;
                break;
            }
        if (!vk) return;
    }
    vk &= 0xFF;
    // Modifiers have two identities: the generic key goes into wParam, while the left or right key
    // travels in the side field. Both are marked in the key state, so either can be queried.
    UINT generic = vk, side = 0;
    bool extended = (flags & KEYEVENTF_EXTENDEDKEY) != 0;
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        generic = VK_SHIFT;
        side = vk;
        break;
    case VK_LCONTROL:
    case VK_RCONTROL:
        generic = VK_CONTROL;
        side = vk;
        break;
    case VK_LMENU:
    case VK_RMENU:
        generic = VK_MENU;
        side = vk;
        break;
    case VK_SHIFT:
        side = VK_LSHIFT;
        break;
    case VK_CONTROL:
        side = extended ? VK_RCONTROL : VK_LCONTROL;
        break;
    case VK_MENU:
        side = extended ? VK_RMENU : VK_LMENU;
        break;
    default:
        break;
    }
    const bool up = (flags & KEYEVENTF_KEYUP) != 0;
    bool ext = false;
    // A scan code from the caller is kept. Otherwise the side key is looked up first, so that
    // right Shift gets 0x36 and not the 0x2A of the generic key. The lookup can also add the
    // extended flag, as for VK_LEFT.
    if (!scan) scan = ScanCodeOfKey(side ? side : generic, &ext);
    extended = extended || ext;
    // Must be read before the state changes below; afterwards a first press would look like a
    // repeat in bit 30.
    const bool wasDown = Down(s.asyncKeys, generic);
    auto set = [&](UINT k) {
        if (!k) return;
        if (up) {
            s.asyncKeys[k] &= (BYTE)~0x80;
        } else {
            // The toggle flips only on the change from up to down, so auto-repeat leaves it alone.
            // Caps Lock goes 0x00, 0x81 on press, 0x01 on release, 0x80 on the next press, then
            // 0x00.
            if (!(s.asyncKeys[k] & 0x80)) s.asyncKeys[k] ^= 1;
            s.asyncKeys[k] |= 0x80;
        }
    };
    set(generic);
    set(side);
    // The generic key is tested too, because on release the state of Alt has just been cleared and
    // its own key-up must still count as a system key.
    const bool alt = generic == VK_MENU || Down(s.asyncKeys, VK_MENU);
    const bool ctrl = Down(s.asyncKeys, VK_CONTROL);
    // Alt makes a key a system key unless Ctrl is also held; F10 is one even without Alt.
    const bool sys = (alt && !ctrl) || (generic == VK_F10 && !ctrl);
    const UINT msg = up ? (sys ? WM_SYSKEYUP : WM_KEYUP) : (sys ? WM_SYSKEYDOWN : WM_KEYDOWN);
    // Packs repeat count 1, the scan code from bit 16, extended in bit 24, Alt in bit 29,
    // previously down in bit 30 and release in bit 31. A first press of A (scan 0x1E) gives
    // 0x001E0001, its release 0xC01E0001.
    const DWORD lParam = 1u | ((scan & 0xFF) << 16) | (extended ? 1u << 24 : 0u) |
                         (sys && alt ? 1u << 29 : 0u) | ((up || wasDown) ? 1u << 30 : 0u) |
                         (up ? 1u << 31 : 0u);
    Queue* q = KeyboardQueue(s);
    // The asynchronous state has already changed at this point, even though no thread receives the
    // message.
    if (!q) return;
    InputMsg in;
    in.msg = msg;
    in.wParam = generic;
    // Going through LONG sign-extends bit 31 where LPARAM is 64 bits wide.
    in.lParam = (LPARAM)(LONG)lParam;
    in.pt = s.cursorPos;
    in.time = (DWORD)ClockTickMs();
    in.packetChar = packet;
    in.side = side;
    PushInputLocked(q, in);
}

// One event may combine several actions. The move is handled first, then the buttons in table
// order, then the wheel, so a click sent along with a move lands at the new position.
void InjectMouseLocked(State& s, const MOUSEINPUT& mi) {
    if (mi.dwFlags & MOUSEEVENTF_MOVE) {
        LONG x = s.cursorPos.x + mi.dx, y = s.cursorPos.y + mi.dy;
        if (mi.dwFlags & MOUSEEVENTF_ABSOLUTE) {
            const RECT r =
                (mi.dwFlags & MOUSEEVENTF_VIRTUALDESK) ? VirtualScreen(s) : s.monitors[0].monitor;
            // Absolute coordinates divide the screen into 65536 steps: on a 1920 wide monitor
            // starting at 0, 32768 gives 960 and 65535 gives 1919. The product is taken in 64 bits
            // so that large values do not overflow.
            x = r.left + (LONG)(((int64_t)mi.dx * (r.right - r.left)) / 65536);
            y = r.top + (LONG)(((int64_t)mi.dy * (r.bottom - r.top)) / 65536);
        }
        MoveCursorLocked(s, x, y);
    }
    struct Button {
        DWORD flag;
        UINT vk;
        UINT msg;
        bool up;
    };
    static const Button kButtons[] = {
        {MOUSEEVENTF_LEFTDOWN, VK_LBUTTON, WM_LBUTTONDOWN, false},
        {MOUSEEVENTF_LEFTUP, VK_LBUTTON, WM_LBUTTONUP, true},
        {MOUSEEVENTF_RIGHTDOWN, VK_RBUTTON, WM_RBUTTONDOWN, false},
        {MOUSEEVENTF_RIGHTUP, VK_RBUTTON, WM_RBUTTONUP, true},
        {MOUSEEVENTF_MIDDLEDOWN, VK_MBUTTON, WM_MBUTTONDOWN, false},
        {MOUSEEVENTF_MIDDLEUP, VK_MBUTTON, WM_MBUTTONUP, true},
    };
    for (const Button& b : kButtons) {
        if (!(mi.dwFlags & b.flag)) continue;
        // The state changes before routing, so a left press carries MK_LBUTTON in its own message
        // and the release no longer does.
        if (b.up)
            s.asyncKeys[b.vk] &= (BYTE)~0x80;
        else
            s.asyncKeys[b.vk] |= 0x80;
        RouteMouseLocked(s, b.msg, 0);
    }
    if (mi.dwFlags & MOUSEEVENTF_WHEEL) RouteMouseLocked(s, WM_MOUSEWHEEL, (SHORT)mi.mouseData);
    if (mi.dwFlags & MOUSEEVENTF_HWHEEL) RouteMouseLocked(s, WM_MOUSEHWHEEL, (SHORT)mi.mouseData);
}

// Thread id 0 stands for the thread of the foreground window; the result is null when there is no
// such window.
Queue* GuiQueue(State& s, DWORD tid) {
    if (!tid) {
        Window* fg = Win(s.foreground);
        return fg ? fg->queue : nullptr;
    }
    return QueueOfThread(tid);
}

} // namespace

// Returns 0 for a key without an entry. The extended pointer may be null; otherwise it is written
// in both cases, so callers need not initialise it.
UINT ScanCodeOfKey(UINT vk, bool* extended) {
    for (const KeyScan& k : kScans) {
        if (k.vk == vk) {
            if (extended) *extended = k.extended;
            return k.scan;
        }
    }
    if (extended) *extended = false;
    return 0;
}

// Gives the character for a key under the given 256-byte key state, or 0 if it has none. Alt alone
// does not suppress it, so Alt+F yields 'f', which TranslateMessage can post as WM_SYSCHAR.
WCHAR CharFromKey(UINT vk, const BYTE* keys) {
    const bool shift = Down(keys, VK_SHIFT);
    // Caps Lock counts by its toggle bit, not by whether the key is held.
    const bool caps = (keys[VK_CAPITAL] & 1) != 0;
    const bool ctrl = Down(keys, VK_CONTROL);
    const bool alt = Down(keys, VK_MENU);
    if (ctrl && alt) return 0; // no AltGr characters on a US layout
    if (ctrl) {
        // Ctrl with a letter gives control codes 1 to 26: Ctrl+C is 'C' - 'A' + 1 = 3.
        if (vk >= 'A' && vk <= 'Z') return (WCHAR)(vk - 'A' + 1);
        switch (vk) {
        case VK_OEM_4:
            return 0x1B;
        case VK_OEM_5:
            return 0x1C;
        case VK_OEM_6:
            return 0x1D;
        case VK_RETURN:
            return 0x0A;
        case VK_BACK:
            return 0x7F;
        case VK_SPACE:
            return u' ';
        case VK_CANCEL:
            return 0x03;
        case '6':
            return shift ? 0x1E : 0;
        case VK_OEM_MINUS:
            return shift ? 0x1F : 0;
        default:
            return 0;
        }
    }
    // Shift and Caps Lock cancel each other out for letters. Virtual keys equal the capitals, so
    // adding 32 gives lower case: 65 'A' becomes 97 'a'.
    if (vk >= 'A' && vk <= 'Z') return (WCHAR)((shift != caps) ? vk : vk + 32);
    if (vk >= '0' && vk <= '9') return (WCHAR)(shift ? kShiftedDigits[vk - '0'] : (char)vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return (WCHAR)(u'0' + (vk - VK_NUMPAD0));
    switch (vk) {
    case VK_SPACE:
        return u' ';
    case VK_RETURN:
        return u'\r';
    case VK_BACK:
        return 0x08;
    case VK_TAB:
        return u'\t';
    case VK_ESCAPE:
        return 0x1B;
    case VK_MULTIPLY:
        return u'*';
    case VK_ADD:
        return u'+';
    case VK_SUBTRACT:
        return u'-';
    case VK_DECIMAL:
        return u'.';
    case VK_DIVIDE:
        return u'/';
    default:
        break;
    }
    for (const OemKey& o : kOem)
        if (o.vk == vk) return (WCHAR)(shift ? o.shifted : o.plain);
    return 0;
}

// The handle is a computed number with no allocation behind it, so there is nothing to release.
HCURSOR SystemCursor(UINT id) {
    return (HCURSOR)(kCursorBase | id);
}

} // namespace xeport::ui

using namespace xeport::ui;
using xeport::ClockTickMs;

// Posts a character message for a key-down, using the calling thread's own key state and not the
// asynchronous one. The return value says that a key message was recognised, so it is TRUE for
// releases and for keys without a character too.
BOOL TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    const UINT m = msg->message;
    if (m == WM_KEYUP || m == WM_SYSKEYUP) return TRUE;
    if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN) return FALSE;
    State& s = S();
    Lock lock(s.mu);
    Queue* q = ThreadQueue(lock);
    const UINT vk = (UINT)msg->wParam & 0xFF;
    const WCHAR ch = vk == VK_PACKET ? q->packetChar : CharFromKey(vk, q->keys);
    if (ch)
        q->posted.push_back(MSG{msg->hwnd, m == WM_SYSKEYDOWN ? (UINT)WM_SYSCHAR : (UINT)WM_CHAR,
                                (WPARAM)ch, msg->lParam, msg->time, msg->pt});
    return TRUE;
}

SHORT GetKeyState(int vk) {
    Lock lock(S().mu);
    const BYTE k = ThreadQueue(lock)->keys[vk & 0xFF];
    // A held key sets the sign bit, so callers can test for a negative value, and bit 0 is the
    // toggle: held and toggled gives 0xFF81.
    return (SHORT)(((k & 0x80) ? 0xFF80 : 0) | (k & 1));
}

// Reads the state shared by all threads, which changes at injection, before a thread has read the
// message. Only the held bit is reported, not the toggle.
SHORT GetAsyncKeyState(int vk) {
    Lock lock(S().mu);
    return (S().asyncKeys[vk & 0xFF] & 0x80) ? (SHORT)0x8000 : (SHORT)0;
}

// The buffer must have room for 256 bytes.
BOOL GetKeyboardState(BYTE* state) {
    if (!state) return FALSE;
    Lock lock(S().mu);
    const Queue* q = ThreadQueue(lock);
    for (int i = 0; i < 256; ++i) state[i] = q->keys[i];
    return TRUE;
}

// Replaces the state of the calling thread's queue only; GetAsyncKeyState does not see the change.
// The caller must supply 256 bytes.
BOOL SetKeyboardState(const BYTE* state) {
    if (!state) return FALSE;
    Lock lock(S().mu);
    Queue* q = ThreadQueue(lock);
    for (int i = 0; i < 256; ++i) q->keys[i] = state[i];
    return TRUE;
}

UINT MapVirtualKeyW(UINT code, UINT mapType) {
    switch (mapType) {
    case MAPVK_VK_TO_VSC:
        return ScanCodeOfKey(code, nullptr);
    case MAPVK_VSC_TO_VK:
    case MAPVK_VSC_TO_VK_EX:
        for (const KeyScan& k : kScans) {
            // Extended entries are passed over, so 0x47 maps to VK_NUMPAD7 and not to VK_HOME.
            if (k.scan != code || k.extended) continue;
            // Shift, Ctrl and Alt have a generic and a left entry for one code. The plain mapping
            // skips the left one and the EX mapping the generic one: 0x2A gives VK_SHIFT or
            // VK_LSHIFT.
            if (mapType == MAPVK_VSC_TO_VK &&
                (k.vk == VK_LSHIFT || k.vk == VK_LCONTROL || k.vk == VK_LMENU))
                continue;
            if (mapType == MAPVK_VSC_TO_VK_EX &&
                (k.vk == VK_SHIFT || k.vk == VK_CONTROL || k.vk == VK_MENU))
                continue;
            return k.vk;
        }
        return 0;
    case MAPVK_VK_TO_CHAR: {
        // A state with no key down or toggled yields the unshifted character; letters are then
        // raised to capitals, so the A key returns 65.
        const BYTE none[256] = {};
        const WCHAR c = CharFromKey(code, none);
        return c >= u'a' && c <= u'z' ? (UINT)(c - 32) : c;
    }
    default:
        return 0;
    }
}

// Injects the whole batch under one lock, so input from other threads cannot fall between its
// events. It stops at the first entry of an unhandled type and returns how many came before it.
UINT SendInput(UINT count, const INPUT* inputs, int size) {
    if (!inputs || size != (int)sizeof(INPUT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    State& s = S();
    Lock lock(s.mu);
    UINT done = 0;
    for (; done < count; ++done) {
        const INPUT& in = inputs[done];
        if (in.type == INPUT_KEYBOARD)
            InjectKeyLocked(s, in.ki.wVk, in.ki.wScan, in.ki.dwFlags);
        else if (in.type == INPUT_MOUSE)
            InjectMouseLocked(s, in.mi);
        else
            break;
    }
    return done;
}

void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extraInfo) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = scan;
    in.ki.dwFlags = flags;
    in.ki.dwExtraInfo = extraInfo;
    SendInput(1, &in, (int)sizeof in);
}

BOOL GetCursorPos(LPPOINT pt) {
    if (!pt) return FALSE;
    Lock lock(S().mu);
    *pt = S().cursorPos;
    return TRUE;
}

// Takes the same path as injected movement: the position is clamped, and a change sends
// WM_MOUSEMOVE and checks tracking.
BOOL SetCursorPos(int x, int y) {
    State& s = S();
    Lock lock(s.mu);
    MoveCursorLocked(s, x, y);
    return TRUE;
}

// Each queue holds a single tracking request. A call for the same window adds to it, while one for
// another window replaces it.
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme) {
    if (!tme || tme->cbSize != sizeof(TRACKMOUSEEVENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    State& s = S();
    Lock lock(s.mu);
    Queue* q = ThreadQueue(lock);
    MouseTracking& tr = q->track;
    if (tme->dwFlags & TME_QUERY) {
        // A window that has since been destroyed is reported as no tracking at all.
        tme->dwFlags = Win(tr.hwnd) ? tr.flags : 0;
        tme->hwndTrack = Win(tr.hwnd) ? tr.hwnd : nullptr;
        tme->dwHoverTime = tr.hoverTime;
        return TRUE;
    }
    Window* w = OwnWindowOrError(tme->hwndTrack, lock);
    if (!w) return FALSE;
    const DWORD kinds = tme->dwFlags & (TME_HOVER | TME_LEAVE);
    if (tme->dwFlags & TME_CANCEL) {
        // Cancelling for a window that is not tracked succeeds and changes nothing. Otherwise only
        // the named kinds are removed, and the record is cleared when neither hover nor leave
        // remains.
        if (tr.hwnd == tme->hwndTrack) {
            tr.flags &= ~kinds;
            if (!(tr.flags & (TME_HOVER | TME_LEAVE))) tr = MouseTracking{};
        }
        return TRUE;
    }
    if (tr.hwnd != tme->hwndTrack) tr = MouseTracking{};
    tr.hwnd = tme->hwndTrack;
    // Earlier hover and leave requests are kept, but the choice between client and non-client area
    // comes from the newest call alone.
    tr.flags = (tr.flags & (TME_HOVER | TME_LEAVE)) | kinds | (tme->dwFlags & TME_NONCLIENT);
    if (kinds & TME_HOVER) {
        tr.hoverTime = tme->dwHoverTime == HOVER_DEFAULT ? s.hoverTime : tme->dwHoverTime;
        tr.hoverStart = ClockTickMs();
        tr.hoverPoint = s.cursorPos;
    }
    // Asking for a leave while the cursor is already elsewhere gets it at once.
    const bool nc = (tr.flags & TME_NONCLIENT) != 0;
    if ((kinds & TME_LEAVE) &&
        !OverTracked(w, WindowFromPointLocked(s.cursorPos, nullptr), s.cursorPos, nc)) {
        q->posted.push_back(MSG{tr.hwnd, nc ? (UINT)WM_NCMOUSELEAVE : (UINT)WM_MOUSELEAVE, 0, 0,
                                (DWORD)ClockTickMs(), s.cursorPos});
        // The leave has been delivered, so only a hover request may stay pending.
        tr.flags &= ~TME_LEAVE;
        if (!(tr.flags & TME_HOVER)) tr = MouseTracking{};
    }
    Wake(q);
    return TRUE;
}

UINT GetDoubleClickTime() {
    Lock lock(S().mu);
    return S().doubleClickTime;
}

BOOL SetDoubleClickTime(UINT ms) {
    Lock lock(S().mu);
    // Zero restores the default of 500 ms.
    S().doubleClickTime = ms ? ms : 500;
    return TRUE;
}

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
    Lock lock(S().mu);
    Queue* q = ThreadQueue(lock);
    if (!OwnWindowOrError(hwnd, lock)) return FALSE;
    // Replaces any caret the thread already had. Sizes below 1 become 1, and the hide count starts
    // at 1, so one ShowCaret call is needed before it counts as shown.
    q->caret = Caret{hwnd, width > 0 ? width : 1, height > 0 ? height : 1, POINT{0, 0}, 1};
    return TRUE;
}

BOOL DestroyCaret() {
    Lock lock(S().mu);
    Queue* q = ThreadQueue(lock);
    const bool had = q->caret.hwnd != nullptr;
    q->caret = Caret{};
    return had;
}

namespace {

// Show and hide calls nest: two HideCaret calls need two ShowCaret calls. The count stops at 0, so
// surplus shows are not saved up against a later hide. A null hwnd means whichever caret the
// thread owns.
BOOL ChangeCaretHiding(HWND hwnd, int delta) {
    Lock lock(S().mu);
    Caret& c = ThreadQueue(lock)->caret;
    if (!c.hwnd || (hwnd && hwnd != c.hwnd)) return FALSE;
    c.hideCount = c.hideCount + delta < 0 ? 0 : c.hideCount + delta;
    return TRUE;
}

} // namespace

BOOL ShowCaret(HWND hwnd) {
    return ChangeCaretHiding(hwnd, -1);
}

BOOL HideCaret(HWND hwnd) {
    return ChangeCaretHiding(hwnd, 1);
}

BOOL SetCaretPos(int x, int y) {
    Lock lock(S().mu);
    Caret& c = ThreadQueue(lock)->caret;
    if (!c.hwnd) return FALSE;
    c.pos = POINT{x, y};
    return TRUE;
}

BOOL GetCaretPos(LPPOINT pt) {
    if (!pt) return FALSE;
    Lock lock(S().mu);
    *pt = ThreadQueue(lock)->caret.pos;
    return TRUE;
}

UINT GetCaretBlinkTime() {
    Lock lock(S().mu);
    return S().caretBlinkTime;
}

BOOL SetCaretBlinkTime(UINT ms) {
    Lock lock(S().mu);
    S().caretBlinkTime = ms;
    return TRUE;
}

BOOL GetGUIThreadInfo(DWORD threadId, LPGUITHREADINFO info) {
    if (!info || info->cbSize != sizeof(GUITHREADINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    State& s = S();
    Lock lock(s.mu);
    Queue* q = GuiQueue(s, threadId);
    if (!q) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    // Handles stored in the queue can outlive their windows, so dead ones are reported as null.
    auto live = [](HWND h) { return Win(h) ? h : nullptr; };
    info->flags = 0;
    info->hwndActive = live(q->active);
    info->hwndFocus = live(q->focus);
    Window* cap = Win(s.capture);
    // Capture is kept once for all threads, so it is reported only if the capturing window belongs
    // to the requested queue.
    info->hwndCapture = cap && cap->queue == q ? s.capture : nullptr;
    info->hwndMenuOwner = nullptr;
    info->hwndMoveSize = nullptr;
    info->hwndCaret = live(q->caret.hwnd);
    const Caret& c = q->caret;
    // Position plus size: a 2 by 16 caret at (10, 20) gives (10, 20, 12, 36).
    info->rcCaret = RECT{c.pos.x, c.pos.y, c.pos.x + c.width, c.pos.y + c.height};
    if (info->hwndCaret && c.hideCount == 0) info->flags |= GUI_CARETBLINKING;
    return TRUE;
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    // The cast is meaningful only when name holds an integer id, so IS_INTRESOURCE has to be
    // tested along with the range; a string pointer could match by its low bits.
    const UINT id = (UINT)(uintptr_t)name;
    if (!instance && IS_INTRESOURCE(name) &&
        ((id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32651 && id != 32647))) {
        return SystemCursor(id);
    }
    if (instance)
        return (HCURSOR)LoadImageW(instance, name, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    const UINT id = (UINT)(uintptr_t)name;
    if (!instance && IS_INTRESOURCE(name) && id >= 32512 && id <= 32517)
        return (HICON)(kIconBase | id);
    if (instance)
        return (HICON)LoadImageW(instance, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

// Returns the previous handle so that the caller can restore it.
HCURSOR SetCursor(HCURSOR cursor) {
    Lock lock(S().mu);
    HCURSOR old = S().cursor;
    S().cursor = cursor;
    NoteCursorLocked();
    return old;
}

HCURSOR GetCursor() {
    Lock lock(S().mu);
    return S().cursor;
}

// The counter is not clamped in either direction, so each hide needs its own show. The new count
// is returned.
int ShowCursor(BOOL show) {
    Lock lock(S().mu);
    const int count = show ? ++S().cursorShow : --S().cursorShow;
    NoteCursorLocked();
    return count;
}

namespace xeport {

void InputKey(WORD vk, bool up) {
    State& s = S();
    Lock lock(s.mu);
    // Scan code 0 makes InjectKeyLocked look the code up from the virtual key.
    InjectKeyLocked(s, vk, 0, up ? KEYEVENTF_KEYUP : 0);
}

// Press and release are injected under one lock, so no other input can come between them.
void InputChar(WCHAR ch) {
    State& s = S();
    Lock lock(s.mu);
    InjectKeyLocked(s, 0, ch, KEYEVENTF_UNICODE);
    InjectKeyLocked(s, 0, ch, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP);
}

void InputMouseMove(int x, int y) {
    State& s = S();
    Lock lock(s.mu);
    MoveCursorLocked(s, x, y);
}

// Buttons are named by their virtual key codes; any other value returns without effect.
void InputMouseButton(int button, bool up) {
    MOUSEINPUT mi{};
    switch (button) {
    case VK_LBUTTON:
        mi.dwFlags = up ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_LEFTDOWN;
        break;
    case VK_RBUTTON:
        mi.dwFlags = up ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_RIGHTDOWN;
        break;
    case VK_MBUTTON:
        mi.dwFlags = up ? MOUSEEVENTF_MIDDLEUP : MOUSEEVENTF_MIDDLEDOWN;
        break;
    default:
        return;
    }
    State& s = S();
    Lock lock(s.mu);
    InjectMouseLocked(s, mi);
}

void InputMouseWheel(int delta, bool horizontal) {
    MOUSEINPUT mi{};
    mi.dwFlags = horizontal ? MOUSEEVENTF_HWHEEL : MOUSEEVENTF_WHEEL;
    // A negative delta survives the unsigned field because InjectMouseLocked narrows it to SHORT:
    // -120 is stored as 0xFFFFFF88 and read back as -120.
    mi.mouseData = (DWORD)delta;
    State& s = S();
    Lock lock(s.mu);
    InjectMouseLocked(s, mi);
}

// Reverses SystemCursor: 0x7F007F00 gives 32512. Null and handles with other upper bits give 0.
UINT CursorResourceId(HCURSOR cursor) {
    const uintptr_t v = (uintptr_t)cursor;
    return (v & ~(uintptr_t)0xFFFF) == kCursorBase ? (UINT)(v & 0xFFFF) : 0;
}

} // namespace xeport
