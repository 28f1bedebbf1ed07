// The list box's window: creation and styles, the list operations in their single
// and multiple selection forms, the item painting and the horizontal extent, and the
// user's keys, mouse, wheel, focus and selections turned into the component's events.
#include "components/XeListBox/Xe_ListBoxExWin32.h"

#include <xeport/sysparams.h>
#include <xeport/user.h>
#include <xeport/userdraw.h>
#include <xeport/userframe.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/vkeys.h>

#include <algorithm>
#include <vector>

#include "components/common/Xe_ComTheme.h"
#include "XePlatformLib/Xe_Container.h"
#include "components/XeListBox/Xe_ListBox.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformUtil.h"

namespace {

constexpr DWORD kMultipleStyles = LBS_MULTIPLESEL | LBS_EXTENDEDSEL;
// Styles of the list at run time and in design mode: owner-drawn with strings, the
// height not rounded to whole items, the vertical bar; at run time also the
// horizontal bar, the notifications and children clipped.
constexpr DWORD kRunStyle = 0x46300151;
constexpr DWORD kDesignStyle = 0x44200150;
// A tab is drawn and measured as this.
const WCHAR kTabSpaces[] = u"        ";
constexpr int kExtentRoom = 3;
// Border style numbers of the component base.
constexpr int kBorderNone = 0;
constexpr int kBorderFlat = 1;
constexpr int kBorderRaised = 2;

// The superclass is registered by the first list made and unregistered when the module
// unloads: the module loaded again, perhaps at the same address and so under the same
// class name, then registers it afresh.
class SuperclassRecord {
public:
    SuperclassRecord() = default;
    SuperclassRecord(const SuperclassRecord&) = delete;
    SuperclassRecord& operator=(const SuperclassRecord&) = delete;
    ~SuperclassRecord() {
        if (m_atom) UnregisterClassW(MAKEINTATOM(m_atom), nullptr);
    }
    void Note(ATOM atom) { m_atom = atom; }

private:
    ATOM m_atom = 0;
};
SuperclassRecord s_superclass;

Xe_WString Untabbed(Xe_WString text) {
    text.Replace(u"\t", kTabSpaces);
    return text;
}

} // namespace

Xe_ListBoxExWin32::Xe_ListBoxExWin32(Xe_ListBox* owner) : Xe_ListBoxInterface(owner) {}

Xe_ListBoxExWin32::~Xe_ListBoxExWin32() {
    if (m_hBackground) DeleteObject(m_hBackground);
    if (m_hMeasure) DeleteDC(m_hMeasure);
}

void Xe_ListBoxExWin32::OnFinalMessage(HWND) {
    if (m_pOwner) m_pOwner->WindowGone();
    delete this;
}

Xe_Component* Xe_ListBoxExWin32::SharedComponent() const {
    return m_pOwner;
}

bool Xe_ListBoxExWin32::Multiple() const {
    return m_pOwner && m_pOwner->IsMultiSelect() == 1;
}

bool Xe_ListBoxExWin32::Live() const {
    return m_pOwner && !m_pOwner->IsInit();
}

// ---- creation and styles

DWORD Xe_ListBoxExWin32::ComputeStyle() const {
    const Xe_ListBox* c = m_pOwner;
    DWORD style = c->IsDesignTime() ? kDesignStyle : kRunStyle;
    if (c->GetTabStop() == 1) style |= WS_TABSTOP;
    if (c->GetEnable() == 0) style |= WS_DISABLED;
    if (c->GetBorder() == kBorderNone) style &= ~(DWORD)WS_BORDER;
    if (c->GetBorder() == kBorderFlat) style |= WS_BORDER;
    if (c->IsMultiSelect() == 1) style |= kMultipleStyles;
    return style;
}

DWORD Xe_ListBoxExWin32::ComputeExStyle() const {
    const int border = m_pOwner->GetBorder();
    if (border == kBorderNone || border == kBorderFlat) return 0;
    return border == kBorderRaised ? WS_EX_DLGMODALFRAME : WS_EX_CLIENTEDGE;
}

