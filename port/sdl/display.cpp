// The SDL2 backend: each visible top-level window is a borderless SDL window at the
// same place on the screen, painted from the window's surface through SDL's window
// framebuffer; SDL's events become the layer's injected input. The native window
// carries the window's title and icon, stays on top with WS_EX_TOPMOST, has a task
// bar entry only when the window should have one, and a popup (an owned window
// without caption: menus, drop-downs, tips) is an override window that is never
// focused. What the window manager does to a native window (closing, minimising,
// maximising, restoring) comes back to the layer's window as its system command.
// A foreign window (a wrap of another program's window, xeport/foreign.h) is an X11
// child window made inside that program's window and handed to SDL, so its input
// comes as any window's; the other window's moves and resizes come back to the
// layer as the wrap's new place.
//
// Only the display thread talks to SDL and the X server. Under X11 it sleeps on the
// server's connection and an event counter of its own, which Wake bumps from any
// thread: SDL's own wake from another thread is an event sent through a second
// connection to one of our windows, which the display thread may be destroying at
// that moment; the server then refuses the send (BadWindow) and Xlib ends the
// process when SDL closes that connection.
#include <SDL.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include <xeport/display.h>
#include <xeport/icon.h>
#include <xeport/imm.h>
#include <xeport/shellapi.h>
#include <xeport/sysparams.h>
#include <xeport/user.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/utf.h>
#include <xeport/wingdi.h>

namespace xeport::display {

namespace {

struct ScanVk {
    SDL_Scancode scan;
    BYTE vk;
};

const ScanVk kKeys[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN},       {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    {SDL_SCANCODE_BACKSPACE, VK_BACK},      {SDL_SCANCODE_TAB, VK_TAB},
    {SDL_SCANCODE_SPACE, VK_SPACE},         {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},     {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},  {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5},     {SDL_SCANCODE_SEMICOLON, VK_OEM_1},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},    {SDL_SCANCODE_GRAVE, VK_OEM_3},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA},     {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},
    {SDL_SCANCODE_SLASH, VK_OEM_2},         {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT}, {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL},
    {SDL_SCANCODE_PAUSE, VK_PAUSE},         {SDL_SCANCODE_INSERT, VK_INSERT},
    {SDL_SCANCODE_HOME, VK_HOME},           {SDL_SCANCODE_PAGEUP, VK_PRIOR},
    {SDL_SCANCODE_DELETE, VK_DELETE},       {SDL_SCANCODE_END, VK_END},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT},       {SDL_SCANCODE_RIGHT, VK_RIGHT},
    {SDL_SCANCODE_LEFT, VK_LEFT},           {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_UP, VK_UP},               {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},   {SDL_SCANCODE_KP_PLUS, VK_ADD},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN},     {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0},        {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
    {SDL_SCANCODE_APPLICATION, VK_APPS},    {SDL_SCANCODE_LCTRL, VK_LCONTROL},
    {SDL_SCANCODE_LSHIFT, VK_LSHIFT},       {SDL_SCANCODE_LALT, VK_LMENU},
    {SDL_SCANCODE_LGUI, VK_LWIN},           {SDL_SCANCODE_RCTRL, VK_RCONTROL},
    {SDL_SCANCODE_RSHIFT, VK_RSHIFT},       {SDL_SCANCODE_RALT, VK_RMENU},
    {SDL_SCANCODE_RGUI, VK_RWIN},           {SDL_SCANCODE_LANG1, VK_HANGUL},
    {SDL_SCANCODE_LANG2, VK_HANJA},
};

// SDL's scan codes (positions on a US keyboard) as virtual keys.
UINT VkOf(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
    if (sc == SDL_SCANCODE_0) return '0';
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return VK_F13 + (sc - SDL_SCANCODE_F13);
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return VK_NUMPAD1 + (sc - SDL_SCANCODE_KP_1);
    for (const ScanVk& k : kKeys)
        if (k.scan == sc) return k.vk;
    return 0;
}

// The native window that has the keyboard focus on the display of a window, and
// giving it back (X11 only; 0 and nothing elsewhere).
uintptr_t NativeFocus(SDL_Window* on);
void SetNativeFocus(SDL_Window* on, uintptr_t focus);

UINT CursorOf(UINT id) {
    switch (id) {
    case 32513:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514:
        return SDL_SYSTEM_CURSOR_WAIT;
    case 32515:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32640:
    case 32646:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32642:
        return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643:
        return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645:
        return SDL_SYSTEM_CURSOR_SIZENS;
    case 32648:
        return SDL_SYSTEM_CURSOR_NO;
    case 32649:
        return SDL_SYSTEM_CURSOR_HAND;
    case 32650:
        return SDL_SYSTEM_CURSOR_WAITARROW;
    default:
        return SDL_SYSTEM_CURSOR_ARROW;
    }
}

