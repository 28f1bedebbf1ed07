// The window of a radio item: creation and styles, the drawing of mark, text and
// focus, colours, the click that becomes a selection, keys, mouse and focus.
#include "components/XeRadio/Xe_RadioWin32.h"

#include <xeport/btnctl.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/vkeys.h>

#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "components/XeRadio/Xe_Radio.h"
#include "components/XeRadio/Xe_RadioWnd.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

// Matches the initial m_nMarkSize with which the component measures columns; if one changes, the
// other has to follow or the texts no longer fit their items.
constexpr int kMark = 13;
// Leaves 5 pixels between the 13 wide mark and the text.
constexpr int kTextGap = 18; // from the mark's outer edge to the text

// For drawing only; the stored display text keeps its tabs.
Xe_WString Shown(const Xe_WString& text) {
    Xe_WString shown = text;
    shown.Replace(u"\t", u"        ");
    return shown;
}

} // namespace

// The life token is taken before any event runs, because a handler may destroy the component. A
// null component makes the guard do nothing.
Xe_RadioEventDepth::Xe_RadioEventDepth(Xe_Radio* radio) : m_pRadio(radio) {
    if (!radio) return;
    m_life = radio->Life();
    radio->RaiseEventDepth();
}

Xe_RadioEventDepth::~Xe_RadioEventDepth() {
    // The raw pointer may be used only while the token has not expired; otherwise the counter went
    // with the component.
    if (m_pRadio && !m_life.expired()) m_pRadio->LowerEventDepth();
}

Xe_RadioWin32::~Xe_RadioWin32() {
    if (m_hBackBrush) DeleteObject(m_hBackBrush);
}

// The component is still set when the window goes by another way than DestroyItems, for instance
// with its parent. It must then forget the item before the object is deleted, or its list would
// keep a dangling pointer. The deletion has to stay the last step.
void Xe_RadioWin32::OnFinalMessage(HWND) {
    if (Xe_Radio* radio = GetComponent()) radio->ItemGone(this);
    delete this;
}

Xe_Component* Xe_RadioWin32::SharedComponent() const {
    return GetComponent();
}

COLORREF Xe_RadioWin32::Rgb(DWORD value) const {
    Xe_Radio* radio = GetComponent();
    Xe_Container* form = radio ? radio->GetContainer() : nullptr;
    return GetRGBColor(value, form ? form->GetPlatformGlobal() : nullptr);
}

// ---- the item interface

DWORD Xe_RadioWin32::ComputeStyle(int first) const {
    // Needs the component, so it can run only before the item is orphaned; Create is where it is
    // used.
    const Xe_Radio* radio = GetComponent();
    // Being owner-drawn, the button keeps no check state of its own: m_nCheck holds it and
    // PaintItem draws it. WS_VISIBLE is left out, as BuildItems shows the items when the build is
    // done.
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | BS_OWNERDRAW;
    if (!radio->IsDesignTime()) style |= WS_CLIPCHILDREN;
    if (first) style |= WS_GROUP;
    if (radio->GetEnable() == 0) style |= WS_DISABLED;
    if (radio->GetAlignCode() == 0) style |= BS_LEFTTEXT;
    if (radio->IsFlat()) style |= BS_FLAT;
    return style;
}

HWND Xe_RadioWin32::Create(const RECT& rect, HWND parent, UINT id, int first) {
    // The rectangle is stored as given, without scroll offsets, which is the form Move and
    // RecordMouse count on.
    StoreRect(rect);
    if (!CreateSubclassed(u"BUTTON", 0, ComputeStyle(first), rect, parent, id)) return nullptr;
    SetText(GetDisplayText());
    return m_hWnd;
}

void Xe_RadioWin32::Destroy() {
    // The object may be deleted during this call by the final message, so no member may be used
    // after it.
    if (m_hWnd) DestroyControl();
}

// Changes the style bit only and repaints nothing. PaintItem takes the side of the mark from the
// component's align code, not from this bit.
void Xe_RadioWin32::SetAlign(int oldAlign, int newAlign) {
    DWORD style = GetStyle();
    if (oldAlign == 0) style &= ~(DWORD)BS_LEFTTEXT;
    if (newAlign == 0) style |= BS_LEFTTEXT;
    SetWindowLong(GWL_STYLE, (LONG)style);
}

void Xe_RadioWin32::SetAppearance(const Xe_WString& appearance) {
    const DWORD style = GetStyle();
    // Everything but "3D", in upper or lower case, counts as flat, an empty text included.
    const bool flat = xe_stricmpW(appearance, u"3D") != 0;
    SetWindowLong(GWL_STYLE, (LONG)(flat ? style | BS_FLAT : style & ~(DWORD)BS_FLAT));
}