HWND Xe_ListBoxExWin32::Create(const RECT& rect, HWND parent, UINT id) {
    RECT r = rect;
    HWND hwnd = CWindowImpl::Create(parent, &r, nullptr, ComputeStyle(), ComputeExStyle(), id);
    s_superclass.Note(GetWndClassInfo().m_atom);
    return hwnd;
}

void Xe_ListBoxExWin32::Destroy() {
    // The final message may delete this object: nothing of it is touched after.
    if (m_hWnd) ::DestroyWindow(m_hWnd);
}

// ---- the list operations

int Xe_ListBoxExWin32::GetCurSel() {
    return GetSelCount() > 0 ? (int)SendMessageW(m_hWnd, LB_GETCARETINDEX, 0, 0) : -1;
}

void Xe_ListBoxExWin32::SetCurSel(int index) {
    if (!m_pOwner || m_pOwner->IsInit()) return;
    // Every item deselected at once, as deselecting them one by one would.
    if (Multiple())
        SendMessageW(m_hWnd, LB_SETSEL, FALSE, -1);
    else
        SendMessageW(m_hWnd, LB_SETCURSEL, (WPARAM)-1, 0);
    if (index >= 0) {
        SetSel(index, 1);
        SendMessageW(m_hWnd, LB_SETCARETINDEX, (WPARAM)index, TRUE);
    }
}

void Xe_ListBoxExWin32::ResetContent() {
    SendMessageW(m_hWnd, LB_RESETCONTENT, 0, 0);
}

int Xe_ListBoxExWin32::AddString(const Xe_WString& text) {
    const WCHAR* shown = text.IsEmpty() ? u"" : (const WCHAR*)text;
    // Inserted at the end (-1), where the list's count would place it.
    return (int)SendMessageW(m_hWnd, LB_INSERTSTRING, (WPARAM)-1, (LPARAM)shown);
}

void Xe_ListBoxExWin32::SetRedraw(int redraw) {
    SendMessageW(m_hWnd, WM_SETREDRAW, redraw ? TRUE : FALSE, 0);
}

int Xe_ListBoxExWin32::GetCount() {
    return (int)SendMessageW(m_hWnd, LB_GETCOUNT, 0, 0);
}

int Xe_ListBoxExWin32::GetSelCount() {
    if (Multiple()) return (int)SendMessageW(m_hWnd, LB_GETSELCOUNT, 0, 0);
    return SendMessageW(m_hWnd, LB_GETCURSEL, 0, 0) != LB_ERR ? 1 : 0;
}

int Xe_ListBoxExWin32::GetSel(int index) {
    if (Multiple()) return (int)SendMessageW(m_hWnd, LB_GETSEL, (WPARAM)index, 0);
    return (int)SendMessageW(m_hWnd, LB_GETCURSEL, 0, 0);
}

int Xe_ListBoxExWin32::SetSel(int index, int select) {
    if (Multiple()) return (int)SendMessageW(m_hWnd, LB_SETSEL, (WPARAM)select, (LPARAM)index);
    return (int)SendMessageW(m_hWnd, LB_SETCURSEL, (WPARAM)(select == 1 ? index : -1), 0);
}

int Xe_ListBoxExWin32::ItemFromPoint(int x, int y, int& outside) {
    POINT p{x, y};
    ScreenToClient(&p);
    const LRESULT answer = SendMessageW(m_hWnd, LB_ITEMFROMPOINT, 0, MAKELPARAM(p.x, p.y));
    outside = HIWORD(answer) != 0 ? 1 : 0;
    return LOWORD(answer);
}

int Xe_ListBoxExWin32::IsAboveSel() {
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(&p);
    const LRESULT answer = SendMessageW(m_hWnd, LB_ITEMFROMPOINT, 0, MAKELPARAM(p.x, p.y));
    return SendMessageW(m_hWnd, LB_GETSEL, (WPARAM)LOWORD(answer), 0) > 0 ? 1 : 0;
}

int Xe_ListBoxExWin32::GetCaretIndex() {
    return (int)SendMessageW(m_hWnd, Multiple() ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0);
}