class SdlBackend : public DisplayBackend {
public:
    const char* Name() const override { return "sdl"; }

    bool Open() override {
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        // Under X11 surfaces go to the server as they are (shared memory or XPutImage):
        // no GL renderer in between to change or delay a pixel. Wayland has no such
        // path, so it keeps SDL's choice.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && std::strcmp(driver, "x11") == 0) {
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            OpenX11Wait();
        }
        m_wake = SDL_RegisterEvents(1);
        // The layer's monitors are the display's.
        const int n = SDL_GetNumVideoDisplays();
        std::vector<DisplayMonitor> mons;
        for (int i = 0; i < n && i < 8; ++i) {
            SDL_Rect b, u;
            if (SDL_GetDisplayBounds(i, &b) != 0) continue;
            if (SDL_GetDisplayUsableBounds(i, &u) != 0) u = b;
            mons.push_back(DisplayMonitor{RECT{b.x, b.y, b.x + b.w, b.y + b.h},
                                          RECT{u.x, u.y, u.x + u.w, u.y + u.h}});
        }
        if (!mons.empty()) SetDisplayMonitors(mons.data(), (int)mons.size());
        SDL_StartTextInput();
        return true;
    }

    void Close() override {
        for (auto& [h, n] : m_windows) Unmake(n);
        m_windows.clear();
        m_byId.clear();
        if (m_cursor) SDL_FreeCursor(m_cursor);
        m_cursor = nullptr;
        SDL_StopTextInput();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (m_wakeFd >= 0) close(m_wakeFd);
        m_wakeFd = -1;
        m_x11 = nullptr;
    }

    void Describe(HWND top, const DisplayTopLook& look) override {
        Native& n = m_windows[top];
        n.look = look;
        if (!n.win) return;
        Restyle(n);
    }

    void Place(HWND top, const RECT& r, bool visible) override {
        const int w = r.right - r.left > 0 ? r.right - r.left : 1;
        const int h = r.bottom - r.top > 0 ? r.bottom - r.top : 1;
        Native& n = m_windows[top];
        // What a native window is made as cannot change later: a new look of that
        // kind makes it anew.
        if (n.win && (n.madeKind != n.look.kind || n.madeTaskbar != n.look.taskbar)) Unmake(n);
        if (!n.win) {
            if (!visible) return;
            Make(top, n, r.left, r.top, w, h);
            return;
        }
        if (n.madeKind == DisplayTopLook::Foreign) {
            // Inside the other program's window only the size is the layer's.
            n.reported = RECT{r.left, r.top, r.left + w, r.top + h};
            int cw = 0, ch = 0;
            SDL_GetWindowSize(n.win, &cw, &ch);
            if (cw != w || ch != h) SDL_SetWindowSize(n.win, w, h);
            ShowForeign(n, visible);
            return;
        }
        if (n.look.show == SW_SHOWMINIMIZED) {
            // Minimised: the window manager keeps it (iconified) where it was.
            if (!n.minimized) {
                n.minimized = true;
                SDL_MinimizeWindow(n.win);
            }
            return;
        }
        if (n.minimized || n.managerMaximized) {
            n.minimized = false;
            n.managerMaximized = false;
            ++n.ownRestores;
            SDL_RestoreWindow(n.win);
        }
        SDL_SetWindowPosition(n.win, r.left, r.top);
        SDL_SetWindowSize(n.win, w, h);
        if (visible)
            SDL_ShowWindow(n.win);
        else
            SDL_HideWindow(n.win);
    }

    void Remove(HWND top) override {
        auto it = m_windows.find(top);
        if (it == m_windows.end()) return;
        Unmake(it->second);
        m_windows.erase(it);
    }

    void Present(HWND top, const RECT& area, const uint32_t* pixels, int stride) override {
        SDL_Window* win = WindowOf(top);
        if (!win) return;
        SDL_Surface* s = SDL_GetWindowSurface(win);
        if (!s) return;
        const int x0 = area.left < 0 ? 0 : area.left, y0 = area.top < 0 ? 0 : area.top;
        const int x1 = area.right < s->w ? area.right : s->w, y1 = area.bottom < s->h ? area.bottom : s->h;
        if (x1 <= x0 || y1 <= y0) return;
        if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
        const uint32_t* src = pixels + (size_t)(y0 - area.top) * (size_t)stride + (size_t)(x0 - area.left);
        auto* dst = (uint8_t*)s->pixels + (size_t)y0 * (size_t)s->pitch +
                    (size_t)x0 * s->format->BytesPerPixel;
        if (s->format->format == SDL_PIXELFORMAT_RGB888 || s->format->format == SDL_PIXELFORMAT_ARGB8888) {
            for (int y = y0; y < y1; ++y) {
                std::memcpy(dst, src, (size_t)(x1 - x0) * 4);
                dst += s->pitch;
                src += stride;
            }
        } else {
            SDL_ConvertPixels(x1 - x0, y1 - y0, SDL_PIXELFORMAT_RGB888, src, stride * 4,
                              s->format->format, dst, s->pitch);
        }
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        const SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
        SDL_UpdateWindowSurfaceRects(win, &rect, 1);
    }

    void ShowCursorShape(UINT id) override {
        if (!id) {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        SDL_Cursor* c = SDL_CreateSystemCursor((SDL_SystemCursor)CursorOf(id));
        if (c) {
            SDL_SetCursor(c);
            if (m_cursor) SDL_FreeCursor(m_cursor);
            m_cursor = c;
        }
        SDL_ShowCursor(SDL_ENABLE);
    }

    void ExportClipboardText(const std::u16string& text) override {
        m_exported = Utf16ToUtf8(text);
        SDL_SetClipboardText(m_exported.c_str());
    }

    bool ImportClipboardText(std::u16string* text) override {
        if (!m_clipboardChanged) return false;
        m_clipboardChanged = false;
        char* t = SDL_GetClipboardText();
        if (!t) return false;
        const bool differs = m_exported != t;
        if (differs) *text = Utf8ToUtf16(t);
        SDL_free(t);
        return differs;
    }

    void Pump(int ms) override {
        SDL_Event e;
        if (m_x11) {
            // What SDL holds already, else a wait for the server or a Wake; SDL itself is
            // only ever polled, so it never sends a wake of its own.
            bool any = false;
            while (SDL_PollEvent(&e)) {
                Handle(e);
                any = true;
            }
            if (!any) {
                WaitX11(ms);
                while (SDL_PollEvent(&e)) Handle(e);
            }
        } else {
            if (!(ms == kDisplayWaitForever ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, ms)))
                return;
            Handle(e);
            while (SDL_PollEvent(&e)) Handle(e);
        }
        m_dropEditing = false;
        if (m_dropBatch) {
            m_dropBatch = false;
            FinishDrop();
        }
        if (m_endPending) {
            // No text followed the empty composition: it ended without a result.
            m_endPending = false;
            m_composing = false;
            DisplayComposition(u"", 0);
        }
    }

    void SetCompositionRect(HWND, const RECT& area) override {
        SDL_Rect r{area.left, area.top, area.right - area.left, area.bottom - area.top};
        SDL_SetTextInputRect(&r);
    }

    // Restarting text input resets the native method, dropping its composition.
    void EndComposition() override {
        if (!m_composing && !m_endPending) return;
        m_composing = false;
        m_endPending = false;
        m_dropEditing = true;
        SDL_StopTextInput();
        SDL_StartTextInput();
    }

    void Wake() override {
        if (m_wakeFd >= 0) {
            const uint64_t one = 1;
            // A full counter is awake already.
            while (write(m_wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
            }
            return;
        }
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = m_wake;
        SDL_PushEvent(&e);
    }

    uintptr_t NativeHandle(HWND top) override;

private:
    // Under X11: the server's connection, learnt from a window made for the purpose,
    // and the counter Wake bumps; none when either is missing (SDL's wait then).
    void OpenX11Wait();
    // Sleeps until the server has sent something, Wake was called or ms passed.
    void WaitX11(int ms);

    HWND Of(Uint32 id) const {
        auto it = m_byId.find(id);
        return it == m_byId.end() ? nullptr : it->second;
    }

    // A layer window's native one and what it was made and last told as.
    struct Native {
        SDL_Window* win = nullptr;
        DisplayTopLook look;     // as last described
        DisplayTopLook::Kind madeKind = DisplayTopLook::Normal;
        bool madeTaskbar = true;
        std::u16string title;    // as given to the native window
        HICON icon = nullptr;
        bool topmost = false;
        uint32_t raised = 0;
        int flash = 0; // as last asked of the window manager
        uint32_t flashSerial = 0;
        bool minimized = false;       // asked of the window manager, or done by it
        bool managerMaximized = false; // the window manager maximised it
        int ownRestores = 0;          // restores asked that have not come back yet
        // A foreign window: its X11 child, the other program's window it lies in,
        // whether the child is mapped, and where the layer was last told it is.
        unsigned long child = 0;
        unsigned long parent = 0;
        bool shown = false;
        bool parentGone = false;
        RECT reported{};
    };

    SDL_Window* WindowOf(HWND h) const {
        auto it = m_windows.find(h);
        return it == m_windows.end() ? nullptr : it->second.win;
    }

    SDL_Window* AnyWindow() const {
        for (const auto& [h, n] : m_windows)
            if (n.win) return n.win;
        return nullptr;
    }

    void Make(HWND top, Native& n, int x, int y, int w, int h) {
        if (n.look.kind == DisplayTopLook::Foreign) {
            MakeForeign(top, n, RECT{x, y, x + w, y + h});
            return;
        }
        Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN;
        // Popups are override windows the window manager neither decorates nor
        // focuses, as a system's menus and tips are.
        if (n.look.kind == DisplayTopLook::Popup) flags |= SDL_WINDOW_POPUP_MENU;
        if (n.look.kind == DisplayTopLook::Tip) flags |= SDL_WINDOW_TOOLTIP;
        if (!n.look.taskbar || n.look.kind != DisplayTopLook::Normal) flags |= SDL_WINDOW_SKIP_TASKBAR;
        if (n.look.topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        // A popup shown takes no focus from the window that has it (SDL gives the
        // focus to a window it shows where no window manager would).
        const bool popup = n.look.kind != DisplayTopLook::Normal;
        SDL_Window* any = AnyWindow();
        const uintptr_t focus = popup && any ? NativeFocus(any) : 0;
        n.win = SDL_CreateWindow(Utf16ToUtf8(n.look.title).c_str(), x, y, w, h, flags);
        if (n.win && focus) SetNativeFocus(n.win, focus);
        if (!n.win) return;
        n.madeKind = n.look.kind;
        n.madeTaskbar = n.look.taskbar;
        n.title = n.look.title;
        n.topmost = n.look.topmost;
        n.raised = n.look.raised;
        n.minimized = n.managerMaximized = false;
        n.ownRestores = 0;
        n.icon = nullptr;
        SetIcon(n);
        // A flash asked before the native window existed is asked of it now.
        n.flash = 0;
        n.flashSerial = 0;
        if (n.look.flash) Restyle(n);
        m_byId[SDL_GetWindowID(n.win)] = top;
    }

    void Unmake(Native& n) {
        if (!n.win) return;
        m_byId.erase(SDL_GetWindowID(n.win));
        if (n.madeKind == DisplayTopLook::Foreign) {
            UnmakeForeign(n);
            return;
        }
        SDL_DestroyWindow(n.win);
        n.win = nullptr;
    }

    // A foreign window: an X11 child of the other program's window filling it, made
    // with SDL's connection, which also hears of the other window's changes; shown
    // and hidden without waiting for the server. Nothing shows under other drivers.
    void MakeForeign(HWND top, Native& n, const RECT& placed);
    void UnmakeForeign(Native& n);
    void ShowForeign(Native& n, bool visible);
    // Tells the layer where the other program's window lies on the screen now, when
    // that differs from where the layer has it: its place and, when the other window
    // changed size (or at first), its size; a place looked at again keeps the size
    // the layer gave the window.
    void ReportForeign(HWND top, Native& n, bool withSize);
    // An X event of SDL's connection (SDL_SYSWMEVENT): the other windows' changes.
    void ForeignXEvent(const SDL_SysWMmsg* msg);
    HWND OfParent(unsigned long parent) const {
        for (const auto& [h, n] : m_windows)
            if (n.win && n.parent == parent) return h;
        return nullptr;
    }

    // What of a new look a native window takes as it is.
    void Restyle(Native& n) {
        if (n.title != n.look.title) {
            n.title = n.look.title;
            SDL_SetWindowTitle(n.win, Utf16ToUtf8(n.title).c_str());
        }
        SetIcon(n);
        if (n.topmost != n.look.topmost) {
            n.topmost = n.look.topmost;
            SDL_SetWindowAlwaysOnTop(n.win, n.topmost ? SDL_TRUE : SDL_FALSE);
        }
        if (n.raised != n.look.raised) {
            n.raised = n.look.raised;
            // A popup is never focused: raising it alone keeps the focus where it is.
            // A raised window takes the keyboard as well; without a window manager to
            // ask, only the explicit request moves the server's input focus.
            if (n.madeKind == DisplayTopLook::Normal && !n.minimized) {
                SDL_RaiseWindow(n.win);
                SDL_SetWindowInputFocus(n.win);
            } else if (n.madeKind == DisplayTopLook::Foreign && n.shown) {
                // Activated inside the other program: the keys come to it.
                SDL_SetWindowInputFocus(n.win);
            }
        }
        if (n.flash != n.look.flash || n.flashSerial != n.look.flashSerial) {
            n.flash = n.look.flash;
            n.flashSerial = n.look.flashSerial;
            SDL_FlashWindow(n.win, n.flash == 0   ? SDL_FLASH_CANCEL
                                   : n.flash == 1 ? SDL_FLASH_BRIEFLY
                                                  : SDL_FLASH_UNTIL_FOCUSED);
        }
    }

    void SetIcon(Native& n) {
        if (n.icon == n.look.icon) return;
        n.icon = n.look.icon;
        int w = 0, h = 0;
        std::vector<uint32_t> argb;
        if (!n.icon || !IconPixels(n.icon, &argb, &w, &h)) return;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), w, h, 32, w * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
        if (!s) return;
        SDL_SetWindowIcon(n.win, s);
        SDL_FreeSurface(s);
    }

    // An icon's pixels as 0xAARRGGBB rows; its mask gives the alpha of an icon
    // without one of its own.
    static bool IconPixels(HICON icon, std::vector<uint32_t>* argb, int* w, int* h) {
        ICONINFO ii{};
        if (!GetIconInfo(icon, &ii)) return false;
        BITMAP bm{};
        bool ok = ii.hbmColor && GetObjectW(ii.hbmColor, sizeof bm, &bm) && bm.bmWidth > 0 &&
                  bm.bmHeight > 0 && bm.bmWidth <= 256 && bm.bmHeight <= 256;
        if (ok) {
            *w = bm.bmWidth;
            *h = bm.bmHeight;
            BITMAPINFO bi{};
            bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            bi.bmiHeader.biWidth = *w;
            bi.bmiHeader.biHeight = -*h;
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = 32;
            bi.bmiHeader.biCompression = BI_RGB;
            argb->assign((size_t)*w * (size_t)*h, 0);
            std::vector<uint32_t> mask(argb->size(), 0);
            HDC dc = GetDC(nullptr);
            ok = GetDIBits(dc, ii.hbmColor, 0, (UINT)*h, argb->data(), &bi, DIB_RGB_COLORS) > 0;
            const bool masked =
                ii.hbmMask && GetDIBits(dc, ii.hbmMask, 0, (UINT)*h, mask.data(), &bi, DIB_RGB_COLORS) > 0;
            ReleaseDC(nullptr, dc);
            bool alpha = false;
            for (uint32_t p : *argb) alpha = alpha || (p >> 24) != 0;
            if (ok && !alpha)
                for (size_t i = 0; i < argb->size(); ++i)
                    (*argb)[i] = ((*argb)[i] & 0xFFFFFF) |
                                 (masked && (mask[i] & 0xFFFFFF) ? 0u : 0xFF000000u);
        }
        if (ii.hbmColor) DeleteObject(ii.hbmColor);
        if (ii.hbmMask) DeleteObject(ii.hbmMask);
        return ok;
    }

    // The window manager minimised, maximised or restored a native window: the
    // layer's window does the same through its system commands.
    void ManagerState(HWND h, Uint8 event) {
        auto it = m_windows.find(h);
        if (it == m_windows.end()) return;
        Native& n = it->second;
        switch (event) {
        case SDL_WINDOWEVENT_MINIMIZED:
            if (n.minimized) return;
            n.minimized = true;
            PostMessageW(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            return;
        case SDL_WINDOWEVENT_MAXIMIZED:
            if (n.managerMaximized || n.look.show == SW_SHOWMAXIMIZED) return;
            n.managerMaximized = true;
            PostMessageW(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
            return;
        case SDL_WINDOWEVENT_RESTORED:
            if (n.ownRestores > 0) {
                --n.ownRestores;
                return;
            }
            if (!n.minimized && !n.managerMaximized) return;
            n.minimized = n.managerMaximized = false;
            PostMessageW(h, WM_SYSCOMMAND, SC_RESTORE, 0);
            return;
        default:
            return;
        }
    }

    // Where the pointer is on the screen. An event's position is relative to its
    // window as the server had it then, which lags behind a window the layer is
    // moving (a drag by the caption): the pointer's own place is what counts.
    void MoveTo(Uint32 id) {
        if (!WindowOf(Of(id))) return;
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        InputMouseMove(x, y);
    }

    // A drop from another program goes to the window under the pointer.
    void FinishDrop() {
        m_dropping = false;
        if (!m_drop.files.empty() || !m_drop.text.empty()) {
            int x = 0, y = 0;
            SDL_GetGlobalMouseState(&x, &y);
            m_drop.pt = POINT{x, y};
            // An event that names no window of ours falls on the one under the pointer.
            if (!m_drop.top) m_drop.top = GetAncestor(WindowFromPoint(m_drop.pt), GA_ROOT);
            if (m_drop.top) DisplayDrop(m_drop);
        }
        m_drop = OutsideDrop{};
    }

    // The character TranslateMessage will make from the last key, which text input
    // must not add again.
    WCHAR KeyChar() const { return m_lastVk ? DisplayKeyChar(m_lastVk) : 0; }

    void Handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_MOUSEMOTION:
            MoveTo(e.motion.windowID);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            MoveTo(e.button.windowID);
            const int vk = e.button.button == SDL_BUTTON_LEFT    ? VK_LBUTTON
                           : e.button.button == SDL_BUTTON_RIGHT ? VK_RBUTTON
                           : e.button.button == SDL_BUTTON_MIDDLE ? VK_MBUTTON
                                                                  : 0;
            if (vk) InputMouseButton(vk, e.type == SDL_MOUSEBUTTONUP);
            break;
        }
        case SDL_MOUSEWHEEL:
            if (e.wheel.y) InputMouseWheel(e.wheel.y * WHEEL_DELTA, false);
            if (e.wheel.x) InputMouseWheel(e.wheel.x * WHEEL_DELTA, true);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const UINT vk = VkOf(e.key.keysym.scancode);
            if (!vk) break;
            InputKey((WORD)vk, e.type == SDL_KEYUP);
            if (e.type == SDL_KEYDOWN) m_lastVk = vk;
            break;
        }
        case SDL_TEXTINPUT: {
            const std::u16string t = Utf8ToUtf16(e.text.text);
            // Text committed by the input method ends its composition with a result.
            m_dropEditing = false;
            if (m_composing || m_endPending) {
                m_composing = false;
                m_endPending = false;
                DisplayCompositionResult(t);
                m_lastVk = 0;
                break;
            }
            const WCHAR made = KeyChar();
            for (size_t i = 0; i < t.size(); ++i) {
                if (i == 0 && t.size() == 1 && t[0] == made) continue;
                InputChar(t[i]);
            }
            m_lastVk = 0;
            break;
        }
        case SDL_TEXTEDITING: {
            const std::u16string t = Utf8ToUtf16(e.edit.text);
            if (m_dropEditing) {
                // What the native method still reports of a composition the
                // layer ended itself.
                if (t.empty()) m_dropEditing = false;
                break;
            }
            // An empty text may only precede the committed text: the end waits
            // for the next event.
            if (t.empty()) {
                if (m_composing) m_endPending = true;
                break;
            }
            m_composing = true;
            DisplayComposition(t, e.edit.start);
            break;
        }
        case SDL_DROPBEGIN:
            m_drop = OutsideDrop{};
            m_dropping = true;
            break;
        case SDL_DROPFILE:
        case SDL_DROPTEXT: {
            if (e.drop.file) {
                const std::u16string t = Utf8ToUtf16(e.drop.file);
                if (e.type == SDL_DROPFILE)
                    m_drop.files.push_back(t);
                else
                    m_drop.text += t;
                SDL_free(e.drop.file);
            }
            m_drop.top = Of(e.drop.windowID);
            // Without begin and end the names of one batch of events make one drop.
            if (!m_dropping) m_dropBatch = true;
            break;
        }
        case SDL_DROPCOMPLETE:
            if (!m_drop.top) m_drop.top = Of(e.drop.windowID);
            FinishDrop();
            break;
        case SDL_CLIPBOARDUPDATE:
            m_clipboardChanged = true;
            break;
        case SDL_SYSWMEVENT:
            ForeignXEvent(e.syswm.msg);
            break;
        case SDL_WINDOWEVENT: {
            const HWND h = Of(e.window.windowID);
            if (!h) break;
            auto it = m_windows.find(h);
            if (it != m_windows.end() && it->second.madeKind == DisplayTopLook::Foreign) {
                // The other program's window may have moved on the screen with its
                // own window, which tells its children nothing: the pointer coming in
                // looks again, so that clicks land where they are shown.
                if (e.window.event == SDL_WINDOWEVENT_ENTER) ReportForeign(h, it->second, false);
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED && it->second.win)
                    SDL_UpdateWindowSurface(it->second.win);
                break;
            }
            if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                PostMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0);
            else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                if (SDL_Window* w = WindowOf(h)) SDL_UpdateWindowSurface(w);
            } else {
                ManagerState(h, e.window.event);
            }
            break;
        }
        default:
            break;
        }
    }

    std::unordered_map<HWND, Native> m_windows;
    OutsideDrop m_drop;
    bool m_dropping = false;
    bool m_dropBatch = false;
    bool m_composing = false;
    bool m_endPending = false;
    bool m_dropEditing = false;
    std::unordered_map<Uint32, HWND> m_byId;
    Uint32 m_wake = 0;
    SDL_Cursor* m_cursor = nullptr;
    std::string m_exported;
    bool m_clipboardChanged = false;
    UINT m_lastVk = 0;
    void* m_x11 = nullptr; // the X11 Display of SDL's connection
    int m_xFd = -1;
    int m_wakeFd = -1;
    int m_foreign = 0; // foreign windows made: SDL passes its X events on while any are
};

} // namespace

