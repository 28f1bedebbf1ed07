// The menu bar's items: one button per top-level entry with its mnemonic and size in
// the shared menu font, the child icon and the caption buttons, rows wrapped to a
// width, and finding items by point, by neighbour and by mnemonic.
#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <string>

#include <xeport/menu.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/wingdi.h>

#include "hosts/HostFrame/MenuBarShared.h"
#include "XeHostFrame/XeMenus.h"

using namespace menubar;

namespace menubar {

// The static is built on the first call and handed out by reference, so fonts that InitMenuFonts
// makes for one bar reach every other user of them.
Fonts& SharedFonts() {
    static Fonts fonts;
    return fonts;
}

// Clearing the handles keeps a second call from deleting a font twice and tells InitMenuFonts that
// new ones are needed. The three measures keep their old values.
void DeleteMenuFonts() {
    Fonts& f = SharedFonts();
    if (f.horizontal) ::DeleteObject(f.horizontal);
    if (f.vertical) ::DeleteObject(f.vertical);
    f.horizontal = f.vertical = nullptr;
}

// The description counts only when fonts are really made: RebuildItems passes its bar's own
// without force and still gets the existing fonts, whichever bar made them.
BOOL InitMenuFonts(const LOGFONTW* given, bool force) {
    Fonts& f = SharedFonts();
    if (!force && f.horizontal) return TRUE;
    DeleteMenuFonts();
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = 500; // without the padded border, as on every system the bar runs on
    if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0)) {
        ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof metrics.lfMenuFont, &metrics.lfMenuFont);
        metrics.iMenuHeight = ::GetSystemMetrics(SM_CYMENU);
    }
    LOGFONTW font = given && (given->lfHeight || given->lfFaceName[0]) ? *given : metrics.lfMenuFont;
    f.horizontal = ::CreateFontIndirectW(&font);
    // Angles are in tenths of a degree, so -900 is a quarter turn clockwise. The horizontal font
    // is already made, so changing the same description leaves it alone and gives both fonts one
    // face and size.
    font.lfEscapement = font.lfOrientation = -900; // the text runs downward
    f.vertical = ::CreateFontIndirectW(&font);
    if (!f.horizontal || !f.vertical) return FALSE;
    // A negative lfHeight states the character height, so the sign is dropped: -12 gives 12.
    f.fontHeight = std::abs((int)font.lfHeight);
    f.menuHeight = std::max(metrics.iMenuHeight, ::GetSystemMetrics(SM_CYSMICON));
    // With a menu height of 20 and a font height of 12 this leaves 4 above and below the text. A
    // font taller than the menu gives zero or less, which RebuildItems tests for.
    f.offset = (f.menuHeight - f.fontHeight) / 2;
    return TRUE;
}

} // namespace menubar

namespace {

int Width(const CMenuItem* item) {
    return (item->m_fsState & kHidden) ? 0 : item->m_sizeHorz.cx;
}

} // namespace

// "E&xit" gives x, "Help" without a mark gives H, and a mark at the very end gives 0, which
// FindMnemonic skips. Only the first mark is looked at, and the letter keeps its case.
WCHAR CMenuButton::AccessKeyOf(const WCHAR* caption) {
    if (!caption || !*caption) return 0;
    const std::u16string s(caption);
    const size_t amp = s.find(u'&');
    if (amp == std::u16string::npos) return s[0];
    return amp + 1 < s.size() ? s[amp + 1] : 0;
}

CMenuBar::CMenuBar() {}

// The bar owns its items. m_pMenuIcon and m_pMenuControl point into the same list, so deleting
// them separately would free them twice.
CMenuBar::~CMenuBar() {
    for (CMenuItem* item : m_items)
        delete item;
}

CMenuEx* CMenuBar::SetMenu(CMenuEx* menu, CMenuEx* windowMenu) {
    // The frame's own Windows menu goes once the bar handles the message, so that
    // the frame is never left without a menu in between.
    if (m_hWnd && m_pFrame && m_pFrame->m_hWnd && ::GetMenu(m_pFrame->m_hWnd))
        ::PostMessageW(m_hWnd, SetMenuNullMessage(), (WPARAM)m_pFrame->m_hWnd, 0);
    // The old menu goes back to the caller undeleted; the bar only stops pointing at it.
    CMenuEx* previous = m_pMenu;
    m_pMenu = menu;
    RebuildItems();
    if (menu) {
        m_pWindowMenu = windowMenu;
        RefreshBar();
    }
    return previous;
}