int Xe_ListBoxExWin32::GetAnchorIndex() {
    return (int)SendMessageW(m_hWnd, Multiple() ? LB_GETANCHORINDEX : LB_GETCURSEL, 0, 0);
}

void Xe_ListBoxExWin32::SetCaretIndex(int index) {
    if (Multiple())
        SendMessageW(m_hWnd, LB_SETCARETINDEX, (WPARAM)index, TRUE);
    else
        SendMessageW(m_hWnd, LB_SETCURSEL, (WPARAM)index, 0);
}

void Xe_ListBoxExWin32::SetAnchorIndex(int index) {
    SendMessageW(m_hWnd, Multiple() ? LB_SETANCHORINDEX : LB_SETCURSEL, (WPARAM)index, 0);
}

int Xe_ListBoxExWin32::GetTopIndex() {
    return (int)SendMessageW(m_hWnd, LB_GETTOPINDEX, 0, 0);
}

void Xe_ListBoxExWin32::SetTopIndex(int index) {
    SendMessageW(m_hWnd, LB_SETTOPINDEX, (WPARAM)index, 0);
}

void Xe_ListBoxExWin32::SetMultiSelect(int multiple) {
    const DWORD style = GetStyle();
    const DWORD wanted = multiple == 1 ? style | kMultipleStyles : style & ~kMultipleStyles;
    if (wanted != style) SetWindowLongW(m_hWnd, GWL_STYLE, (LONG)wanted);
}

// ---- colours

COLORREF Xe_ListBoxExWin32::Rgb(DWORD value) const {
    Xe_Container* form = m_pOwner ? m_pOwner->GetContainer() : nullptr;
    Xe_PlatformGlobal* global = form ? form->GetPlatformGlobal() : nullptr;
    return GetRGBColor(value, global && Xe_Object::IsValid(global) ? global : nullptr);
}

bool Xe_ListBoxExWin32::Dimmed() const {
    return m_pOwner->GetEnable() == 0 || m_pOwner->GetNotRequestEdit() != 0;
}

COLORREF Xe_ListBoxExWin32::Background() const {
    Xe_ListBox* c = m_pOwner;
    if (Dimmed()) return Rgb(c->GetRealDisableBKColor());
    return Rgb(c->GetSettedBKColor() ? c->GetRealBKColor() : c->GetRealEditColor());
}

COLORREF Xe_ListBoxExWin32::TextColor() const {
    Xe_ListBox* c = m_pOwner;
    return Rgb(Dimmed() ? c->GetRealDisableColor() : c->GetRealColor());
}

LRESULT Xe_ListBoxExWin32::OnCtlColor(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (!m_pOwner) {
        handled = FALSE;
        return 0;
    }
    const COLORREF background = Background();
    if (background != m_crBackground || !m_hBackground) {
        if (m_hBackground) DeleteObject(m_hBackground);
        m_hBackground = CreateSolidBrush(background);
        m_crBackground = background;
    }
    HDC dc = (HDC)wParam;
    SetBkColor(dc, background);
    SetTextColor(dc, TextColor());
    return (LRESULT)m_hBackground;
}

// ---- painting

