// What the component base does to its window: borders as window styles, showing,
// enabling, switching redraw, focus, tab stop, right-to-left styles and tool tips;
// repainting the component and the transparent windows around it; and the picture
// a component shows in the form designer.
#include <xeport/mfc.h>
#include <xeport/user.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>
#include <xeport/winmsg.h>

#include "XePlatformLib/Xe_Component.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DrawHelpers.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformUtil.h"

namespace {

// One border choice: its text, its number and the style bits that give a real window that frame.
// SetBorderInfo looks a row up by text to get the number, and SetBorder looks it up by number to
// get the bits.
struct BorderRow {
    const WCHAR* text;
    int kind;
    LONG style;   // window style added
    LONG exStyle; // extended style added
};

// Kinds 3 to 6 give a real window the same client-edge frame. The kind still matters in OnDraw,
// where DrawWindowBorder paints 5 and 6 differently from 3 and 4.
const BorderRow kBorders[] = {
    {u"NONE", 0, 0, 0},
    {u"FLAT", 1, WS_BORDER, 0},
    {u"RAISED", 2, 0, WS_EX_DLGMODALFRAME},
    {u"SUNKEN", 3, 0, WS_EX_CLIENTEDGE},
    {u"DEFAULT", 4, 0, WS_EX_CLIENTEDGE},
    {u"SUNKENEDGE", 5, 0, WS_EX_CLIENTEDGE},
    {u"RAISEDEDGE", 6, 0, WS_EX_CLIENTEDGE},
};

// Null tells SetBorderInfo that the text is unknown and a default is needed. A row found here
// lives in the static table, so the pointer stays valid.
const BorderRow* FindBorder(const Xe_WString& text) {
    for (const BorderRow& row : kBorders)
        if (text.CompareNoCase(row.text) == 0) return &row;
    return nullptr;
}

// Null for a number outside 0 to 6; SetBorder then only strips the border bits, which gives the
// same frame as kind 0.
const BorderRow* BorderOfKind(int kind) {
    for (const BorderRow& row : kBorders)
        if (row.kind == kind) return &row;
    return nullptr;
}

// The window's class name compared without regard to case.
bool IsClass(HWND hwnd, const WCHAR* name) {
    // The zero fill leaves an empty text when GetClassNameW fails, so the comparison with a real
    // class name is false.
    WCHAR buf[64] = {};
    GetClassNameW(hwnd, buf, 64);
    return Xe_WString(buf).CompareNoCase(name) == 0;
}

// Rectangles that overlap or share an edge.
bool Meet(const RECT& a, const RECT& b) {
    // Right and bottom lie just outside a window rectangle, so a window ending at 100 and one
    // starting at 100 share no pixel and still count as meeting.
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// In screen coordinates, so windows with different parents can be compared; all zeros when the
// call fails.
RECT WindowRect(HWND hwnd) {
    RECT r{0, 0, 0, 0};
    GetWindowRect(hwnd, &r);
    return r;
}

// The right-to-left extended styles of a window's class.
LONG RtlStyles(HWND hwnd) {
    if (IsClass(hwnd, u"Edit")) return WS_EX_LEFTSCROLLBAR | WS_EX_RTLREADING;
    if (IsClass(hwnd, u"ComboBox")) return WS_EX_LEFTSCROLLBAR | WS_EX_RTLREADING | WS_EX_RIGHT;
    // This style mirrors the whole window, while the edit and combo box styles above only change
    // reading order, alignment and the side of the scroll bar.
    return WS_EX_LAYOUTRTL;
}

// Changes only the given bits and keeps the other extended styles. It does not repaint the window.
void SetExStyle(HWND hwnd, LONG bits, bool on) {
    LONG ex = GetWindowLongW(hwnd, GWL_EXSTYLE);
    SetWindowLongW(hwnd, GWL_EXSTYLE, on ? ex | bits : ex & ~bits);
}

// Longest text, in characters, that set_ToolTipText passes to UpdateToolTip: 1024 still updates,
// 1025 goes through AddToolTip.
const int kMaxToolTipUpdate = 1024;

} // namespace

// ---- borders

void Xe_Component::SetBorderInfo(const Xe_WString& text) {
    m_strBorder = text;
    // Unknown text is handed to GetDefaultBorderValue, and the lookup then runs again on
    // m_strBorder. If that finds no row either, m_nBorder keeps its earlier kind.
    if (!FindBorder(m_strBorder)) GetDefaultBorderValue(m_strBorder);
    if (const BorderRow* row = FindBorder(m_strBorder)) m_nBorder = row->kind;
}

LONG Xe_Component::get_Border(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strBorder;
    return 0;
}

LONG Xe_Component::set_Border(const Xe_VariantList*, const Xe_Variant& value) {
    SetBorderInfo(value.ToString());
    // The text and kind are already stored here; during initialisation or with redraw off, only
    // the visible change is held back.
    if (m_bInit || !m_bRedraw) return 0;
    if (m_nComponentStyle == XE_COMSTYLE_WINDOWLESS)
        OnRedraw(1);
    else if (m_nComponentStyle == XE_COMSTYLE_WINDOW || m_nComponentStyle == XE_COMSTYLE_CONTAINER)
        SetBorder(m_nBorder);
    return 0;
}

LONG Xe_Component::SetBorder(int kind) {
    HWND hwnd = GetHandle();
    if (!hwnd || !IsWindow(hwnd)) return 0;
    const BorderRow* row = BorderOfKind(kind);
    // All border bits go first, so that a change from FLAT to RAISED does not leave WS_BORDER
    // beside the new extended style.
    LONG style = GetWindowLongW(hwnd, GWL_STYLE) & ~WS_BORDER;
    LONG ex = GetWindowLongW(hwnd, GWL_EXSTYLE) & ~(WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME);
    if (row) {
        style |= row->style;
        ex |= row->exStyle;
    }
    SetWindowLongW(hwnd, GWL_STYLE, style);
    SetWindowLongW(hwnd, GWL_EXSTYLE, ex);
    // Windows keeps the old frame until SWP_FRAMECHANGED makes it work out the non-client area
    // again; the other flags keep position, size and z-order.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    // The frame may have shrunk: the parent paints what the old frame covered.
    if (HWND parent = GetParent(hwnd)) {
        RECT r = WindowRect(hwnd);
        // A RECT is passed as two points, top-left and bottom-right, turning screen coordinates
        // into the parent's client coordinates that RedrawWindow expects.
        MapWindowPoints(nullptr, parent, (LPPOINT)&r, 2);
        RedrawWindow(parent, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    return 0;
}

// ---- visibility, enabling, redraw

void Xe_Component::SetVisible(int visible) {
    if (visible == m_bVisible) return;
    // Stored before the hook runs, so that a repaint started by OnSetVisible already finds the new
    // state.
    m_bVisible = visible;
    OnSetVisible(visible);
}

void Xe_Component::SetEnable(int enable) {
    if (enable == m_bEnable) return;
    m_bEnable = enable;
    // m_bEnable keeps what was asked for, but while m_bNotRequestEdit is set the hook receives 0.
    // Asking for the same value again returns above and does not reapply it.
    OnSetEnable(enable && !m_bNotRequestEdit);
}

LONG Xe_Component::Redraw(int erase) {
    OnRedraw(erase);
    return 0;
}

LONG Xe_Component::OnSetVisible(int visible) {
    if (m_bInit) return 0;
    HWND hwnd = GetHandle();
    if (m_bDesignTime) {
        // The designer keeps every component in sight.
        if (hwnd)
            ShowWindow(hwnd, SW_SHOW);
        else
            OnRedraw(1);
        return 0;
    }
    if (m_nComponentStyle == XE_COMSTYLE_WINDOW || m_nComponentStyle == XE_COMSTYLE_CONTAINER) {
        if (hwnd) ShowWindow(hwnd, visible ? SW_SHOW : SW_HIDE);
    } else if (m_nComponentStyle == XE_COMSTYLE_WINDOWLESS && m_bRedraw) {
        // There is no window to show or hide, so the component's area in the parent is repainted
        // instead.
        OnRedraw(1);
    }
    return 0;
}

LONG Xe_Component::OnSetEnable(int enable) {
    if (m_bInit || m_nComponentStyle == XE_COMSTYLE_NONVISUAL || !m_bRedraw) return 0;
    if (HWND hwnd = GetHandle()) EnableWindow(hwnd, enable);
    OnRedraw(1);
    return 0;
}

// The argument is ignored and the state is read from m_bRedraw, so the caller must set that field
// before calling.
LONG Xe_Component::OnSetRedraw(int) {
    if (m_bInit) return 0;
    if (m_nComponentStyle == XE_COMSTYLE_WINDOW || m_nComponentStyle == XE_COMSTYLE_CONTAINER) {
        // Sent before InitComponent, because a window whose redraw is still off would not show
        // what InitComponent changes.
        if (HWND hwnd = GetHandle()) SendMessageW(hwnd, WM_SETREDRAW, m_bRedraw, 0);
        // What changed while redraw was off reaches the window now.
        if (m_bRedraw) InitComponent();
    } else if (m_nComponentStyle == XE_COMSTYLE_WINDOWLESS && m_bRedraw) {
        OnRedraw(1);
    }
    return 0;
}

// Takes one of three paths: a transparent window repaints its parent and siblings, an opaque
// window repaints itself and the transparent windows above it, and a windowless component repaints
// its area in the parent.
LONG Xe_Component::OnRedraw(int erase) {
    if (m_bInit) return 0;
    HWND hwnd = GetHandle();
    const UINT eraseNow = erase ? RDW_ERASE | RDW_ERASENOW : 0;
    if (hwnd && IsWindow(hwnd)) {
        const RECT mine = WindowRect(hwnd);
        if (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TRANSPARENT) {
            // A see-through window shows its parent: the parent paints first, then
            // every sibling it meets, bottom of the z-order first.
            if (HWND parent = GetParent(hwnd)) {
                RECT r = GetRelateRect();
                // The rectangle is moved by the parent's scroll position: with the vertical bar at
                // 30, a top of 100 becomes 70 in the client area.
                OffsetRect(&r, -GetScrollPos(parent, SB_HORZ), -GetScrollPos(parent, SB_VERT));
                r.right += 1;
                r.bottom += 1;
                RedrawWindow(parent, &r, nullptr,
                             RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME | eraseNow);
            }
            // GW_HWNDPREV climbs from the bottom window to the top, and RDW_UPDATENOW paints each
            // before the next, so upper windows end up over lower ones. The loop reaches this
            // window too, at its own place in the order.
            for (HWND h = GetWindow(hwnd, GW_HWNDLAST); h; h = GetWindow(h, GW_HWNDPREV))
                if (h == hwnd || Meet(WindowRect(h), mine))
                    RedrawWindow(h, nullptr, nullptr,
                                 RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME |
                                     eraseNow);
            return 0;
        }
        RedrawWindow(hwnd, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME | (erase ? RDW_ERASE : 0));
        // See-through windows lying over this one paint again on top of it; a button
        // leaves alone what is not a button, which draws its own background.
        const bool button = IsClass(hwnd, u"Button");
        // Starts just above this window, so siblings below it are not touched.
        for (HWND h = GetWindow(hwnd, GW_HWNDPREV); h; h = GetWindow(h, GW_HWNDPREV)) {
            if (!(GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TRANSPARENT)) continue;
            if (!Meet(WindowRect(h), mine)) continue;
            if (button && !IsClass(h, u"Button")) continue;
            RedrawWindow(h, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME |
                             (erase ? RDW_ERASE : 0));
        }
        return 0;
    }
    if (m_nComponentStyle == XE_COMSTYLE_WINDOWLESS) {
        if (HWND parent = GetParentWnd()) {
            RECT r = GetRelateRect();
            OffsetRect(&r, -GetScrollPos(parent, SB_HORZ), -GetScrollPos(parent, SB_VERT));
            r.right += 1;
            r.bottom += 1;
            // Without RDW_UPDATENOW the parent paints at its next WM_PAINT, so several changes in
            // a row can share one repaint.
            RedrawWindow(parent, &r, nullptr,
                         RDW_INVALIDATE | RDW_ALLCHILDREN | (erase ? RDW_ERASE : 0));
        }
    }
    return 0;
}

// ---- focus and tab stop

LONG Xe_Component::OnSetFocus() {
    if (m_bInit || m_nComponentStyle == XE_COMSTYLE_WINDOWLESS ||
        m_nComponentStyle == XE_COMSTYLE_NONVISUAL)
        return 0;
    HWND hwnd = GetHandle();
    if (!hwnd) return 0;
    SetFocus(hwnd);
    return 0;
}

LONG Xe_Component::get_TabStop(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_bTabStop;
    return 0;
}

LONG Xe_Component::set_TabStop(const Xe_VariantList*, const Xe_Variant& value) {
    int stop = value.ToInteger();
    if (stop == m_bTabStop) return 0;
    m_bTabStop = stop;
    if (m_bInit) return 0;
    if (HWND hwnd = GetHandle()) {
        LONG style = GetWindowLongW(hwnd, GWL_STYLE);
        // Dialog keyboard handling reads WS_TABSTOP when Tab is pressed, so the change needs
        // neither a new frame nor a repaint.
        SetWindowLongW(hwnd, GWL_STYLE, stop ? style | WS_TABSTOP : style & ~WS_TABSTOP);
    }
    return 0;
}

// ---- right to left

LONG Xe_Component::get_LayoutRtl(const Xe_VariantList*, Xe_Variant& result) {
    // Indexed by the stored mode, where False is 1 and True is 2, because 0 means that the
    // container's language decides.
    static const WCHAR* const names[] = {u"Language", u"False", u"True"};
    int mode = m_pLayoutBlock ? m_pLayoutBlock[0] : 0;
    result = names[mode >= 0 && mode <= 2 ? mode : 0];
    return 0;
}

LONG Xe_Component::set_LayoutRtl(const Xe_VariantList*, const Xe_Variant& value) {
    Xe_WString text = value.ToString();
    // Any text other than False, 0, True or 1 keeps this mode, the empty text included.
    int mode = 0;
    if (text.CompareNoCase(u"False") == 0 || text.Compare(u"0") == 0)
        mode = 1;
    else if (text.CompareNoCase(u"True") == 0 || text.Compare(u"1") == 0)
        mode = 2;
    if (mode == m_pLayoutBlock[0]) return 0;
    m_pLayoutBlock[0] = mode;
    if (HWND hwnd = GetHandle()) {
        const bool rtl = mode == 2 || (mode == 0 && m_pContainer && m_pContainer->IsRtlLang(0));
        // Called for false as well, so that leaving True takes the right-to-left bits off again.
        SetExStyle(hwnd, RtlStyles(hwnd), rtl);
    }
    return 0;
}

// Only adds bits: with mode 1, or mode 0 and a container language that is not right-to-left, the
// window's styles stay as they are.
void Xe_Component::ApplyLayoutRtl(HWND hwnd) {
    const int mode = m_pLayoutBlock[0];
    if (mode == 2 || (mode == 0 && m_pContainer && m_pContainer->IsRtlLang(0)))
        SetExStyle(hwnd, RtlStyles(hwnd), true);
}

// ---- tool tips

LONG Xe_Component::get_ToolTipText(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strToolTip;
    return 0;
}

LONG Xe_Component::set_ToolTipText(const Xe_VariantList*, const Xe_Variant& value) {
    Xe_WString text = value.ToString();
    if (text.Compare(m_strToolTip) == 0) return 0;
    if (!m_bInit && GetHandle() && m_pContainer) {
        // The old text tells whether a tip was added before, which is why m_strToolTip is replaced
        // only after these calls. The two texts differ, so at most one of them is empty.
        if (m_strToolTip.IsEmpty())
            m_pContainer->AddToolTip(m_pWnd, text, 0);
        else if (text.IsEmpty())
            m_pContainer->DeleteToolTip(m_pWnd, 0);
        else if (text.GetLength() > kMaxToolTipUpdate)
            m_pContainer->AddToolTip(m_pWnd, text, 0);
        else
            m_pContainer->UpdateToolTip(m_pWnd, text, 0);
    }
    m_strToolTip = text;
    return 0;
}

// ---- the designer's picture

LONG Xe_Component::OnDraw(HDC dc, int, int) {
    if (!m_bDesignTime || !m_hDesignBitmap || m_bInit || !dc) return 0;
    Xe_PlatformGlobal* global = m_pContainer ? m_pContainer->GetPlatformGlobal() : nullptr;
    RECT r = GetRect();
    DrawWindowBorder(dc, &r, m_nBorder, GetRGBColor(GetRealBorderColor(), global),
                     GetRGBColor(GetRealShadowColor(), global),
                     GetRGBColor(GetReal3dHilightColor(), global),
                     GetRGBColor(GetRealDarkShadowColor(), global),
                     GetRGBColor(GetReal3dFaceColor(), global));
    // Thickness to keep clear of the white fill: none for kind 0, one pixel for the flat line, two
    // for the rest.
    const int frame = m_nBorder == 0 ? 0 : m_nBorder == 1 ? 1 : 2;
    InflateRect(&r, -frame, -frame);
    FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
    BITMAP bm{};
    if (!GetObjectW(m_hDesignBitmap, sizeof bm, &bm)) return 0;
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    // Centred when it fits, else from the top-left corner; never beyond the inside
    // of the frame, where the neighbours are.
    const bool fits = bm.bmWidth <= width && bm.bmHeight <= height;
    // An inside 100 wide with a bitmap 40 wide puts the picture 30 from the left edge. If either
    // dimension is too large, both offsets fall back to the corner.
    const int x = fits ? r.left + (width - bm.bmWidth) / 2 : r.left;
    const int y = fits ? r.top + (height - bm.bmHeight) / 2 : r.top;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, m_hDesignBitmap);
    BitBlt(dc, x, y, bm.bmWidth < width ? bm.bmWidth : width,
           bm.bmHeight < height ? bm.bmHeight : height, memory, 0, 0, SRCCOPY);
    // The design bitmap must leave the memory context before that is deleted. The bitmap itself is
    // kept for the next drawing.
    SelectObject(memory, old);
    DeleteDC(memory);
    return 0;
}