// The fonts must be remade by force before RebuildItems, which asks for them without force and
// would measure the captions in the old font. The frame's layout comes last because it depends on
// the new sizes.
void CMenuBar::SetMenuFont(const LOGFONTW& font) {
    m_logFont = font;
    InitMenuFonts(&m_logFont, true);
    RebuildItems();
    if (auto* frame = dynamic_cast<CFrameWnd*>(m_pFrame); frame && frame->m_hWnd) frame->RecalcLayout();
}

// A menu height of 20 gives 16 by 12, or 18 by 16 when doubled. A side that comes out below 5,
// even negative, becomes 4, so a button keeps some area.
SIZE CMenuBar::CaptionButtonSize(int menuHeight, BOOL doubleSize) {
    SIZE s{menuHeight - 4, menuHeight - 8};
    if (doubleSize) {
        s.cx += 2;
        s.cy += 4;
    }
    if (s.cx < 5) s.cx = 4;
    if (s.cy < 5) s.cy = 4;
    return s;
}

// Pointers to items taken before this call are dead after it, which is why the icon and control
// pointers are cleared along with the list.
void CMenuBar::RebuildItems() {
    for (CMenuItem* item : m_items)
        delete item;
    m_items.clear();
    m_pMenuIcon = nullptr;
    m_pMenuControl = nullptr;
    InitMenuFonts(&m_logFont, false);
    if (m_pMenu && m_pMenu->m_hMenu) {
        // Measuring needs no window of the bar, so the screen's device context serves. The menu
        // font has to be selected into it, or the widths would belong to another font.
        HDC dc = ::GetDC(nullptr);
        HGDIOBJ old = ::SelectObject(dc, SharedFonts().horizontal);
        const int count = m_pMenu->GetMenuItemCount();
        for (int pos = 0; pos < count; ++pos) {
            auto* b = new CMenuButton;
            b->m_fsStyle = kTrackable | kWrappable;
            // The record's caption: an owner-drawn entry has no text of its own.
            if (const CMenuExData* data = m_pMenu->GetItemData(pos); data && !data->m_strText.IsEmpty()) {
                b->m_strText = data->m_strText;
            } else {
                WCHAR text[1025] = {};
                m_pMenu->GetMenuString((UINT)pos, text, 1025, MF_BYPOSITION);
                b->m_strText = text;
            }
            if (HMENU sub = ::GetSubMenu(m_pMenu->m_hMenu, pos)) {
                // FromHandlePermanent finds only lasting wrapper objects. FromHandle could return
                // a temporary one that MFC deletes when idle, leaving the stored pointer dangling.
                b->m_pPopup = dynamic_cast<CMenuEx*>(CMenu::FromHandlePermanent(sub));
            } else {
                b->m_nID = (int)m_pMenu->GetMenuItemID(pos);
            }
            const WCHAR* caption = b->m_strText;
            const std::u16string text(caption ? caption : u"");
            // DT_CALCRECT only fills the rectangle and draws nothing. Prefix handling stays on, so
            // the mnemonic's mark adds no width.
            RECT r{0, 0, 0, 0};
            ::DrawTextW(dc, text.c_str(), (int)text.size(), &r, DT_SINGLELINE | DT_CALCRECT);
            b->m_sizeHorz.cx = r.right + 10;
            // With a font height of 12 and an offset of 4 the item is 20 high. The offset was
            // halved as an integer, so an odd remainder is lost: a menu height of 19 gives 18.
            b->m_sizeHorz.cy = SharedFonts().offset > 0 ? SharedFonts().fontHeight + 2 * SharedFonts().offset : SharedFonts().fontHeight;
            b->m_cAccessKey = CMenuButton::AccessKeyOf(caption);
            // Where the mnemonic's underline runs when the caption is drawn downward.
            const size_t amp = text.find(u'&');
            if (amp != std::u16string::npos && amp + 1 < text.size()) {
                SIZE before{0, 0}, through{0, 0};
                const std::u16string plain = text.substr(0, amp) + text.substr(amp + 1);
                ::GetTextExtentPoint32W(dc, plain.c_str(), (int)amp, &before);
                ::GetTextExtentPoint32W(dc, plain.c_str(), (int)amp + 1, &through);
                // Downward, the distance along the caption becomes y, with the same 5 pixels of
                // lead that make up half of the 10 added to the width. In "F&ile", if F measures 7
                // and Fi 10, the line runs from y 12 to y 15.
                b->m_ptLineFrom = POINT{SharedFonts().offset, amp == 0 ? 5 : before.cx + 5};
                b->m_ptLineTo = POINT{SharedFonts().offset, through.cx + 5};
            }
            m_items.push_back(b);
        }
        ::SelectObject(dc, old);
        ::ReleaseDC(nullptr, dc);
    }
    if (m_bMDIApp) {
        m_pMenuIcon = new CMenuIcon;
        m_pMenuIcon->m_pBar = this;
        m_pMenuIcon->m_fsStyle = kTrackable;
        // Hidden items take no room in WrapItems or the layout until this bit is cleared.
        m_pMenuIcon->m_fsState = kHidden;
        m_pMenuIcon->m_sizeHorz = SIZE{::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON)};
        // With the icon in front, each menu button stands one index above its menu position;
        // TranslateFrameMessage allows for this when it looks for the first menu.
        m_items.insert(m_items.begin(), m_pMenuIcon);
        m_pMenuControl = new CMenuControl;
        m_pMenuControl->m_pBar = this;
        m_pMenuControl->m_fsState = kHidden;
        const SIZE button = CaptionButtonSize(::GetSystemMetrics(SM_CYMENU), m_bDblSubTitleButton);
        // Buttons of 16 by 12 make the control 51 by 14. It has no kTrackable bit, so HitTest and
        // GetNextItem pass over it.
        m_pMenuControl->m_sizeHorz = SIZE{3 * button.cx + 3, button.cy + 2};
        m_items.push_back(m_pMenuControl);
    }
}