LRESULT Xe_ListBoxExWin32::OnDrawItem(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    auto* item = (const DRAWITEMSTRUCT*)lParam;
    if (!m_pOwner || !item) {
        handled = FALSE;
        return 0;
    }
    Xe_ListBox* c = m_pOwner;
    COLORREF background, text;
    if (item->itemState & ODS_DISABLED) {
        background = Rgb(c->GetRealDisableBKColor());
        text = Rgb(c->GetRealDisableColor());
    } else if (item->itemState & ODS_SELECTED) {
        background = Rgb(c->GetRealHilightColor());
        text = Rgb(c->GetRealHilightTextColor());
    } else {
        background = Background();
        text = TextColor();
    }
    HDC dc = item->hDC;
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(dc, &item->rcItem, brush);
    const COLORREF oldText = SetTextColor(dc, text);
    SetBkMode(dc, TRANSPARENT);
    if ((int)item->itemID >= 0) {
        const int length = (int)SendMessageW(m_hWnd, LB_GETTEXTLEN, item->itemID, 0);
        std::vector<WCHAR> buffer((size_t)std::max(length, 0) + 1, 0);
        if (length > 0) SendMessageW(m_hWnd, LB_GETTEXT, item->itemID, (LPARAM)buffer.data());
        const Xe_WString shown = Untabbed(Xe_WString(buffer.data()));
        RECT r = item->rcItem;
        InflateRect(&r, -1, -1);
        HFONT font = c->GetFont();
        HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
        DrawTextW(dc, shown, shown.GetLength(), &r,
                  DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE | DT_VCENTER);
        if (oldFont) SelectObject(dc, oldFont);
    }
    SetTextColor(dc, oldText);
    DeleteObject(brush);
    if (::GetFocus() == m_hWnd && (item->itemState & ODS_SELECTED) &&
        (int)item->itemID == GetCurSel())
        DrawFocusRect(dc, &item->rcItem);
    return TRUE;
}

LRESULT Xe_ListBoxExWin32::OnEraseBkgnd(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    if (!Live()) return DefWindowProc(message, wParam, lParam);
    RECT client;
    GetClientRect(&client);
    const int itemHeight = (int)SendMessageW(m_hWnd, LB_GETITEMHEIGHT, 0, 0);
    long long height = (long long)std::max(itemHeight, 0) * std::max(GetCount(), 0);
    if (itemHeight > 0 && height >= client.bottom)
        height = client.bottom - client.bottom % itemHeight;
    RECT below = client;
    below.top = (LONG)std::min<long long>(height, client.bottom);
    if (below.top < below.bottom) {
        const COLORREF color = Dimmed() ? Rgb(m_pOwner->GetRealDisableBKColor()) : Background();
        HBRUSH brush = CreateSolidBrush(color);
        FillRect((HDC)wParam, &below, brush);
        DeleteObject(brush);
    }
    return TRUE;
}

LRESULT Xe_ListBoxExWin32::OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    const LRESULT hit = DefWindowProc(message, wParam, lParam);
    if (hit != HTCLIENT || !XeComTheme().IsThemeActive()) return hit;
    const int x = (SHORT)LOWORD(lParam), y = (SHORT)HIWORD(lParam);
    RECT window;
    GetWindowRect(&window);
    auto shown = [&](LONG bar) {
        SCROLLBARINFO info{};
        info.cbSize = sizeof info;
        if (!GetScrollBarInfo(m_hWnd, bar, &info)) return false;
        return (info.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)) == 0;
    };
    if (shown(OBJID_HSCROLL) && y > window.bottom - GetSystemMetrics(SM_CYHSCROLL))
        return HTHSCROLL;
    if (shown(OBJID_VSCROLL) && x > window.right - GetSystemMetrics(SM_CXVSCROLL)) return HTVSCROLL;
    return hit;
}

// ---- the horizontal extent

int Xe_ListBoxExWin32::MeasureItem(const Xe_WString& text) {
    const Xe_WString shown = Untabbed(text);
    // One measuring context for the window's life: a list of many items measures each
    // as it comes, and a context of the screen measures as the window's own does.
    if (!m_hMeasure) m_hMeasure = CreateCompatibleDC(nullptr);
    if (!m_hMeasure) return kExtentRoom;
    // The window's font is selected for each text only: the form may delete it.
    HFONT font = m_bFontSet ? m_hFont : (HFONT)SendMessageW(m_hWnd, WM_GETFONT, 0, 0);
    HGDIOBJ old = SelectObject(m_hMeasure, font ? (HGDIOBJ)font : GetStockObject(SYSTEM_FONT));
    SIZE size{};
    GetTextExtentPoint32W(m_hMeasure, shown, shown.GetLength(), &size);
    if (old) SelectObject(m_hMeasure, old);
    return (int)size.cx + kExtentRoom;
}