DisplayBackend* MakeSdlBackend() {
    return new SdlBackend;
}

} // namespace xeport::display

// The X11 window behind an SDL window; the X11 headers come last, as their macros
// would clash with the layer's names.
#include <SDL_syswm.h>

namespace xeport::display {
namespace {

// The X11 display of an SDL window; null under any other video driver.
void* X11DisplayOf(SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!w || !SDL_GetWindowWMInfo(w, &info)) return nullptr;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) return info.info.x11.display;
#endif
    return nullptr;
}

// The two Xlib calls of the focus, from the library SDL itself loaded, so that the
// module links no X11 of its own.
struct XFocusCalls {
    int (*get)(void*, unsigned long*, int*) = nullptr;
    int (*set)(void*, unsigned long, int, unsigned long) = nullptr;
    int (*flush)(void*) = nullptr;
    XFocusCalls() {
        void* lib = SDL_LoadObject("libX11.so.6");
        if (!lib) return;
        get = (int (*)(void*, unsigned long*, int*))SDL_LoadFunction(lib, "XGetInputFocus");
        set = (int (*)(void*, unsigned long, int, unsigned long))SDL_LoadFunction(lib, "XSetInputFocus");
        flush = (int (*)(void*))SDL_LoadFunction(lib, "XFlush");
    }
};
const XFocusCalls& XFocus() {
    static const XFocusCalls calls;
    return calls;
}