// An item stays inside a row only if the next one fits after it; otherwise it ends the row. For a
// width of 100 and items of 40, 30 and 50, the second would bring the third to 120, so it gets
// kWrap and the result is 2 rows. An empty bar counts as one row.
int CMenuBar::WrapItems(int width) {
    int rows = 1, x = 0;
    for (size_t i = 0; i + 1 < m_items.size(); ++i) {
        CMenuItem* item = m_items[i];
        const int w = Width(item), next = Width(m_items[i + 1]);
        if (x + w <= width && x + w + next <= width) {
            item->m_fsState &= (BYTE)~kWrap;
            x += w;
        } else if (item->m_fsStyle & kWrappable) {
            item->m_fsState |= kWrap;
            x = 0;
            ++rows;
        }
    }
    if (!m_items.empty()) m_items.back()->m_fsState &= (BYTE)~kWrap; // the last ends no row
    return rows;
}

// The first match wins. A hidden item laid out by PlaceHidden has an empty rectangle, which
// contains no point.
int CMenuBar::HitTest(POINT client) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if ((m_items[i]->m_fsStyle & kTrackable) && ::PtInRect(&m_items[i]->m_rcItem, client)) return (int)i;
    return -1;
}

int CMenuBar::GetNextItem(int index, BOOL backward) const {
    const int n = (int)m_items.size();
    if (n == 0) return -1;
    // Both ends are valid starting points: -1 going forward begins at the first item, and n going
    // backward at the last. The search wraps round and tries the starting item last, so a lone
    // candidate returns itself.
    int i = std::clamp(index, -1, n);
    // One round at most: with nothing trackable and shown there is nothing to select.
    for (int step = 0; step < n; ++step) {
        i = backward ? (i <= 0 ? n - 1 : i - 1) : (i >= n - 1 ? 0 : i + 1);
        const CMenuItem* item = m_items[(size_t)i];
        if ((item->m_fsStyle & kTrackable) && !(item->m_fsState & kHidden)) return i;
    }
    return -1;
}

// The key must be in upper case, as the virtual key codes of letters are, because only the item's
// letter is raised. When two items share a letter, the first wins.
int CMenuBar::FindMnemonic(UINT key) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->m_cAccessKey && (UINT)towupper(m_items[i]->m_cAccessKey) == key) return (int)i;
    return -1;
}

// ---- placing