int Xe_ListBoxExWin32::WidestItem() {
    const int count = GetCount();
    int widest = 0;
    std::vector<WCHAR> buffer;
    for (int i = 0; i < count; ++i) {
        const int length = (int)SendMessageW(m_hWnd, LB_GETTEXTLEN, (WPARAM)i, 0);
        if (length < 0) continue;
        buffer.assign((size_t)length + 1, 0);
        SendMessageW(m_hWnd, LB_GETTEXT, (WPARAM)i, (LPARAM)buffer.data());
        widest = std::max(widest, MeasureItem(Xe_WString(buffer.data(), length)));
    }
    return widest;
}

LRESULT Xe_ListBoxExWin32::OnItemAdded(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    if (result == LB_ERR || result == LB_ERRSPACE || !lParam) return result;
    const int width = MeasureItem(Xe_WString((const WCHAR*)lParam));
    if (m_nExtent < 0) m_nExtent = (int)SendMessageW(m_hWnd, LB_GETHORIZONTALEXTENT, 0, 0);
    if (width > m_nExtent) SendMessageW(m_hWnd, LB_SETHORIZONTALEXTENT, (WPARAM)width, 0);
    return result;
}

LRESULT Xe_ListBoxExWin32::OnSetExtent(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    // What the list keeps of the value is its own: asked again when next needed.
    m_nExtent = -1;
    return result;
}

LRESULT Xe_ListBoxExWin32::OnItemDeleted(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    if (result == LB_ERR) return result;
    SendMessageW(m_hWnd, LB_SETHORIZONTALEXTENT, (WPARAM)WidestItem(), 0);
    return result;
}

LRESULT Xe_ListBoxExWin32::OnItemsReset(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    SendMessageW(m_hWnd, LB_SETHORIZONTALEXTENT, 0, 0);
    return result;
}

// ---- keys

LRESULT Xe_ListBoxExWin32::OnGetDlgCode(UINT, WPARAM, LPARAM, BOOL&) {
    if (!m_pCurrentMsg) return DLGC_WANTARROWS;
    return DefWindowProc() | DLGC_WANTARROWS;
}

LRESULT Xe_ListBoxExWin32::OnSetFont(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    m_hFont = (HFONT)wParam;
    m_bFontSet = true;
    return DefWindowProc(message, wParam, lParam);
}

LRESULT Xe_ListBoxExWin32::OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    if (!m_pOwner) {
        handled = FALSE;
        return 0;
    }
    XeComRecordKey(m_pOwner, u"KeyDown", wParam, lParam);
    if (m_pOwner->IsInit()) return 0;
    m_pOwner->FireDefaultKeyDownEvent(message, wParam, lParam);
    // The script may have ended the list: the control then has nothing to do.
    if (!m_pOwner || !::IsWindow(m_hWnd)) return 0;
    return DefWindowProc(message, wParam, lParam);
}

LRESULT Xe_ListBoxExWin32::OnSysKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    return SysKeyDown(message, wParam, lParam, handled, true);
}

// ---- mouse

void Xe_ListBoxExWin32::RecordMouse(const WCHAR* action, int button, LPARAM lParam) {
    LONG modifiers = 0;
    if (GetKeyState(VK_SHIFT) < 0) modifiers += 1;
    if (GetKeyState(VK_MENU) < 0) modifiers += 2;
    if (GetKeyState(VK_CONTROL) < 0) modifiers += 4;
    XeComRecord(
        m_pOwner, action,
        {(LONG)button, (LONG)(SHORT)LOWORD(lParam), (LONG)(SHORT)HIWORD(lParam), modifiers});
}

LRESULT Xe_ListBoxExWin32::OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam,
                                         BOOL& handled) {
    if (!m_pOwner) {
        handled = FALSE;
        return 0;
    }
    RecordMouse(u"MouseDown", 1, lParam);
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    // The list's own handling may have raised a selection change whose script ended
    // the component.
    if (!m_pOwner) return result;
    if (m_pOwner->FireOnDragEvent(POINT{(SHORT)LOWORD(lParam), (SHORT)HIWORD(lParam)}) == 1)
        return 0;
    if (Live()) m_pOwner->FireEvent(XE_EVENT_ONCLICK, nullptr, nullptr);
    return result;
}