uintptr_t NativeFocus(SDL_Window* on) {
    void* d = X11DisplayOf(on);
    if (!d || !XFocus().get) return 0;
    unsigned long focus = 0;
    int revert = 0;
    XFocus().get(d, &focus, &revert);
    return focus > 1 ? (uintptr_t)focus : 0; // not None (0) nor PointerRoot (1)
}

void SetNativeFocus(SDL_Window* on, uintptr_t focus) {
    void* d = X11DisplayOf(on);
    if (!d || !focus || !XFocus().set) return;
    XFocus().set(d, (unsigned long)focus, 2 /* RevertToParent */, 0 /* CurrentTime */);
    if (XFocus().flush) XFocus().flush(d);
}


#if defined(SDL_VIDEO_DRIVER_X11)
// Requests on another program's windows, which may be gone at any moment: their X
// errors are kept from Xlib's default handler (which ends the process) and from the
// handler the process had, for SDL's connection only.
std::atomic<Display*> g_trapping{nullptr};
std::atomic<int> g_trapped{0};
XErrorHandler g_beforeTrap = nullptr;

int TrapXError(Display* d, XErrorEvent* e) {
    if (d == g_trapping.load()) {
        ++g_trapped;
        return 0;
    }
    return g_beforeTrap ? g_beforeTrap(d, e) : 0;
}