void Xe_RadioWin32::SetText(const Xe_WString& text) {
    Xe_WString shown = text;
    // A button takes a single "&" in its window text as the mark of an access key, so "A&B" is
    // stored as "A&&B". The drawing uses the display text with DT_NOPREFIX and needs no doubling.
    shown.Replace(u"&", u"&&");
    SetWindowText(shown);
}

void Xe_RadioWin32::SetRedraw(int redraw) {
    ::SendMessageW(m_hWnd, WM_SETREDRAW, redraw ? 1 : 0, 0);
}

void Xe_RadioWin32::SetFont(HFONT font) {
    ::SendMessageW(m_hWnd, WM_SETFONT, (WPARAM)font, 0);
}

// The stored rectangle stays free of scrolling and only the window is shifted: with a left of 120
// and a horizontal scroll position of 50 the window goes to 70, while GetLeft still gives 120.
void Xe_RadioWin32::Move(const RECT& rect) {
    StoreRect(rect);
    const HWND parent = ::GetParent(m_hWnd);
    const int dx = parent ? ::GetScrollPos(parent, SB_HORZ) : 0;
    const int dy = parent ? ::GetScrollPos(parent, SB_VERT) : 0;
    MoveWindow(rect.left - dx, rect.top - dy, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

void Xe_RadioWin32::Show(int show) {
    ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void Xe_RadioWin32::Enable(int enable) {
    EnableWindow(enable ? TRUE : FALSE);
}

void Xe_RadioWin32::Invalidate(int erase) {
    RECT client{};
    GetClientRect(&client);
    ::InvalidateRect(m_hWnd, &client, erase ? TRUE : FALSE);
}

void Xe_RadioWin32::SetFocus() {
    ::SetFocus(m_hWnd);
}

// Changes this item alone; whoever moves the selection has to uncheck the old item as well. The
// value is brought to 0 or 1 because PaintItem compares it with 1.
void Xe_RadioWin32::SetCheck(int check) {
    m_nCheck = check ? 1 : 0;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void Xe_RadioWin32::InvalidateRect(HWND hwnd, const RECT& rect) {
    ::InvalidateRect(hwnd, &rect, TRUE);
}

void Xe_RadioWin32::GetScreenRect(RECT& rect) {
    GetClientRect(&rect);
    ClientToScreen(&rect);
}

HWND Xe_RadioWin32::GetHwnd() {
    return m_hWnd;
}

// ---- drawing

LRESULT Xe_RadioWin32::OnDrawItem(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    // An orphaned item has no colours or font to draw with, and PaintItem uses the component
    // without a check of its own.
    if (!GetComponent() || !item) {
        handled = FALSE;
        return 0;
    }
    PaintItem(item->hDC, item->rcItem, item->itemState, item->itemAction);
    return 1;
}

// The rectangle is a copy and is narrowed on the way. Background, text, mark and focus are drawn
// in that order, since the fill covers the whole item.
void Xe_RadioWin32::PaintItem(HDC dc, RECT r, UINT state, UINT action) {
    Xe_Radio& radio = *GetComponent();
    UINT flags = DFCS_BUTTONRADIO;
    if (radio.IsFlat()) flags |= DFCS_FLAT;
    const bool markLeft = radio.GetAlignCode() == 2;
    // Centres the 13 pixel mark: in an item 24 high it runs from 12 - 6 = 6 to 19.
    RECT box{0, (r.bottom - r.top) / 2 - 6, 0, 0};
    box.bottom = box.top + kMark;
    if (markLeft) {
        box.left = r.left;
        box.right = r.left + kMark;
    } else {
        box.right = r.right;
        box.left = r.right - kMark;
    }
    DWORD fore = radio.GetRealColor(), back = radio.GetRealBKColor();
    // Replaces both colours and greys the mark; pushed and checked can still be added to it below.
    if (state & ODS_DISABLED) {
        flags |= DFCS_INACTIVE;
        fore = radio.GetRealDisableColor();
        back = radio.GetRealDisableBKColor();
    }
    // The pressed look needs both a change of selection as the reason for drawing and the selected
    // state; a full repaint draws the mark unpressed.
    if ((action & ODA_SELECT) && (state & ODS_SELECTED)) flags |= DFCS_PUSHED;
    if (m_nCheck == 1) flags |= DFCS_CHECKED;

    // Background and text; the text rectangle keeps its sides for the focus.
    const Xe_WString text = Shown(GetDisplayText());
    const COLORREF oldFore = SetTextColor(dc, Rgb(fore));
    HBRUSH brush = CreateSolidBrush(Rgb(back));
    FillRect(dc, &r, brush);
    SetBkMode(dc, TRANSPARENT);
    HFONT font = radio.GetFont();
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    UINT format = DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;
    if (markLeft) {
        r.left += kTextGap;
    } else {
        r.right -= kTextGap;
        // With the mark on the right the text is set against it, one pixel being kept free at the
        // left edge.
        r.left = 1;
        format |= DT_RIGHT;
    }
    DrawTextW(dc, text, -1, &r, format);
    if (oldFont) SelectObject(dc, oldFont);
    SetTextColor(dc, oldFore);
    DeleteObject(brush);

    DrawFrameControl(dc, &box, DFC_BUTTON, flags);

    SIZE extent{0, 0};
    GetTextExtentPoint32W(dc, text, text.GetLength(), &extent);
    RECT focus{0, box.top, 0, box.top + extent.cy};
    if (markLeft) {
        focus.left = r.left;
        focus.right = r.left + extent.cx;
    } else {
        focus.right = r.right;
        focus.left = r.right - extent.cx;
    }
    // Example with the mark on the left, the box top at 6 and a text 40 by 16: the frame starts as
    // 18 to 58 and 6 to 22, and grows to 17 to 59 and 4 to 23. It is then held within the text
    // rectangle, except for the one pixel to its left.
    if (state & ODS_FOCUS) {
        focus.top -= 1;
        InflateRect(&focus, 1, 1);
        if (focus.bottom > r.bottom) focus.bottom = r.bottom;
        if (focus.right > r.right) focus.right = r.right;
        if (focus.left <= r.left) focus.left = r.left - 1;
        if (focus.top <= r.top) focus.top = r.top;
        // DrawFocusRect inverts pixels, so a second call on the same place would erase the frame;
        // the fill at the start of each painting prevents that.
        DrawFocusRect(dc, &focus);
    }
}

LRESULT Xe_RadioWin32::OnCtlColor(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    Xe_Radio* radio = GetComponent();
    if (!radio) {
        handled = FALSE;
        return 0;
    }
    Xe_Container* form = radio->GetContainer();
    // The normal colours need a form that is enabled and a group that may be edited; without a
    // form the disabled colours are used.
    const bool normal = form && form->GetEnable() == 1 && radio->GetNotRequestEdit() == 0;
    const DWORD back = normal ? radio->GetRealBKColor() : radio->GetRealDisableBKColor();
    const DWORD fore = normal ? radio->GetRealColor() : radio->GetRealDisableColor();
    // The system uses the returned brush after this handler ends, so it is kept in a member and
    // made again only when the background value changes. The destructor deletes the last one.
    if (back != m_lastBack || !m_hBackBrush) {
        if (m_hBackBrush) DeleteObject(m_hBackBrush);
        m_hBackBrush = CreateSolidBrush(Rgb(back));
        m_lastBack = back;
    }
    HDC dc = (HDC)wParam;
    SetBkColor(dc, Rgb(back));
    SetTextColor(dc, Rgb(fore));
    return (LRESULT)m_hBackBrush;
}

// ---- the user's choice

LRESULT Xe_RadioWin32::OnClicked(WORD, WORD, HWND, BOOL&) {
    Xe_Radio* radio = GetComponent();
    // Clicks are dropped while the items are being built and once the item is orphaned. Nothing of
    // this item is used after the call, as the events may have cleared the items.
    if (radio && !radio->IsInit()) radio->ClickItem(this);
    return 0;
}

// ---- the mouse

void Xe_RadioWin32::RecordMouse(const WCHAR* action, int button, LPARAM lParam) {
    // Adds the item's stored place to the position within its window: a press at 5 in an item
    // whose left is 120 is recorded as 125. The last value is the item's number, not its position
    // in the list.
    XeComRecord(GetComponent(), action,
                {(LONG)button, (LONG)(LOWORD(lParam) + GetLeft()),
                 (LONG)(HIWORD(lParam) + GetTop()), (LONG)GetNumber()});
}

LRESULT Xe_RadioWin32::OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    Xe_Radio* radio = GetComponent();
    if (!radio) {
        handled = FALSE;
        return 0;
    }
    RecordMouse(u"MouseDown", 1, lParam);
    int dragged = 0;
    {
        // The depth covers the drag event alone. A handler that rebuilds the items then only
        // retires this window, so the object still stands when the component is tested below.
        Xe_RadioEventDepth depth(radio);
        // The casts to SHORT keep the sign: under mouse capture a position left of or above the
        // window is negative.
        dragged = radio->FireOnDragEvent(POINT{(SHORT)LOWORD(lParam), (SHORT)HIWORD(lParam)});
    }
    // A drag takes the press: the item is neither pressed nor chosen.
    if (dragged == 1 || !GetComponent()) return 0;
    return DefWindowProc(message, wParam, lParam);
}

LRESULT Xe_RadioWin32::OnLButtonUp(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    if (!GetComponent()) {
        handled = FALSE;
        return 0;
    }
    RecordMouse(u"MouseUp", 1, lParam);
    // The button's own handling of the release is what brings about the click notification, so it
    // has to be passed on.
    return DefWindowProc(message, wParam, lParam);
}

LRESULT Xe_RadioWin32::OnRButton(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    Xe_Radio* radio = GetComponent();
    if (!radio) {
        handled = FALSE;
        return 0;
    }
    RecordMouse(message == WM_RBUTTONDOWN ? u"MouseDown" : u"MouseUp", 2, lParam);
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    // The component is read again here, because the default handling before it may have let the
    // item go.
    Xe_RadioEventDepth depth(GetComponent());
    return XeComAfterRButton(GetComponent(), message, wParam, lParam, result);
}

LRESULT Xe_RadioWin32::OnMouseMove(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    // Raised for the whole shared handler, so that items cleared from within it are retired and
    // this window lasts until the handler returns.
    Xe_RadioEventDepth depth(GetComponent());
    return OnSharedMouseMove(message, wParam, lParam, handled);
}

LRESULT Xe_RadioWin32::OnMouseLeave(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    Xe_RadioEventDepth depth(GetComponent());
    return OnSharedMouseLeave(message, wParam, lParam, handled);
}

// ---- keys

LRESULT Xe_RadioWin32::OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    LRESULT result = 0;
    {
        // The inner block lowers the depth before the focus moves on below.
        Xe_RadioEventDepth depth(GetComponent());
        result = KeyDown(message, wParam, lParam, handled, false);
    }
    // Read again after the key's events, since a handler may have closed the form or cleared the
    // items.
    Xe_Radio* radio = GetComponent();
    if (!radio || radio->IsInit()) return result;
    // The arrows move the focus only; the mark stays where it is.
    if (wParam == VK_LEFT) radio->FocusPrevItem();
    if (wParam == VK_RIGHT) radio->FocusNextItem();
    return result;
}

LRESULT Xe_RadioWin32::OnSysKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    Xe_RadioEventDepth depth(GetComponent());
    return SysKeyDown(message, wParam, lParam, handled, true);
}

LRESULT Xe_RadioWin32::OnGetDlgCode(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    // Asking for the arrow keys keeps a dialog from using them to move between controls, so that
    // Left and Right reach OnKeyDown.
    if (!m_pCurrentMsg) return DLGC_WANTARROWS | DLGC_RADIOBUTTON;
    return DefWindowProc(message, wParam, lParam) | DLGC_WANTARROWS | DLGC_RADIOBUTTON;
}

// ---- focus: the group counts as one component

LRESULT Xe_RadioWin32::OnSetFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    Xe_Radio* radio = GetComponent();
    // During a build nothing is passed on, not even to the default handling, so windows being made
    // do not look like a change of focus.
    if (!radio || !radio->GetContainer() || radio->IsInit()) return 0;
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    if (!GetComponent()) return result;
    const Xe_ComFocusContext context = XeComFocusContext(radio);
    if (!context.Complete()) return 0;
    // The group's arrows go on from the item that took the focus last.
    radio->SetCurrentItem(radio->PositionOf(this));
    if (XeComFocusGainMuted(context)) return result;
    const HWND group = ::GetParent(m_hWnd);
    const HWND losing = (HWND)wParam;
    // The group is told only when the focus comes from outside it: a step from one item to the
    // next stays silent, while a null window, as when the focus comes from another program, counts
    // as outside.
    if (group && losing != group && !::IsChild(group, losing))
        ::SendMessageW(group, WM_SETFOCUS, (WPARAM)m_hWnd, 0);
    return result;
}

// The counterpart of OnSetFocus: the group hears of the loss only when the focus leaves it.
LRESULT Xe_RadioWin32::OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    Xe_Radio* radio = GetComponent();
    if (!radio || !radio->GetContainer() || radio->IsInit()) return 0;
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    // The default handling may have let the item go, and the steps below need the component.
    if (!GetComponent()) return result;
    const Xe_ComFocusContext context = XeComFocusContext(radio);
    if (!context.Complete()) return 0;
    const HWND group = ::GetParent(m_hWnd);
    const HWND gaining = (HWND)wParam;
    if (!group || XeComFocusLossMuted(context, group)) return result;
    // IsChild is false for a null window, so the group also learns of the loss when the focus goes
    // to another program.
    if (!::IsChild(group, gaining)) ::SendMessageW(group, WM_KILLFOCUS, (WPARAM)gaining, 0);
    return result;
}