namespace {

// A hidden item takes no room where it would stand.
bool PlaceHidden(CMenuItem* item, int x, int y) {
    if (!(item->m_fsState & kHidden)) return false;
    item->m_rcItem = RECT{x, y, x, y};
    return true;
}

// Laid out horizontally as measured; downward with width and height swapped.
int PlaceBySize(CMenuItem* item, int x, int y, BOOL horizontal) {
    if (PlaceHidden(item, x, y)) return x;
    const SIZE s = item->m_sizeHorz;
    if (horizontal) {
        item->m_fsState |= kHorizontal;
        item->m_rcItem = RECT{x, y, x + s.cx, y + s.cy};
    } else {
        item->m_fsState &= (BYTE)~kHorizontal;
        // A 50 by 20 caption placed at (0, 30) fills 20 across and 50 down, ending at (20, 80).
        item->m_rcItem = RECT{x, y, x + s.cy, y + s.cx};
    }
    return item->m_rcItem.right;
}

} // namespace

int CMenuButton::Layout(int x, int y, BOOL horizontal) {
    return PlaceBySize(this, x, y, horizontal); // a caption laid downward swaps its size
}

// The icon is not turned on a vertical bar, so it keeps its width and height instead of going
// through PlaceBySize.
int CMenuIcon::Layout(int x, int y, BOOL horizontal) {
    if (PlaceHidden(this, x, y)) return x;
    if (horizontal)
        m_fsState |= kHorizontal;
    else
        m_fsState &= (BYTE)~kHorizontal;
    m_rcItem = RECT{x, y, x + ::GetSystemMetrics(SM_CXSMICON), y + ::GetSystemMetrics(SM_CYSMICON)};
    return m_rcItem.right;
}

int CMenuControl::Layout(int x, int y, BOOL horizontal) {
    return PlaceBySize(this, x, y, horizontal);
}

// Row breaks come from the kWrap bits, so WrapItems has to run before a horizontal layout that
// should wrap. If a 50 by 20 item ends its row and a 40 by 20 item follows, the second starts at
// (0, 20) and the result is 50 by 40.
SIZE CMenuBar::LayoutItems(BOOL horizontal) {
    int x = 0, y = 0;
    SIZE size{0, 0};
    for (CMenuItem* item : m_items) {
        if (horizontal) {
            item->Layout(x, y, TRUE);
            size.cx = std::max<LONG>(size.cx, item->m_rcItem.right);
            size.cy = std::max<LONG>(size.cy, item->m_rcItem.bottom);
            if (item->m_fsState & kWrap) {
                x = 0;
                y += item->m_rcItem.bottom - item->m_rcItem.top;
            } else {
                x = item->m_rcItem.right;
            }
        } else {
            item->Layout(0, y, FALSE);
            y = item->m_rcItem.bottom;
            size.cy = y;
        }
    }
    if (!horizontal) size.cx = SharedFonts().menuHeight;
    return size;
}

// State 0 is no selection, 1 selection by keyboard, 2 an open popup and 3 hovering. The old item
// is unmarked first, so at most one is marked, and a non-zero state with an invalid index falls
// back to 0.
void CMenuBar::SetTrackState(int state, int index) {
    if (m_nTrackingState == 3 && state != 3) m_bIgnoreAlt = FALSE;
    auto redraw = [this](const CMenuItem* item) {
        if (m_hWnd && ::IsWindow(m_hWnd)) ::InvalidateRect(m_hWnd, &item->m_rcItem, TRUE);
    };
    if (IsValidIndex(m_nCurIndex)) {
        CMenuItem* item = m_items[(size_t)m_nCurIndex];
        item->m_fsState &= (BYTE)~(kHot | kPressed);
        redraw(item);
        m_nCurIndex = -1;
    }
    m_nTrackingState = state;
    // An index outside the items selects nothing.
    if (state != 0 && IsValidIndex(index)) {
        CMenuItem* item = m_items[(size_t)index];
        m_nCurIndex = index;
        item->m_fsState |= state == 2 ? kPressed : kHot;
        redraw(item);
    } else if (state != 0) {
        m_nTrackingState = 0;
    }
    // Both arrows switch popups again until OnMenuSelect finds a sub-menu entry selected.
    m_bProcessRightArrow = m_bProcessLeftArrow = TRUE;
}