class XTrap {
public:
    explicit XTrap(Display* d) : m_d(d) {
        XSync(d, False);
        g_trapped = 0;
        g_trapping = d;
        g_beforeTrap = XSetErrorHandler(TrapXError);
    }
    // No request failed since the trap was set.
    bool Ok() {
        XSync(m_d, False);
        return g_trapped.load() == 0;
    }
    ~XTrap() {
        XSync(m_d, False);
        XSetErrorHandler(g_beforeTrap);
        g_trapping = nullptr;
    }

private:
    Display* m_d;
};

void SdlBackend::MakeForeign(HWND top, Native& n, const RECT& placed) {
    auto* dpy = static_cast<Display*>(m_x11);
    if (!dpy) return;
    const ::Window parent = (::Window)n.look.foreign;
    const unsigned w = placed.right > placed.left ? (unsigned)(placed.right - placed.left) : 1;
    const unsigned h = placed.bottom > placed.top ? (unsigned)(placed.bottom - placed.top) : 1;
    ::Window child = 0;
    {
        XTrap trap(dpy);
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy, parent, &a) || !trap.Ok()) return;
        child = XCreateSimpleWindow(dpy, parent, 0, 0, w, h, 0, 0, WhitePixel(dpy, DefaultScreen(dpy)));
        // The input SDL takes from its own windows.
        XSelectInput(dpy, child,
                     FocusChangeMask | EnterWindowMask | LeaveWindowMask | ExposureMask |
                         ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                         KeyReleaseMask | PropertyChangeMask | StructureNotifyMask | KeymapStateMask);
        // The other window's moves, resizes and end come to this connection.
        XSelectInput(dpy, parent, StructureNotifyMask);
        XMapWindow(dpy, child);
        if (!trap.Ok()) {
            if (child) XDestroyWindow(dpy, child);
            return;
        }
    }
    n.win = SDL_CreateWindowFrom(reinterpret_cast<const void*>((uintptr_t)child));
    if (!n.win) {
        XTrap trap(dpy);
        XSelectInput(dpy, parent, NoEventMask);
        XDestroyWindow(dpy, child);
        return;
    }
    n.madeKind = DisplayTopLook::Foreign;
    n.madeTaskbar = n.look.taskbar;
    n.raised = n.look.raised;
    n.child = child;
    n.parent = parent;
    n.shown = true;
    n.parentGone = false;
    n.reported = placed;
    m_byId[SDL_GetWindowID(n.win)] = top;
    if (m_foreign++ == 0) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    ReportForeign(top, n, true);
}