LRESULT Xe_ListBoxExWin32::OnLButtonRecorded(UINT message, WPARAM wParam, LPARAM lParam,
                                             BOOL& handled) {
    if (!m_pOwner) {
        handled = FALSE;
        return 0;
    }
    RecordMouse(message == WM_LBUTTONUP ? u"MouseUp" : u"MouseDblClk", 1, lParam);
    return DefWindowProc(message, wParam, lParam);
}

LRESULT Xe_ListBoxExWin32::OnRButton(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    if (!m_pOwner) {
        handled = FALSE;
        return 0;
    }
    RecordMouse(message == WM_RBUTTONDOWN ? u"MouseDown" : u"MouseUp", 2, lParam);
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    return XeComAfterRButton(m_pOwner, message, wParam, lParam, result);
}

LRESULT Xe_ListBoxExWin32::OnCaptureChanged(UINT message, WPARAM wParam, LPARAM lParam,
                                            BOOL& handled) {
    if (!m_pOwner) {
        handled = FALSE;
        return 0;
    }
    XeComRecord(m_pOwner, u"CaptureChanged", {});
    return DefWindowProc(message, wParam, lParam);
}

LRESULT Xe_ListBoxExWin32::OnMouseWheel(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(m_hWnd, SB_VERT, &info);
    const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    const bool atEnd = delta < 0 && info.nPos + (int)info.nPage >= info.nMax;
    const bool atStart = delta > 0 && info.nMin >= info.nPos;
    if (atEnd || atStart) {
        Xe_Container* form = m_pOwner ? m_pOwner->GetContainer() : nullptr;
        if (HWND target = form ? form->GetHandle() : nullptr) {
            ::PostMessageW(target, message, wParam, lParam);
            return 0;
        }
    }
    return DefWindowProc(message, wParam, lParam);
}

// ---- focus

LRESULT Xe_ListBoxExWin32::OnSetFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    if (!m_pOwner || !m_pOwner->GetContainer() || m_pOwner->IsInit()) return 0;
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    return FocusArrived(result, false);
}

LRESULT Xe_ListBoxExWin32::OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    if (!m_pOwner || !m_pOwner->GetContainer() || m_pOwner->IsInit()) return 0;
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    return FocusLeft(result, (HWND)wParam, false);
}

// ---- selections

LRESULT Xe_ListBoxExWin32::OnSelChange(WORD, WORD, HWND, BOOL&) {
    if (!Live()) return 0;
    Xe_ListBox* c = m_pOwner;
    const int oldIndex = c->GetIndex();
    if (oldIndex == GetCurSel()) return 0;
    if (c->FireOnRequestEdit(Xe_WString(u"Value")) != 0) {
        c->LoadList(0);
        return 0;
    }
    if (c->ApplySelection() != 0) {
        if (m_pOwner) SetCurSel(oldIndex);
        return 0;
    }
    FireSelection(XE_EVENT_ONCHANGED, oldIndex);
    return 0;
}

LRESULT Xe_ListBoxExWin32::OnDblClk(WORD, WORD, HWND, BOOL&) {
    if (!Live()) return 0;
    Xe_ListBox* c = m_pOwner;
    const int oldIndex = c->GetIndex();
    if (c->FireOnRequestEdit(Xe_WString(u"Value")) != 0) {
        c->LoadList(0);
        return 0;
    }
    c->ApplySelection();
    FireSelection(XE_EVENT_ONDBLCLICK, oldIndex);
    return 0;
}

void Xe_ListBoxExWin32::FireSelection(int event, int oldIndex) {
    // The write-back's scripts may have ended the list.
    Xe_ListBox* c = m_pOwner;
    if (!c) return;
    Xe_VariantList args;
    args.Add(c->GetValueRef());
    args.Add(Xe_Variant(c->GetTextRef()));
    args.Add(Xe_Variant((LONG)oldIndex));
    args.Add(Xe_Variant((LONG)GetCurSel()));
    c->FireEvent(event, &args, nullptr);
}
