// Popup menus: the menu objects, the standard edit menu and modal tracking.
#include <algorithm>
#include <cstring>
#include <cwctype>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <xeport/hooks.h>
#include <xeport/lasterror.h>
#include <xeport/menu.h>
#include <xeport/module.h>
#include <xeport/resource.h>
#include <xeport/sysparams.h>
#include <xeport/userclass.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

namespace {

// One menu entry. Popups on screen work on copies of it, so a sub-menu is held as a handle to look
// up again, and bitmaps are held as bare handles that nothing here deletes.
struct Item {
    UINT type = MFT_STRING;
    UINT state = 0;
    UINT id = 0;
    HMENU sub = nullptr;
    std::u16string text;
    HBITMAP bitmap = nullptr;
    HBITMAP checked = nullptr;
    HBITMAP unchecked = nullptr;
    ULONG_PTR data = 0;
};

// The entries in display order; an entry's position is its index here, so an insert or erase
// shifts the positions after it.
struct Menu {
    bool popup = true;
    std::vector<Item> items;
};

// The table behind the menu handles. A handle is a key, not a pointer, and each new menu takes the
// next number, so the handle of a destroyed menu is simply not found. The mutex covers the map and
// the items inside the menus.
struct Menus {
    std::mutex mu;
    std::unordered_map<uintptr_t, Menu> map;
    uintptr_t next = 0x4000;
};
// Built on first use and never deleted, so it can serve calls made while other static objects are
// still being set up or already torn down.
Menus& M() {
    static auto* m = new Menus;
    return *m;
}

using Lock = std::lock_guard<std::mutex>;

// The caller holds the lock and must drop the pointer when releasing it. Adding other menus to the
// map leaves the pointer valid; erasing this menu does not.
Menu* Get(HMENU h) {
    auto it = M().map.find((uintptr_t)h);
    return it == M().map.end() ? nullptr : &it->second;
}

// Same lookup for calls that report a bad handle; it needs the lock too.
Menu* GetOrError(HMENU h) {
    Menu* m = Get(h);
    if (!m) SetLastError(ERROR_INVALID_MENU_HANDLE);
    return m;
}

// The first menu gets 0x4000, the next 0x4001. Indexing the map with the fresh number is what
// creates the empty entry.
HMENU NewMenu(bool popup) {
    Lock lock(M().mu);
    const uintptr_t id = M().next++;
    M().map[id].popup = popup;
    return (HMENU)id;
}

// The item named by command (depth first through submenus) or by position.
Item* FindItem(HMENU menu, UINT item, bool byPosition, HMENU* holder = nullptr, int depth = 0) {
    Menu* m = Get(menu);
    // Calls run from depth 0 to 32, so menus that contain each other cannot recurse without end.
    // The lock must be held, and the returned pointer points into a vector, so it dies with the
    // next insert or erase in that menu.
    if (!m || depth > 32) return nullptr;
    if (byPosition) {
        if (item >= m->items.size()) return nullptr;
        if (holder) *holder = menu;
        return &m->items[item];
    }
    for (Item& it : m->items) {
        if (it.sub) {
            // An entry with a sub-menu is searched through but never matched itself, whatever its
            // id. The first match in depth-first order wins, and holder then names the menu that
            // directly contains it, which callers need to insert or erase there.
            if (Item* found = FindItem(it.sub, item, false, holder, depth + 1)) return found;
            continue;
        }
        if (it.id == item && !(it.type & MFT_SEPARATOR)) {
            if (holder) *holder = menu;
            return &it;
        }
    }
    return nullptr;
}

// Frees a menu and everything below it, with the lock held. The sub-menu handles are gathered
// first because erasing the menu frees its items; a menu reached a second time is no longer in the
// map and ends that branch.
void DestroyLocked(HMENU h, int depth) {
    auto it = M().map.find((uintptr_t)h);
    if (it == M().map.end() || depth > 32) return;
    std::vector<HMENU> subs;
    for (const Item& i : it->second.items)
        if (i.sub) subs.push_back(i.sub);
    M().map.erase(it);
    for (HMENU s : subs) DestroyLocked(s, depth + 1);
}

// Turns the flag-style arguments of the insert and modify calls into an item. What text means
// depends on the flags: owner data, a bitmap handle or a string, so it must not be read as a
// string before they are checked.
Item FromFlags(UINT flags, UINT_PTR idOrSub, LPCWSTR text) {
    Item i;
    i.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
    // An owner-drawn entry's "text" is the owner's item data, handed back in the
    // measure and draw records; the entry has no caption of its own.
    const bool owner = (flags & MF_OWNERDRAW) != 0;
    if (owner) i.data = (ULONG_PTR)text;
    // A separator returns early, so it keeps id 0, no caption and no break flags, even when other
    // arguments were passed.
    if (flags & MF_SEPARATOR) {
        i.type = MFT_SEPARATOR | (owner ? MFT_OWNERDRAW : 0);
        return i;
    }
    if (flags & MF_POPUP) {
        i.sub = (HMENU)idOrSub;
        // An entry that opens a popup has no command of its own; GetMenuItemID reports the same
        // value for it.
        i.id = (UINT)-1;
    } else {
        i.id = (UINT)idOrSub;
    }
    if (owner) {
        // Owner drawing is tested before the bitmap flag, so with both set the pointer stays item
        // data and is not also taken as a bitmap.
        i.type = MFT_OWNERDRAW;
    } else if (flags & MF_BITMAP) {
        i.type = MFT_BITMAP;
        i.bitmap = (HBITMAP)text;
    } else if (text) {
        i.text = text;
    }
    // Breaks and justification are kept as the item's type, as GetMenuItemInfoW
    // reports them.
    i.type |= flags & (MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY);
    return i;
}

// True when an entry may be chosen or, for one with a sub-menu, opened. Grayed entries can still
// become hot; this is what stops them from acting.
bool Choosable(const Item& i) {
    return !(i.type & MFT_SEPARATOR) && !(i.state & (MF_GRAYED | MF_DISABLED));
}

// Tracking --------------------------------------------------------------------

constexpr int kFrame = 3;
// Layout adds these columns to the caption width and PaintLevel takes them off again, so both must
// use the same values. The left one holds the check mark or bitmap, the right one the sub-menu
// arrow.
constexpr int kLeftColumn = 22;
constexpr int kRightColumn = 20;
constexpr int kSpare = 6;
constexpr int kSeparator = 8;

// One open popup. items is a copy taken at opening, rects runs parallel to it once Layout is done,
// and hot indexes both, with -1 for no entry.
struct Level {
    HMENU menu = nullptr;
    HWND wnd = nullptr;
    int hot = -1;
    std::vector<Item> items;
    std::vector<RECT> rects; // client coordinates
};

// The state of one modal run; it lives on the stack of TrackPopupMenuEx. The levels go from the
// root popup to the innermost. Handlers only set done, and the loop ends when it next looks;
// picked tells a choice from a cancel.
struct Track {
    HWND owner = nullptr;
    UINT flags = 0;
    std::vector<Level> levels;
    bool done = false;
    UINT chosen = 0;
    bool picked = false;
};
// Null when this thread tracks no menu. Being per thread, it lets different threads each run their
// own menu, and the window procedure reaches the state through it.
thread_local Track* t_track = nullptr;

// Null also for a popup window still being created, because its level joins the list only after
// CreateWindowExW returns.
Level* LevelOf(HWND wnd) {
    if (!t_track) return nullptr;
    for (Level& l : t_track->levels)
        if (l.wnd == wnd) return &l;
    return nullptr;
}

HFONT MenuFont() {
    return (HFONT)GetStockObject(DEFAULT_GUI_FONT);
}

// Splits at the first tab: "Open\tCtrl+O" returns "Open" and stores "Ctrl+O". Without a tab accel
// is left untouched, so callers pass an empty string.
std::u16string Caption(const std::u16string& text, std::u16string* accel) {
    const size_t tab = text.find(u'\t');
    if (tab == std::u16string::npos) return text;
    if (accel) *accel = text.substr(tab + 1);
    return text.substr(0, tab);
}

// A null handle or one that is not a bitmap gives 0 by 0, which leaves the row at its text height.
SIZE BitmapSize(HBITMAP b) {
    BITMAP bm{};
    if (!b || !GetObjectW(b, sizeof bm, &bm)) return SIZE{0, 0};
    return SIZE{bm.bmWidth, bm.bmHeight};
}

// Lays the items out; the popup's size.
SIZE Layout(Level& l) {
    // The popup's window does not exist yet, so text is measured on the screen's device context,
    // with the font PaintLevel draws in.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, MenuFont());
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    int width = 0;
    int ownerWidth = 0; // an owner-drawn row is as wide as its owner says, columns included
    int y = kFrame;
    l.rects.clear();
    for (const Item& i : l.items) {
        int h = kSeparator;
        if ((i.type & MFT_OWNERDRAW) && t_track) {
            // The record starts with the default height, so an owner that does not answer still
            // gets a usable row. The message goes out without the table lock, leaving the owner
            // free to call menu functions.
            MEASUREITEMSTRUCT m{ODT_MENU, 0, i.id, 0, (UINT)(i.type & MFT_SEPARATOR ? kSeparator : tm.tmHeight + 6),
                                i.data};
            SendMessageW(t_track->owner, WM_MEASUREITEM, 0, (LPARAM)&m);
            h = (int)m.itemHeight;
            ownerWidth = std::max(ownerWidth, (int)m.itemWidth);
        } else if (!(i.type & MFT_SEPARATOR)) {
            h = tm.tmHeight + 6;
            const SIZE b = BitmapSize(i.bitmap);
            // A row grows for a tall bitmap: with a text height of 16 the row is 22, but a 24
            // pixel bitmap makes it 26.
            h = std::max<int>(h, b.cy + 2);
            std::u16string accel;
            const std::u16string cap = Caption(i.text, &accel);
            RECT r{0, 0, 0, 0};
            DrawTextW(dc, cap.c_str(), (int)cap.size(), &r, DT_SINGLELINE | DT_CALCRECT);
            int w = r.right;
            if (!accel.empty()) {
                RECT a{0, 0, 0, 0};
                DrawTextW(dc, accel.c_str(), (int)accel.size(), &a, DT_SINGLELINE | DT_CALCRECT);
                w += a.right + 12;
            }
            width = std::max(width, w);
        }
        // The right edge stays 0 until every row has been measured and the common width is known.
        l.rects.push_back(RECT{kFrame, y, 0, y + h});
        y += h;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // With one caption 80 wide and a text height of 16, the width is 80 + 22 + 20 + 6 + 6 = 134,
    // the row spans 3 to 131 across and 3 to 25 down, and the popup is 28 high.
    const int w = std::max(width + kLeftColumn + kRightColumn + kSpare, ownerWidth) + 2 * kFrame;
    for (RECT& r : l.rects) r.right = w - kFrame;
    return SIZE{w, y + kFrame};
}

// Moves the point so that the popup fits: 200 wide at x 1800 on a 1920 screen goes to 1720. The
// outer max wins for a popup larger than the screen, which then starts at 0.
void Place(POINT* at, SIZE sz) {
    const int sw = GetSystemMetrics(SM_CXSCREEN);
    const int sh = GetSystemMetrics(SM_CYSCREEN);
    at->x = std::max(0, std::min<int>(at->x, sw - sz.cx));
    at->y = std::max(0, std::min<int>(at->y, sh - sz.cy));
}

LRESULT CALLBACK PopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

LPCWSTR PopupClass() {
    return xeport::RegisterLayerClass(u"#32768", PopupProc, CS_SAVEBITS | CS_DBLCLKS);
}

// Copies the items under the lock so that layout, painting and messages to the owner can run
// without it. The mutex is not recursive, and an owner's handler may well call a menu function. A
// menu that is gone leaves the list empty.
void Snapshot(Level& l) {
    Lock lock(M().mu);
    if (Menu* m = Get(l.menu)) l.items = m->items;
}

bool OpenLevel(HMENU menu, POINT at, int pos, const RECT* exclude, UINT flags) {
    Track& t = *t_track;
    // Sent before the snapshot, so whatever the owner adds, checks or grays in answer is already
    // in the copy. Notification follows the flags of the whole run; the flags parameter serves
    // only for placing this popup.
    if (!(t.flags & TPM_NONOTIFY))
        SendMessageW(t.owner, WM_INITMENUPOPUP, (WPARAM)menu, MAKELPARAM(pos, FALSE));
    Level l;
    l.menu = menu;
    Snapshot(l);
    const SIZE sz = Layout(l);
    if (flags & TPM_RIGHTALIGN)
        at.x -= sz.cx;
    else if (flags & TPM_CENTERALIGN)
        at.x -= sz.cx / 2;
    if (flags & TPM_BOTTOMALIGN)
        at.y -= sz.cy;
    else if (flags & TPM_VCENTERALIGN)
        at.y -= sz.cy / 2;
    if (exclude) {
        RECT mine{at.x, at.y, at.x + sz.cx, at.y + sz.cy}, overlap;
        // For a 200 high popup on a 1080 high screen, an excluded area from 100 to 130 puts it at
        // 130. With the area at 1000 to 1030 there is no room below, so it goes to 1000 - 200 =
        // 800.
        if (IntersectRect(&overlap, &mine, exclude)) {
            // Below it, else above it; where neither fits the point stands.
            const int sh = GetSystemMetrics(SM_CYSCREEN);
            if (exclude->bottom + sz.cy <= sh)
                at.y = exclude->bottom;
            else if (exclude->top - sz.cy >= 0)
                at.y = exclude->top - sz.cy;
        }
    }
    Place(&at, sz);
    // Owned by the owner's top-level window, so that a display shows it as that
    // window's popup.
    l.wnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, PopupClass(), u"",
                            WS_POPUP, at.x, at.y, sz.cx, sz.cy, GetAncestor(t.owner, GA_ROOT),
                            nullptr, nullptr, nullptr);
    if (!l.wnd) return false;
    // The level must be listed before the window is shown, since painting finds its items through
    // LevelOf. The push can move the whole vector, so a Level reference a caller took earlier must
    // not be used after this call.
    t.levels.push_back(std::move(l));
    ShowWindow(t.levels.back().wnd, SW_SHOWNOACTIVATE);
    UpdateWindow(t.levels.back().wnd);
    return true;
}

// Closes popups from the innermost outwards until keep are left; 0 closes them all. Each one
// leaves the list before its window is destroyed, so messages during the destruction no longer
// find it, which is why both handles are copied first.
void CloseLevelsAbove(size_t keep) {
    Track& t = *t_track;
    while (t.levels.size() > keep) {
        const HWND w = t.levels.back().wnd;
        const HMENU m = t.levels.back().menu;
        t.levels.pop_back();
        DestroyWindow(w);
        if (!(t.flags & TPM_NONOTIFY)) SendMessageW(t.owner, WM_UNINITMENUPOPUP, (WPARAM)m, 0);
    }
    // The capture belongs to the innermost popup left open, so mouse input keeps coming to this
    // thread's loop.
    if (!t.levels.empty()) SetCapture(t.levels.back().wnd);
}

// Makes an entry hot, or none with -1, and tells the owner. Without a change it does nothing, so
// moving the mouse within one row causes no repaint and no message.
void SetHot(size_t level, int hot) {
    Track& t = *t_track;
    Level& l = t.levels[level];
    if (l.hot == hot) return;
    l.hot = hot;
    InvalidateRect(l.wnd, nullptr, TRUE);
    if (hot >= 0 && !(t.flags & TPM_NONOTIFY)) {
        const Item& i = l.items[(size_t)hot];
        const UINT f =
            (i.sub ? MF_POPUP : 0) | (i.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) | MF_HILITE;
        // An entry with a sub-menu is reported by position, others by command id: a hot third
        // entry that opens a popup sends 2 with MF_POPUP set.
        SendMessageW(t.owner, WM_MENUSELECT, MAKEWPARAM(i.sub ? hot : (int)i.id, f),
                     (LPARAM)l.menu);
    }
}

// Opens the submenu of the hot item of a level when it has one.
void OpenSub(size_t level, bool selectFirst) {
    Track& t = *t_track;
    // A popup is already open above this level, so nothing is opened twice. The mouse path closes
    // a different sub-menu before it gets here.
    if (t.levels.size() > level + 1) return;
    Level& l = t.levels[level];
    if (l.hot < 0) return;
    // A copy, because OpenLevel can move the levels; the rectangles below are taken beforehand for
    // the same reason.
    const Item it = l.items[(size_t)l.hot];
    if (!it.sub || !Choosable(it)) return;
    RECT wr;
    GetWindowRect(l.wnd, &wr);
    const RECT ir = l.rects[(size_t)l.hot];
    // The popups overlap by one frame width across. Subtracting the frame height lines up the
    // sub-menu's first row, which starts a frame below its top, with the parent row.
    POINT at{wr.right - kFrame, wr.top + ir.top - kFrame};
    if (!OpenLevel(it.sub, at, l.hot, nullptr, 0)) return;
    // A submenu that would leave the screen opens on the left.
    Level& s = t.levels.back();
    RECT sr;
    GetWindowRect(s.wnd, &sr);
    // A left edge short of the requested point means Place pushed the popup back. On a 1000 wide
    // screen with the parent at 700 to 900, a 200 wide sub-menu wants 897 and lands at 800; it is
    // moved to 700 - 200 + 3 = 503.
    if (sr.left < wr.right - kFrame)
        SetWindowPos(s.wnd, nullptr, wr.left - (sr.right - sr.left) + kFrame, sr.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetCapture(s.wnd);
    if (selectFirst)
        for (size_t i = 0; i < s.items.size(); ++i)
            if (!(s.items[i].type & MFT_SEPARATOR)) {
                // Opened from the keyboard, a sub-menu starts on its first entry that is not a
                // separator, so Enter and the arrows work at once. Opened by mouse it starts with
                // none hot.
                SetHot(t.levels.size() - 1, (int)i);
                break;
            }
}

// Only records the choice. The command is delivered by TrackPopupMenuEx after the popups are
// closed, and callers check Choosable first.
void Choose(const Item& i) {
    Track& t = *t_track;
    t.done = true;
    t.picked = true;
    t.chosen = i.id;
}

// Ends the run without a choice, dropping one already recorded. A run must be active on this
// thread.
void Cancel() {
    t_track->done = true;
    t_track->picked = false;
    t_track->chosen = 0;
}

// Steps to the next entry that is not a separator, wrapping at both ends. It tries at most n
// positions, so a menu made up of separators alone ends the search with nothing changed.
void MoveHot(Level& l, size_t level, int step) {
    const int n = (int)l.items.size();
    if (!n) return;
    int at = l.hot;
    for (int k = 0; k < n; ++k) {
        // With nothing hot, down starts at the first entry and up at the last. Adding n keeps the
        // remainder from going negative: from 0 upwards with 4 entries, (0 - 1 + 4) % 4 is 3.
        at = at < 0 ? (step > 0 ? 0 : n - 1) : (at + step + n) % n;
        if (!(l.items[(size_t)at].type & MFT_SEPARATOR)) {
            SetHot(level, at);
            return;
        }
    }
}

void OnKey(WPARAM vk) {
    Track& t = *t_track;
    // Keys act on the innermost popup, so at least one level must be open; the tracking loop
    // cancels a run that has none left.
    const size_t level = t.levels.size() - 1;
    Level& l = t.levels[level];
    switch (vk) {
    case VK_DOWN:
        MoveHot(l, level, 1);
        break;
    case VK_UP:
        MoveHot(l, level, -1);
        break;
    case VK_RIGHT:
        OpenSub(level, true);
        break;
    case VK_LEFT:
        // The index of the innermost level equals the number of levels below it, so passing it as
        // the count to keep closes just that one. With three open, level is 2 and two remain.
        if (level > 0) CloseLevelsAbove(level);
        break;
    case VK_ESCAPE:
        if (level > 0)
            CloseLevelsAbove(level);
        else
            Cancel();
        break;
    case VK_MENU:
        Cancel();
        break;
    case VK_RETURN:
        if (l.hot >= 0) {
            const Item& i = l.items[(size_t)l.hot];
            if (i.sub)
                OpenSub(level, true);
            else if (Choosable(i))
                Choose(i);
        }
        break;
    default:
        break;
    }
}

// The deepest open level under a screen point and the item there (-1 for none).
int HitLevel(POINT screen, int* item) {
    Track& t = *t_track;
    // Searched from the innermost popup because a sub-menu overlaps its parent and lies on top
    // there.
    for (int k = (int)t.levels.size() - 1; k >= 0; --k) {
        RECT wr;
        GetWindowRect(t.levels[(size_t)k].wnd, &wr);
        if (!PtInRect(&wr, screen)) continue;
        // The popups are created without border or caption, so window and client origin coincide
        // and subtracting the window corner is enough.
        POINT c{screen.x - wr.left, screen.y - wr.top};
        *item = -1;
        const Level& l = t.levels[(size_t)k];
        for (size_t i = 0; i < l.rects.size(); ++i)
            if (PtInRect(&l.rects[i], c)) *item = (int)i;
        return k;
    }
    return -1;
}

void OnMouse(const MSG& m) {
    Track& t = *t_track;
    // The casts to short keep the sign: 0xFFF6 is -10, a point left of or above the origin, as
    // happens while the mouse is captured.
    POINT pt{(short)LOWORD(m.lParam), (short)HIWORD(m.lParam)};
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ClientToScreen(m.hwnd, &pt);
    int item = -1;
    const int k = HitLevel(pt, &item);
    const bool down = m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN ||
                      m.message == WM_MBUTTONDOWN || m.message == WM_NCLBUTTONDOWN ||
                      m.message == WM_NCRBUTTONDOWN;
    // A release picks an entry, not a press, so one can press, drag and let go. The right button
    // counts only when the caller asked for it.
    const bool up =
        m.message == WM_LBUTTONUP || (m.message == WM_RBUTTONUP && (t.flags & TPM_RIGHTBUTTON));
    if (k < 0) {
        // Only a press outside closes the menu. A release there is ignored, so letting go of the
        // button that brought the menu up does not end it.
        if (down) Cancel();
        return;
    }
    Level& l = t.levels[(size_t)k];
    if (item < 0 || (l.items[(size_t)item].type & MFT_SEPARATOR)) {
        // Off any row, a move clears the hot entry. A separator's index does become hot, but a
        // plain separator is drawn without highlight, and the return below keeps a click on it
        // from choosing anything.
        if (item >= 0 || m.message == WM_MOUSEMOVE) SetHot((size_t)k, item);
        return;
    }
    // While the mouse stays on the entry whose sub-menu is open, that sub-menu is kept; otherwise
    // each move would close and reopen it. Any other entry closes the deeper levels first.
    const bool sameSub = t.levels.size() > (size_t)k + 1 && l.hot == item;
    if (!sameSub) CloseLevelsAbove((size_t)k + 1);
    SetHot((size_t)k, item);
    const Item& i = l.items[(size_t)item];
    if (i.sub) {
        OpenSub((size_t)k, false);
        return;
    }
    if (up && Choosable(i)) Choose(i);
}

// The arrow at the right of an entry that opens a sub-menu.
void SubMenuArrow(HDC dc, const RECT& r, COLORREF colour) {
    const int ax = r.right - 12, ay = (r.top + r.bottom) / 2;
    HBRUSH b = CreateSolidBrush(colour);
    // Four columns one pixel wide, 7, 5, 3 and 1 pixels high, form a triangle pointing right.
    for (int d = 0; d < 4; ++d) {
        RECT col{ax + d, ay - 3 + d, ax + d + 1, ay + 4 - d};
        FillRect(dc, &col, b);
    }
    DeleteObject(b);
}

void PaintLevel(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    // Without a level only the background and edge are drawn; BeginPaint and EndPaint still pair
    // up, which is what marks the window as painted.
    Level* l = LevelOf(hwnd);
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_MENU));
    DrawEdge(dc, &rc, EDGE_RAISED, BF_RECT);
    if (l) {
        HGDIOBJ oldFont = SelectObject(dc, MenuFont());
        SetBkMode(dc, TRANSPARENT);
        for (size_t k = 0; k < l->items.size(); ++k) {
            const Item& i = l->items[k];
            RECT r = l->rects[k];
            if ((i.type & MFT_OWNERDRAW) && t_track) {
                // The owner paints the whole row; the state says how it stands.
                UINT state = (int)k == l->hot ? ODS_SELECTED : 0;
                if (i.state & MF_GRAYED) state |= ODS_GRAYED;
                if (i.state & MF_DISABLED) state |= ODS_DISABLED;
                if (i.state & MF_CHECKED) state |= ODS_CHECKED;
                // For a menu the window field of the record carries the menu handle. The row's
                // item data goes back with it, so the owner can tell which entry to draw.
                DRAWITEMSTRUCT d{ODT_MENU, 0, i.id, ODA_DRAWENTIRE, state, (HWND)l->menu, dc, r, i.data};
                SendMessageW(t_track->owner, WM_DRAWITEM, 0, (LPARAM)&d);
                if (i.sub) SubMenuArrow(dc, r, GetSysColor((int)k == l->hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
                continue;
            }
            if (i.type & MFT_SEPARATOR) {
                // A dark line with a light one below it looks engraved. For a row from 3 to 11 the
                // dark line is at 6 and the light one at 7.
                RECT line{r.left + 1, (r.top + r.bottom) / 2 - 1, r.right - 1, 0};
                line.bottom = line.top + 1;
                FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
                OffsetRect(&line, 0, 1);
                FillRect(dc, &line, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
                continue;
            }
            const bool hot = (int)k == l->hot;
            if (hot) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
            // Gray is tested before hot in the text colour, so a disabled entry under the mouse
            // gets the highlight bar but keeps its gray text.
            const bool gray = (i.state & (MF_GRAYED | MF_DISABLED)) != 0;
            SetTextColor(dc, GetSysColor(gray  ? COLOR_GRAYTEXT
                                         : hot ? COLOR_HIGHLIGHTTEXT
                                               : COLOR_MENUTEXT));
            // A bitmap takes the place of the check mark, so a checked entry with a bitmap shows
            // no mark. It is centred in the left column: 16 wide, it starts (22 - 16) / 2 = 3
            // pixels in.
            if (i.bitmap) {
                const SIZE b = BitmapSize(i.bitmap);
                HDC mem = CreateCompatibleDC(dc);
                HGDIOBJ ob = SelectObject(mem, i.bitmap);
                BitBlt(dc, r.left + (kLeftColumn - b.cx) / 2, (r.top + r.bottom - b.cy) / 2, b.cx,
                       b.cy, mem, 0, 0, SRCCOPY);
                SelectObject(mem, ob);
                DeleteDC(mem);
            } else if (i.state & MF_CHECKED) {
                const int cx = r.left + 7, cy = (r.top + r.bottom) / 2;
                HPEN pen = CreatePen(PS_SOLID, 2, GetTextColor(dc));
                HGDIOBJ op = SelectObject(dc, pen);
                MoveToEx(dc, cx, cy, nullptr);
                LineTo(dc, cx + 3, cy + 3);
                LineTo(dc, cx + 9, cy - 4);
                // The old pen goes back before the new one is deleted, as GDI objects must not be
                // deleted while selected.
                SelectObject(dc, op);
                DeleteObject(pen);
            }
            std::u16string accel;
            const std::u16string cap = Caption(i.text, &accel);
            RECT tr{r.left + kLeftColumn, r.top, r.right - kRightColumn, r.bottom};
            // Prefix handling stays on, as in Layout, so "&" underlines the next letter rather
            // than being drawn.
            DrawTextW(dc, cap.c_str(), (int)cap.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
            if (!accel.empty())
                DrawTextW(dc, accel.c_str(), (int)accel.size(), &tr,
                          DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
            if (i.sub) SubMenuArrow(dc, r, GetTextColor(dc));
        }
        SelectObject(dc, oldFont);
    }
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK PopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        PaintLevel(hwnd);
        return 0;
    case WM_ERASEBKGND:
        // PaintLevel fills the whole client area, so erasing is reported as done and the popup
        // does not flicker.
        return 1;
    case WM_MOUSEACTIVATE:
        // A click must not take activation away from the owner's window. The click itself is
        // handled by the tracking loop, not by this procedure.
        return MA_NOACTIVATE;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

bool IsMouse(UINT msg) {
    return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) ||
           (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK);
}

// The message as the loop's WM_MSGFILTER hooks see it (mouse positions on the
// screen, as the popups hold the capture); true when one took it.
bool Filtered(const MSG& m) {
    // The hooks get a copy, since OnMouse converts the original client position itself and would
    // be wrong by the window's offset if it were already on the screen.
    MSG copy = m;
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST && m.hwnd) {
        POINT pt{(short)LOWORD(m.lParam), (short)HIWORD(m.lParam)};
        ClientToScreen(m.hwnd, &pt);
        copy.lParam = MAKELPARAM(pt.x, pt.y);
    }
    return CallMsgFilterW(&copy, MSGF_MENU) != 0;
}

// The character after the first single "&" of a caption, upper-cased; 0 for none.
char16_t Mnemonic(const std::u16string& text) {
    for (size_t k = 0; k + 1 < text.size(); ++k) {
        if (text[k] != u'&') continue;
        // A doubled "&" stands for the character itself and is stepped over: "Save && E&xit" gives
        // X, not a space. The loop bound ignores a lone "&" at the very end.
        if (text[k + 1] == u'&') {
            ++k;
            continue;
        }
        return (char16_t)towupper(text[k + 1]);
    }
    return 0;
}

// An entry picked from the keyboard: its sub-menu opens, a command is chosen.
void Execute(size_t level, int item) {
    Track& t = *t_track;
    // Must come first, because OpenSub opens the sub-menu of whichever entry is hot.
    SetHot(level, item);
    const Item& i = t.levels[level].items[(size_t)item];
    if (i.sub)
        OpenSub(level, true);
    else if (Choosable(i))
        Choose(i);
}

// A typed character: the entry of the innermost popup whose caption marks it, else
// the owner answers WM_MENUCHAR (owner-drawn entries have no caption to search).
void OnChar(WPARAM ch) {
    Track& t = *t_track;
    const size_t level = t.levels.size() - 1;
    Level& l = t.levels[level];
    const char16_t key = (char16_t)towupper((wint_t)ch);
    for (size_t k = 0; k < l.items.size(); ++k) {
        const Item& i = l.items[k];
        // The test of key matters because Mnemonic returns 0 for a caption without a mark. The
        // first match ends the search even if it is grayed; it then becomes hot but is not chosen.
        if (!(i.type & (MFT_OWNERDRAW | MFT_SEPARATOR)) && key && Mnemonic(i.text) == key) {
            Execute(level, (int)k);
            return;
        }
    }
    const LRESULT r = SendMessageW(t.owner, WM_MENUCHAR, MAKEWPARAM((WORD)ch, MF_POPUP), (LPARAM)l.menu);
    const int item = (int)LOWORD(r);
    // The owner answers with an action in the high word and a position in the low word: 2 with
    // MNC_EXECUTE runs the third entry. Positions past the end and separators are ignored.
    switch (HIWORD(r)) {
    case MNC_EXECUTE:
        if (item < (int)l.items.size() && !(l.items[(size_t)item].type & MFT_SEPARATOR)) Execute(level, item);
        break;
    case MNC_SELECT:
        if (item < (int)l.items.size() && !(l.items[(size_t)item].type & MFT_SEPARATOR)) SetHot(level, item);
        break;
    case MNC_CLOSE:
        Cancel();
        break;
    default:
        break;
    }
}

// The window layer is "user32.dll" to whoever loads it by name.
const HMODULE g_user32 = xeport::BuiltinModule(u"user32.dll");

// A bar with a single entry that opens the real menu, so a caller takes sub-menu 0 to track it.
// Destroying the bar frees both.
HMENU EditMenu() {
    HMENU bar = CreateMenu();
    HMENU pop = CreatePopupMenu();
    AppendMenuW(pop, MF_STRING, 0x304, u"&Undo");
    AppendMenuW(pop, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(pop, MF_STRING, 0x300, u"Cu&t");
    AppendMenuW(pop, MF_STRING, 0x301, u"&Copy");
    AppendMenuW(pop, MF_STRING, 0x302, u"&Paste");
    AppendMenuW(pop, MF_STRING, 0x303, u"&Delete");
    AppendMenuW(pop, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(pop, MF_STRING, 0xb1, u"Select &All");
    AppendMenuW(bar, MF_POPUP, (UINT_PTR)pop, u"");
    return bar;
}

} // namespace

HMENU CreatePopupMenu() {
    return NewMenu(true);
}

HMENU CreateMenu() {
    return NewMenu(false);
}

// Also destroys the sub-menus below it, so their handles end with this call.
BOOL DestroyMenu(HMENU menu) {
    Lock lock(M().mu);
    if (!GetOrError(menu)) return FALSE;
    DestroyLocked(menu, 0);
    return TRUE;
}

// Takes the lock itself, so code that already holds it must use Get instead.
BOOL IsMenu(HMENU menu) {
    Lock lock(M().mu);
    return Get(menu) != nullptr;
}

BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, LPCWSTR text) {
    Lock lock(M().mu);
    if (!GetOrError(menu)) return FALSE;
    // A popup entry must name a live menu other than the one being changed, which would otherwise
    // contain itself. The same check guards inserting.
    if ((flags & MF_POPUP) && (!Get((HMENU)idOrSub) || (HMENU)idOrSub == menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    Item* i = FindItem(menu, position, (flags & MF_BYPOSITION) != 0);
    if (!i) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    // The entry is rebuilt from the arguments, so its old state, text and data are gone; only the
    // check-mark bitmaps carry over.
    Item changed = FromFlags(flags, idOrSub, text);
    changed.checked = i->checked;
    changed.unchecked = i->unchecked;
    // A sub-menu the entry no longer opens is freed with the change.
    const HMENU old = i->sub;
    *i = std::move(changed);
    if (old && old != i->sub) DestroyLocked(old, 0);
    return TRUE;
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, LPCWSTR text) {
    Lock lock(M().mu);
    Menu* m = GetOrError(menu);
    if (!m) return FALSE;
    if ((flags & MF_POPUP) && (!Get((HMENU)idOrSub) || (HMENU)idOrSub == menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    Item item = FromFlags(flags, idOrSub, text);
    if (flags & MF_BYPOSITION) {
        // A position past the end means append: 10 in a menu of 3 becomes 3.
        const size_t at = std::min<size_t>(position, m->items.size());
        m->items.insert(m->items.begin() + (ptrdiff_t)at, std::move(item));
        return TRUE;
    }
    if (position != (UINT)-1) {
        HMENU holder = nullptr;
        if (Item* before = FindItem(menu, position, false, &holder)) {
            Menu* h = Get(holder);
            // The pointer is turned into an index before inserting, as the insert may move the
            // items. By command the new entry goes in front of the match, in whichever sub-menu
            // that was found.
            const size_t at = (size_t)(before - h->items.data());
            h->items.insert(h->items.begin() + (ptrdiff_t)at, std::move(item));
            return TRUE;
        }
    }
    // Reached for an unknown command id too: the entry is then appended to the menu given and the
    // call succeeds.
    m->items.push_back(std::move(item));
    return TRUE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrSub, LPCWSTR text) {
    // The largest position is clamped to the item count by InsertMenuW, which makes this an
    // append.
    return InsertMenuW(menu, (UINT)-1, flags | MF_BYPOSITION, idOrSub, text);
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    Lock lock(M().mu);
    HMENU holder = nullptr;
    Item* i = FindItem(menu, position, (flags & MF_BYPOSITION) != 0, &holder);
    if (!i) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    // Read before the erase, which destroys the entry i points to. A handle that is not a menu
    // also ends above, as an item not found.
    const HMENU sub = i->sub;
    Menu* h = Get(holder);
    h->items.erase(h->items.begin() + (i - h->items.data()));
    if (sub) DestroyLocked(sub, 0);
    return TRUE;
}

int GetMenuItemCount(HMENU menu) {
    Lock lock(M().mu);
    Menu* m = GetOrError(menu);
    return m ? (int)m->items.size() : -1;
}

// Gives -1 for a position out of range and for an entry that opens a sub-menu.
UINT GetMenuItemID(HMENU menu, int pos) {
    Lock lock(M().mu);
    Menu* m = Get(menu);
    if (!m || pos < 0 || (size_t)pos >= m->items.size()) return (UINT)-1;
    const Item& i = m->items[(size_t)pos];
    return i.sub ? (UINT)-1 : i.id;
}

HMENU GetSubMenu(HMENU menu, int pos) {
    Lock lock(M().mu);
    Menu* m = Get(menu);
    if (!m || pos < 0 || (size_t)pos >= m->items.size()) return nullptr;
    return m->items[(size_t)pos].sub;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    Lock lock(M().mu);
    Item* i = FindItem(menu, item, (flags & MF_BYPOSITION) != 0);
    if (!i) return -1;
    const UINT prev = i->state & (MF_GRAYED | MF_DISABLED);
    // Only the two enabling bits change. Flags with neither of them enable the entry, and the
    // former bits are returned, so 0 means it was enabled and -1 that there is no such entry.
    i->state = (i->state & ~(UINT)(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return (BOOL)prev;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    Lock lock(M().mu);
    Item* i = FindItem(menu, item, (flags & MF_BYPOSITION) != 0);
    if (!i) return (DWORD)-1;
    const DWORD prev = i->state & MF_CHECKED;
    // Replaces just the check bit, leaving gray and other state alone; the caller gets the former
    // check bit.
    i->state = (i->state & ~(UINT)MF_CHECKED) | (flags & MF_CHECKED);
    return prev;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    Lock lock(M().mu);
    Item* i = FindItem(menu, item, (flags & MF_BYPOSITION) != 0);
    if (!i) return (UINT)-1;
    UINT s = i->state | (i->type & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW));
    if (i->sub) {
        Menu* sub = Get(i->sub);
        // For a sub-menu the entry count sits above the low eight flag bits: three entries and no
        // other flags give 0x310.
        s = (s & 0xFF) | MF_POPUP | ((sub ? (UINT)sub->items.size() : 0u) << 8);
    }
    return s;
}

namespace {

// The item an item-information call names, under the lock; null with the error set.
Item* InfoItem(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info) {
    // A structure smaller than the one compiled here is refused before its fields are touched; a
    // larger one is accepted.
    if (!info || info->cbSize < sizeof(MENUITEMINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Item* i = FindItem(menu, item, byPosition != 0);
    if (!i) SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return i;
}

} // namespace

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info) {
    Lock lock(M().mu);
    Item* i = InfoItem(menu, item, byPosition, info);
    if (!i) return FALSE;
    const UINT mask = info->fMask;
    if (mask & (MIIM_FTYPE | MIIM_TYPE)) info->fType = i->type;
    if (mask & MIIM_STATE) info->fState = i->state;
    if (mask & MIIM_ID) info->wID = i->id;
    if (mask & MIIM_SUBMENU) info->hSubMenu = i->sub;
    if (mask & MIIM_CHECKMARKS) {
        info->hbmpChecked = i->checked;
        info->hbmpUnchecked = i->unchecked;
    }
    if (mask & MIIM_DATA) info->dwItemData = i->data;
    if (mask & MIIM_BITMAP) info->hbmpItem = i->bitmap;
    if (mask & (MIIM_STRING | MIIM_TYPE)) {
        // Under MIIM_TYPE a bitmap entry returns its handle in the text field, and a separator
        // leaves that field alone.
        if ((mask & MIIM_TYPE) && (i->type & (MFT_SEPARATOR | MFT_BITMAP))) {
            if (i->type & MFT_BITMAP) info->dwTypeData = (LPWSTR)i->bitmap;
        } else if (info->dwTypeData && info->cch) {
            // One place is kept for the terminator: with cch 5, "&Paste" is cut to "&Pas" and cch
            // becomes 4.
            const size_t n = std::min<size_t>(i->text.size(), info->cch - 1);
            std::copy_n(i->text.data(), n, info->dwTypeData);
            info->dwTypeData[n] = 0;
            info->cch = (UINT)n;
        } else {
            // Without a buffer the caller learns the length, terminator not included, so it must
            // allocate one more.
            info->cch = (UINT)i->text.size();
        }
    }
    return TRUE;
}

BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info) {
    Lock lock(M().mu);
    Item* i = InfoItem(menu, item, byPosition, info);
    if (!i) return FALSE;
    const UINT mask = info->fMask;
    if (mask & MIIM_SUBMENU) {
        // Handled before the other fields because it is the one part that can fail; a refused call
        // therefore leaves the entry as it was.
        if (info->hSubMenu && (!Get(info->hSubMenu) || info->hSubMenu == menu)) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return FALSE;
        }
        i->sub = info->hSubMenu;
    }
    if (mask & (MIIM_FTYPE | MIIM_TYPE)) i->type = info->fType;
    if (mask & MIIM_STATE) i->state = info->fState;
    if (mask & MIIM_ID) i->id = info->wID;
    if (mask & MIIM_CHECKMARKS) {
        i->checked = info->hbmpChecked;
        i->unchecked = info->hbmpUnchecked;
    }
    if (mask & MIIM_DATA) i->data = info->dwItemData;
    if (mask & MIIM_BITMAP) i->bitmap = info->hbmpItem;
    // Under MIIM_TYPE the text field is a string only for types other than separator and bitmap,
    // so it is read only then. A null string empties the caption.
    if ((mask & MIIM_STRING) ||
        ((mask & MIIM_TYPE) && !(info->fType & (MFT_SEPARATOR | MFT_BITMAP))))
        i->text = info->dwTypeData ? std::u16string(info->dwTypeData) : std::u16string();
    return TRUE;
}

int GetMenuStringW(HMENU menu, UINT item, LPWSTR text, int maxCount, UINT flags) {
    Lock lock(M().mu);
    Item* i = FindItem(menu, item, (flags & MF_BYPOSITION) != 0);
    if (!i) return 0;
    // Without a buffer the result is the full length; with one it is the number of characters
    // copied, terminator excluded.
    if (!text || maxCount <= 0) return (int)i->text.size();
    const size_t n = std::min<size_t>(i->text.size(), (size_t)maxCount - 1);
    std::copy_n(i->text.data(), n, text);
    text[n] = 0;
    return (int)n;
}

namespace {

// One level of a menu template: items until the one marked MF_END; a popup's own
// level follows it directly. False for a template that breaks off or nests
// deeper than any menu would.
bool ReadMenuLevel(HMENU menu, const uint8_t*& p, int depth) {
    if (depth > 32) return false;
    for (;;) {
        WORD flags;
        // Words are copied out byte by byte, so the template may stand at any alignment. p is
        // shared by all levels of the recursion: after a nested level it stands right behind that
        // level's last item.
        std::memcpy(&flags, p, 2);
        p += 2;
        WORD id = 0;
        // Popup entries carry no id word; reading one would shift everything after it.
        if (!(flags & MF_POPUP)) {
            std::memcpy(&id, p, 2);
            p += 2;
        }
        std::u16string text;
        for (;;) {
            WORD c;
            std::memcpy(&c, p, 2);
            p += 2;
            if (!c) break;
            text.push_back((char16_t)c);
        }
        const UINT kept = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBARBREAK |
                                   MF_MENUBREAK | MF_RIGHTJUSTIFY);
        BOOL ok;
        if (flags & MF_POPUP) {
            HMENU sub = CreatePopupMenu();
            if (!sub || !ReadMenuLevel(sub, p, depth + 1)) {
                // This sub-menu is not attached to its parent yet, so it has to be freed here.
                // Those already attached go when LoadMenuIndirectW destroys the top menu.
                if (sub) DestroyMenu(sub);
                return false;
            }
            ok = AppendMenuW(menu, MF_POPUP | kept, (UINT_PTR)sub, text.c_str());
        } else if (id == 0 && text.empty()) {
            // An entry with id 0 and no text stands for a separator.
            ok = AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            ok = AppendMenuW(menu, MF_STRING | kept, id, text.c_str());
        }
        if (!ok) return false;
        // The last item carries the mark itself, so it is tested after that item has been added.
        if (flags & MF_END) return true;
    }
}

} // namespace

HMENU LoadMenuIndirectW(const void* tpl) {
    if (!tpl) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const uint8_t* p = (const uint8_t*)tpl;
    WORD version, offset;
    std::memcpy(&version, p, 2);
    std::memcpy(&offset, p + 2, 2);
    if (version != 0) { // the extended layout is not written by the resource compiler
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The offset counts from the end of the four-byte header: with 0 the items start at byte 4.
    p += 4 + offset;
    HMENU menu = CreateMenu();
    if (menu && !ReadMenuLevel(menu, p, 0)) {
        DestroyMenu(menu);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return menu;
}

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name) {
    // Resource 1 of the built-in user32 module is the edit menu, put together in code rather than
    // read from a template.
    if (instance && (HMODULE)instance == g_user32 && IS_INTRESOURCE(name) && (ULONG_PTR)name == 1)
        return EditMenu();
    if (const void* tpl = xeport::ResourceBytes(instance, name, RT_MENU, nullptr))
        return LoadMenuIndirectW(tpl);
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params) {
    // One run per thread: a handler called from the loop cannot start a second one on top.
    if (t_track) {
        SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
        return FALSE;
    }
    if (!IsMenu(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (!IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Track t;
    t.owner = owner;
    t.flags = flags;
    // From here on each path must reach the end of the function, where the pointer to this local
    // is cleared; the refusals above return before it is set.
    t_track = &t;
    if (!(flags & TPM_NONOTIFY)) {
        SendMessageW(owner, WM_ENTERMENULOOP, TRUE, 0);
        SendMessageW(owner, WM_INITMENU, (WPARAM)menu, 0);
    }
    const RECT* exclude =
        params && params->cbSize >= sizeof(TPMPARAMS) ? &params->rcExclude : nullptr;
    bool opened = OpenLevel(menu, POINT{x, y}, 0, exclude, flags);
    if (opened) {
        SetCapture(t.levels.back().wnd);
        // An empty popup has nothing to choose: it closes at once.
        if (t.levels.back().items.empty()) Cancel();
    } else {
        Cancel();
    }
    while (!t.done) {
        MSG m;
        if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            SendMessageW(owner, WM_ENTERIDLE, MSGF_MENU, (LPARAM)t.levels.back().wnd);
            // The owner may end the menu while answering the idle message, so done is tested
            // before sleeping. The queue is also looked at again, in case the handler left a
            // message there.
            if (t.done) break;
            if (!PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) WaitMessage();
            continue;
        }
        if (m.message == WM_QUIT) {
            // The quit message was taken from the queue, so it is posted again for the
            // application's own loop to see.
            PostQuitMessage((int)m.wParam);
            Cancel();
            break;
        }
        if (!IsWindow(owner)) {
            Cancel();
            break;
        }
        if (Filtered(m)) {
            // A hook of the loop took the message.
        } else if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
            OnKey(m.wParam);
            // Translation produces the WM_CHAR that OnChar handles. It is skipped once the key has
            // ended the menu, so no stray character reaches the owner afterwards.
            if (!t.done) TranslateMessage(&m);
        } else if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
            OnChar(m.wParam);
        } else if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) {
            // Keys belong to the menu while it is open.
        } else if (IsMouse(m.message)) {
            OnMouse(m);
        } else if (m.message == WM_CANCELMODE) {
            // Whoever posts it wants the menu gone: a bar switching to another popup.
            DispatchMessageW(&m);
            Cancel();
        } else {
            DispatchMessageW(&m);
        }
        if (!t.done && t.levels.empty()) Cancel();
    }
    // Closing uses the tracking state, so it comes before the pointer is cleared. The pointer is
    // cleared before the exit message, so the owner can open another menu from its handler.
    CloseLevelsAbove(0);
    ReleaseCapture();
    t_track = nullptr;
    if (!(flags & TPM_NONOTIFY) && IsWindow(owner)) SendMessageW(owner, WM_EXITMENULOOP, TRUE, 0);
    if (flags & TPM_RETURNCMD) return t.picked ? (BOOL)t.chosen : 0;
    if (!t.picked) return FALSE;
    // Posted rather than sent, so the command runs after this call has returned. With
    // TPM_RETURNCMD the id is returned instead and nothing is posted.
    PostMessageW(owner, WM_COMMAND, MAKEWPARAM(t.chosen, 0), 0);
    return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

BOOL GetMenuItemRect(HWND, HMENU menu, UINT pos, LPRECT rect) {
    // Answers only while this thread tracks a menu, and only for popups open now.
    if (!t_track || !rect) return FALSE;
    for (const Level& l : t_track->levels) {
        if (l.menu != menu || pos >= l.rects.size()) continue;
        *rect = l.rects[pos];
        // The rectangle is mapped as two points, its corners, from the popup to the screen.
        MapWindowPoints(l.wnd, nullptr, (LPPOINT)rect, 2);
        return TRUE;
    }
    return FALSE;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Child windows are refused because the slot written below holds their control id, not a menu.
    if (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) {
        SetLastError(ERROR_CHILD_WINDOW_NOMENU);
        return FALSE;
    }
    if (menu && !IsMenu(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    SetWindowLongPtrW(hwnd, GWLP_ID, (LONG_PTR)menu);
    return TRUE;
}

HMENU GetMenu(HWND hwnd) {
    if (!IsWindow(hwnd) || (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) return nullptr;
    return (HMENU)GetWindowLongPtrW(hwnd, GWLP_ID);
}

BOOL DrawMenuBar(HWND hwnd) {
    return IsWindow(hwnd);
}

// Only marks the run as finished; the loop closes the popups when control returns to it. A menu
// tracked by another thread is not affected.
BOOL EndMenu() {
    if (!t_track) return FALSE;
    Cancel();
    return TRUE;
}