void SdlBackend::UnmakeForeign(Native& n) {
    auto* dpy = static_cast<Display*>(m_x11);
    XTrap trap(dpy);
    SDL_DestroyWindow(n.win);
    n.win = nullptr;
    if (--m_foreign == 0) SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    // A child of a window that went is gone with it.
    if (!n.parentGone) {
        XSelectInput(dpy, n.parent, NoEventMask);
        XDestroyWindow(dpy, n.child);
    }
    n.child = n.parent = 0;
}

void SdlBackend::ShowForeign(Native& n, bool visible) {
    if (n.shown == visible || n.parentGone) return;
    auto* dpy = static_cast<Display*>(m_x11);
    XTrap trap(dpy);
    if (visible)
        XMapWindow(dpy, n.child);
    else
        XUnmapWindow(dpy, n.child);
    n.shown = visible;
}

void SdlBackend::ReportForeign(HWND top, Native& n, bool withSize) {
    auto* dpy = static_cast<Display*>(m_x11);
    if (!dpy || n.parentGone) return;
    int x = 0, y = 0;
    unsigned w = 0, h = 0;
    {
        XTrap trap(dpy);
        ::Window root = 0, over = 0;
        int gx, gy;
        unsigned border, depth;
        if (!XGetGeometry(dpy, n.parent, &root, &gx, &gy, &w, &h, &border, &depth) ||
            !XTranslateCoordinates(dpy, n.parent, root, 0, 0, &x, &y, &over) || !trap.Ok())
            return;
    }
    RECT now{x, y, x + (int)w, y + (int)h};
    if (!withSize) {
        now.right = x + (n.reported.right - n.reported.left);
        now.bottom = y + (n.reported.bottom - n.reported.top);
    }
    if (now.left == n.reported.left && now.top == n.reported.top && now.right == n.reported.right &&
        now.bottom == n.reported.bottom)
        return;
    n.reported = now;
    DisplayForeignPlaced(top, now);
}

void SdlBackend::ForeignXEvent(const SDL_SysWMmsg* msg) {
    if (!msg || msg->subsystem != SDL_SYSWM_X11) return;
    const XEvent& e = msg->msg.x11.event;
    if (e.type == ConfigureNotify) {
        if (HWND h = OfParent(e.xconfigure.window)) ReportForeign(h, m_windows[h], true);
    } else if (e.type == DestroyNotify) {
        if (HWND h = OfParent(e.xdestroywindow.window)) m_windows[h].parentGone = true;
    }
}
#else
void SdlBackend::MakeForeign(HWND, Native&, const RECT&) {}
void SdlBackend::UnmakeForeign(Native& n) {
    SDL_DestroyWindow(n.win);
    n.win = nullptr;
}
void SdlBackend::ShowForeign(Native&, bool) {}
void SdlBackend::ReportForeign(HWND, Native&, bool) {}
void SdlBackend::ForeignXEvent(const SDL_SysWMmsg*) {}
#endif

uintptr_t SdlBackend::NativeHandle(HWND top) {
    SDL_Window* w = WindowOf(top);
    if (!w) return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w, &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) return (uintptr_t)info.info.x11.window;
#endif
    return 0;
}

void SdlBackend::OpenX11Wait() {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    if (!probe) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    Display* dpy = nullptr;
    if (SDL_GetWindowWMInfo(probe, &info) && info.subsystem == SDL_SYSWM_X11)
        dpy = info.info.x11.display;
    SDL_DestroyWindow(probe);
    if (!dpy) return;
    const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) return;
    m_x11 = dpy;
    m_xFd = ConnectionNumber(dpy);
    m_wakeFd = fd;
#endif
}

void SdlBackend::WaitX11(int ms) {
#if defined(SDL_VIDEO_DRIVER_X11)
    auto* dpy = static_cast<Display*>(m_x11);
    // Requests still buffered go out first; events Xlib has read already are not
    // waited for.
    if (XEventsQueued(dpy, QueuedAfterFlush) == 0) {
        pollfd fds[2] = {{m_xFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        poll(fds, 2, ms == kDisplayWaitForever ? -1 : ms);
    }
    uint64_t count;
    while (read(m_wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
    }
#else
    (void)ms;
#endif
}

} // namespace
} // namespace xeport::display
