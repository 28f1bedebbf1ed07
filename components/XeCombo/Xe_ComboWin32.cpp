// The combo's window: creation, geometry, the entries and the text it shows, item
// drawing, and the system's notifications, keys, mouse and focus turned into the
// component's choices and script events.
#include "components/XeCombo/Xe_ComboWin32.h"

#include <xeport/gditools.h>
#include <xeport/sysparams.h>
#include <xeport/user.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/vkeys.h>
#include <xeport/winmsg.h>

#include <algorithm>

#include "components/XeCombo/Xe_Combo.h"
#include "components/XeCombo/Xe_ComboEditWin32.h"
#include "components/common/Xe_ComTheme.h"
#include "XeComCtl/Xe_ComWindow.h"
#include "components/XeCombo/Xe_ComboSearchWin32.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DrawHelpers.h"
#include "XePlatformLib/Xe_Form.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XePlatformLib/Xe_SystemHelpers.h"

namespace {

// SetTimer with an id already in use replaces that timer, so each mouse move that OnMouseMove
// handles restarts the 50 ms wait instead of adding another timer.
constexpr UINT_PTR kLeaveTimer = 0;
constexpr UINT kLeaveDelay = 50;
// ComputeLayout clamps to both limits: the component's own rectangle to 259 pixels and,
// separately, the selection field inside it to 256.
constexpr int kMaxClosedHeight = 259;
constexpr int kMaxFieldHeight = 256;

// Tabs shown as eight spaces.
Xe_WString Expanded(const Xe_WString& text) {
    // Each tab becomes eight spaces wherever it stands, without tab stops, so "a\tb" is 10
    // characters long. Measuring and drawing both go through here; a text measured unexpanded
    // would come out narrower than it is drawn.
    Xe_WString shown = text;
    shown.Replace(u"\t", u"        ");
    return shown;
}

bool Down(int vk) {
    // The high bit of GetKeyState makes the value negative while the key is held. The state
    // belongs to the message being handled, not to the keyboard at this instant.
    return GetKeyState(vk) < 0;
}

} // namespace

IMPLEMENT_DYNAMIC(Xe_ComboWin32, CWnd)

BEGIN_MESSAGE_MAP(Xe_ComboWin32, CComboBox)
ON_CONTROL_REFLECT(CBN_DROPDOWN, OnDropDown)
ON_CONTROL_REFLECT(CBN_CLOSEUP, OnCloseUp)
ON_CONTROL_REFLECT(CBN_SELENDOK, OnSelEndOk)
ON_CONTROL_REFLECT(CBN_SELENDCANCEL, OnSelEndCancel)
ON_CONTROL_REFLECT(CBN_SELCHANGE, OnSelChange)
ON_CONTROL_REFLECT(CBN_EDITCHANGE, OnEditChange)
ON_WM_KEYDOWN()
ON_WM_SYSKEYDOWN()
ON_WM_GETDLGCODE()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_ENABLE()
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

Xe_ComboWin32::Xe_ComboWin32(Xe_Combo* component)
    : m_pComponent(component), m_life(component->Life()) {}

// The edit is unsubclassed before its wrapper is deleted, since the window would otherwise go on
// calling into a freed object. The two brushes are the ones ColourFor keeps; no other code here
// frees them at the end.
Xe_ComboWin32::~Xe_ComboWin32() {
    if (m_pEdit) {
        if (m_pEdit->m_hWnd) m_pEdit->UnsubclassWindow();
        delete std::exchange(m_pEdit, nullptr);
    }
    delete std::exchange(m_pSearch, nullptr);
    if (m_hEditBrush) ::DeleteObject(m_hEditBrush);
    if (m_hChildBrush) ::DeleteObject(m_hChildBrush);
}

// Cuts the tie to the component. The pointers are cleared before DestroyWindow because destroying
// sends messages back into this class; the handlers then find no component and leave it alone.
void Xe_ComboWin32::Orphan() {
    m_pComponent = nullptr;
    if (m_pEdit) m_pEdit->Orphan();
    if (m_pSearch) m_pSearch->Orphan();
    if (m_hWnd) DestroyWindow();
    Discard();
}

bool Xe_ComboWin32::OwnsSearchWindow(HWND hwnd) const {
    // The test for null comes first because a popup whose window does not exist has a null handle
    // too, and "no window" would otherwise count as the popup.
    return hwnd && m_pSearch && (hwnd == m_pSearch->m_hWnd || hwnd == m_pSearch->List().m_hWnd);
}

// Gives the component only while it may be called: its life token has not expired, Orphan has not
// cleared the pointer and it is not initialising. The token is tested first, so a destroyed
// component is never dereferenced. Event handlers start here and fall back to the system's
// handling, or do nothing, on null.
Xe_Combo* Xe_ComboWin32::Live() const {
    if (m_life.expired() || !m_pComponent || m_pComponent->IsInit()) return nullptr;
    return m_pComponent;
}

// Runs a call that may end in script, which can delete the component or close the window. The
// result is false when the component, its pointer or the window is gone; the caller must then
// return without using the component pointer it took before the call.
template <class F> bool Xe_ComboWin32::Survives(F&& fire) {
    Hold hold(this);
    std::forward<F>(fire)();
    return !m_life.expired() && m_pComponent && !m_bDiscarded && m_hWnd;
}

void Xe_ComboWin32::RecordAction(const WCHAR* action, std::initializer_list<Xe_Variant> args) {
    Xe_Combo* c = Live();
    // Outside a recording nothing is stored, though the caller has already built the arguments.
    if (!c || !c->IsRecording()) return;
    Xe_VariantList list;
    for (const Xe_Variant& arg : args) list.Add(arg);
    c->Record(c, Xe_WString(action), &list);
}

// ---- creation

DWORD Xe_ComboWin32::GetCreateStyle() const {
    // At design time the style is list-only even for an editable component, so no edit child
    // exists there and CreateCombo skips the edit and the popup. CBS_OWNERDRAWFIXED stands without
    // CBS_HASSTRINGS: the system keeps no row texts, and DrawItem asks the component for them.
    Xe_Combo* c = m_pComponent;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_VSCROLL | WS_HSCROLL | CBS_OWNERDRAWFIXED;
    if (!c->IsDesignTime()) style |= CBS_AUTOHSCROLL;
    style |= c->GetEditable() == 1 && !c->IsDesignTime() ? CBS_DROPDOWN : CBS_DROPDOWNLIST;
    if (c->GetTabStop()) style |= WS_TABSTOP;
    if (!c->GetEnable()) style |= WS_DISABLED;
    return style;
}

HWND Xe_ComboWin32::CreateCombo(const RECT& rect, HWND parent, UINT id) {
    Xe_Combo* c = m_pComponent;
    if (!Create(GetCreateStyle(), rect, CWnd::FromHandle(parent), id)) return nullptr;
    m_nControlId = id;
    if (c->GetEditable() == 1 && !c->IsDesignTime()) {
        // The system creates this child itself for CBS_DROPDOWN. It is subclassed so that the keys
        // and focus that reach the field rather than the combo can be handled too.
        m_hEdit = ::FindWindowExW(m_hWnd, nullptr, u"Edit", nullptr);
        if (m_hEdit) {
            m_pEdit = new Xe_ComboEditWin32(c, this);
            m_pEdit->SubclassWindow(m_hEdit);
            // With the edit hidden, the text of a disabled or non-enterable field has to come from
            // the combo's own drawing. SetRedraw applies the same condition again.
            if (!c->GetEnable() || c->GetNotRequestEdit()) ::ShowWindow(m_hEdit, SW_HIDE);
            c->GetImeContext().Attach(m_hEdit, c->GetImeMode(), c->GetUseIme());
            if (IsAfterVista()) c->GetImeContext().OnSetFocus();
        }
        m_pSearch = new Xe_ComboSearchWin32(c, this);
        if (!m_pSearch->CreateSearch()) return nullptr;
    }
    if (!c->GetCursorName().IsEmpty()) SetCursorName(c->GetCursorName());
    return m_hWnd;
}

void Xe_ComboWin32::DestroyCombo() {
    if (!m_hWnd) return;
    // The parts are detached while the window still exists. DestroyWindow then reaches OnDestroy,
    // which detaches once more; that second pass finds the handles already cleared.
    DetachParts();
    DestroyWindow();
}

// May run more than once, as each step tests its handle first. The input method is let go while
// the edit handle is still known, and the popup's list is destroyed before the popup that owns it.
// The wrapper objects stay until the destructor.
void Xe_ComboWin32::DetachParts() {
    if (m_hEdit && !m_life.expired() && m_pComponent) m_pComponent->GetImeContext().Detach();
    if (m_pEdit && m_pEdit->m_hWnd) m_pEdit->UnsubclassWindow();
    m_hEdit = nullptr;
    if (m_pSearch && m_pSearch->m_hWnd) {
        if (m_bSearchOpen) m_pSearch->HideSearch();
        m_bSearchOpen = 0;
        if (m_pSearch->List().m_hWnd) m_pSearch->List().DestroyWindow();
        m_pSearch->DestroyWindow();
    }
}

// ---- layout

XE_COMBOLAYOUT Xe_ComboWin32::ComputeLayout() {
    // Works out every size from the component's rectangle, font and rows without touching the
    // window; ApplyLayout carries the result over. It does change state: m_nLongest,
    // m_nVisibleRows and, for a rectangle that is too tall, the component's own rectangle.
    XE_COMBOLAYOUT layout;
    Xe_Combo* c = m_pComponent;
    RECT r = c->GetRect();
    layout.width = r.right - r.left;
    layout.height = r.bottom - r.top;
    // The clamped height is written back, so a component 300 pixels tall becomes 259 and later
    // readers of its rectangle agree with the window.
    if (layout.height >= kMaxClosedHeight + 1) {
        r.bottom = r.top + kMaxClosedHeight;
        c->SetRect(r);
        layout.height = kMaxClosedHeight;
    }
    // The screen's device context serves for measuring, so the layout can be computed before the
    // window exists. The former font is selected back before the context is released.
    HDC dc = ::GetDC(nullptr);
    HFONT font = c->GetFont();
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    m_nLongest = 0;
    int widest = 0, tallest = 0;
    const int rows = c->GetListCount();
    for (int i = 0; i < rows; ++i) {
        const Xe_WString text = c->GetTextOfIndex(i);
        // Empty rows count for neither width nor height; if all are empty, the branch after the
        // loop supplies a height.
        if (text.IsEmpty()) continue;
        const Xe_WString shown = Expanded(text);
        m_nLongest = std::max(m_nLongest, shown.GetLength());
        SIZE size{};
        ::GetTextExtentPoint32W(dc, shown, shown.GetLength(), &size);
        widest = std::max(widest, (int)size.cx);
        tallest = std::max(tallest, (int)size.cy);
    }
    // With nothing to measure, the height of a "0" in the same font stands for a row, so the item
    // height does not end up as zero, and the list is as wide as the closed combo.
    if (rows == 0 || widest == 0) {
        SIZE size{};
        ::GetTextExtentPoint32W(dc, u"0", 1, &size);
        tallest = size.cy;
        layout.droppedWidth = layout.width;
    } else {
        layout.droppedWidth = widest + 2 * ::GetSystemMetrics(SM_CXBORDER) + 2;
    }
    if (old) ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    layout.fieldHeight =
        std::min(layout.height - 2 * ::GetSystemMetrics(SM_CYEDGE), kMaxFieldHeight);
    const int shown = c->GetDisplayRowCnt();
    // A display row count of -1 stands for the default of 20 rows.
    m_nVisibleRows = shown == -1 ? 20 : shown;
    const int screen = ::GetSystemMetrics(SM_CYSCREEN);
    // The list gets the height of one row more than is shown, up to the screen's height: 10 rows
    // of 16 pixels give 11 * 16 = 176.
    int list = std::min((m_nVisibleRows + 1) * tallest, screen);
    // A height below 5 pixels is replaced by one row and a pixel; at design time a single pixel is
    // enough because the list is not used.
    if (list < 5) list = tallest + 1;
    if (c->IsDesignTime()) list = 1;
    if ((shown != -1 && rows > shown) || rows > 20 || list == screen)
        layout.droppedWidth += ::GetSystemMetrics(SM_CXVSCROLL);
    layout.itemHeight = tallest;
    const int border = c->GetBorder();
    layout.borderInset = border == 0 ? 0 : border == 1 ? 1 : 2;
    layout.windowWidth = layout.width;
    // The window height of a drop-down combo includes its list, so the closed height and the list
    // height are added.
    layout.windowHeight = layout.height + list;
    // The top of the edit depends on the vertical alignment. For a field of 20 and an item of 14
    // pixels, top gives 3, bottom 20 - 14 + 3 = 9 and centre 6 / 2 + 3 = 6.
    switch (c->GetVAlign()) {
    case 0:
        layout.editTop = 3;
        break;
    case 2:
        layout.editTop = layout.fieldHeight - layout.itemHeight + 3;
        break;
    default:
        layout.editTop = (layout.fieldHeight - layout.itemHeight) / 2 + 3;
        break;
    }
    return layout;
}

// Sets only what differs, so an unchanged layout causes no resizing or repaint. The result tells
// whether the window itself was moved or resized; changed item heights or list width count only
// towards the repaint.
int Xe_ComboWin32::ApplyLayout(const XE_COMBOLAYOUT& layout, int invalidate) {
    if (!m_hWnd) return 0;
    int changed = 0;
    if (GetDroppedWidth() != layout.droppedWidth) {
        SetDroppedWidth((UINT)layout.droppedWidth);
        changed = 1;
    }
    if (GetItemHeight(0) != layout.itemHeight) {
        SetItemHeight(0, (UINT)layout.itemHeight);
        changed = 1;
    }
    // Index -1 addresses the selection field, index 0 the rows of the list; with fixed owner
    // drawing one height holds for all rows.
    if (GetItemHeight(-1) != layout.fieldHeight) {
        SetItemHeight(-1, (UINT)layout.fieldHeight);
        changed = 1;
    }
    if (m_hEdit) {
        RECT e;
        ::GetWindowRect(m_hEdit, &e);
        ::MapWindowPoints(nullptr, m_hWnd, (LPPOINT)&e, 2);
        // Only the top edge moves. The bottom stays where it was, so the new height is the old
        // bottom less the new top.
        if (e.top != layout.editTop)
            ::MoveWindow(m_hEdit, e.left, layout.editTop, e.right - e.left,
                         e.bottom - layout.editTop, FALSE);
    }
    RECT w, dropped{};
    ::GetWindowRect(m_hWnd, &w);
    GetDroppedControlRect(&dropped);
    int moved = 0;
    // The closed width is compared with the window's rectangle, but the height with the dropped
    // rectangle, because the closed window does not show the height of its list.
    if (w.right - w.left != layout.width || dropped.bottom - dropped.top != layout.windowHeight) {
        ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), (LPPOINT)&w, 2);
        ::MoveWindow(m_hWnd, w.left, w.top, layout.windowWidth, layout.windowHeight, FALSE);
        // The field height is read again after the move and restored if the resize altered it.
        if (GetItemHeight(-1) != layout.fieldHeight) SetItemHeight(-1, (UINT)layout.fieldHeight);
        moved = 1;
    }
    if (invalidate && (moved || changed)) Invalidate();
    return moved;
}

void Xe_ComboWin32::SetClipInset(int inset, int redraw) {
    // A themed window draws its own edges.
    if (!m_hWnd || XeComTheme().IsThemeActive()) return;
    // An inset of zero or less removes the region, so the whole window shows again.
    if (inset <= 0) {
        ::SetWindowRgn(m_hWnd, nullptr, redraw);
        return;
    }
    // A client area of 100 by 20 with an inset of 2 leaves the region (2, 2) to (98, 18). Once
    // set, the region belongs to the system and must not be deleted here.
    RECT r;
    ::GetClientRect(m_hWnd, &r);
    ::SetWindowRgn(
        m_hWnd, ::CreateRectRgn(r.left + inset, r.top + inset, r.right - inset, r.bottom - inset),
        redraw);
}

void Xe_ComboWin32::MoveCombo(const RECT& rect, const RECT& repaint) {
    if (!m_hWnd) return;
    HWND parent = ::GetParent(m_hWnd);
    // The rectangle is given in the form's unscrolled coordinates, while a child window is placed
    // relative to the visible area: left 120 with the form scrolled by 30 gives 90.
    const int dx = parent ? ::GetScrollPos(parent, SB_HORZ) : 0;
    const int dy = parent ? ::GetScrollPos(parent, SB_VERT) : 0;
    ::MoveWindow(m_hWnd, rect.left - dx, rect.top - dy, rect.right - rect.left,
                 rect.bottom - rect.top, TRUE);
    if (parent) ::InvalidateRect(parent, &repaint, TRUE);
}

// ---- entries, text and index

void Xe_ComboWin32::InsertItem(int row) {
    // Without CBS_HASSTRINGS the control stores the pointer passed as text as the row's data.
    // SetItemData replaces it at once with the row number, so no stale pointer stays behind.
    const int at = InsertString(row, u"");
    if (at >= 0) SetItemData(at, (DWORD_PTR)row);
}

void Xe_ComboWin32::DeleteItem(int row) {
    DeleteString((UINT)row);
}

void Xe_ComboWin32::ReplaceItem(const Xe_WString&, int row) {
    // The new entry pushes the old one down to row + 1, where it is then deleted. The text is not
    // needed, as drawing asks the component for it.
    InsertItem(row);
    DeleteString((UINT)(row + 1));
}

void Xe_ComboWin32::ResetItems() {
    ResetContent();
    m_nLongest = 0;
}

// Moves the window to a row without raising a change: setting the selection by message sends no
// CBN_SELCHANGE. m_nIndex is the window's row and may differ from the component's index until
// ChangeIndex has run.
void Xe_ComboWin32::SetIndex(int row) {
    m_nIndex = row;
    m_strText = m_pComponent ? m_pComponent->GetTextOfIndex(row) : Xe_WString();
    SetCurSel(row);
}

void Xe_ComboWin32::SetText(const Xe_WString& text) {
    // The text is remembered even without a window, as DrawItem and GetWindowText use it for a
    // combo that has no edit.
    m_strText = text;
    if (!m_hWnd) return;
    ::SetWindowTextW(m_hWnd, text);
    Xe_Combo* c = m_pComponent;
    // A start of -1 removes the selection, so text set by code does not appear marked.
    if (c && c->GetEditable() && !c->IsDesignTime() && m_hEdit)
        ::SendMessageW(m_hEdit, EM_SETSEL, (WPARAM)-1, 0);
    if (c && c->GetRedraw()) Invalidate();
}

Xe_WString Xe_ComboWin32::GetWindowText() const {
    if (!m_hWnd) return Xe_WString();
    // With an edit field the field itself holds the current text; without one, the remembered text
    // stands in for it.
    if (!m_hEdit) return m_strText;
    const int length = ::GetWindowTextLengthW(m_hEdit);
    Xe_WString text;
    if (length <= 0) return text;
    WCHAR* buffer = text.GetSafeBuffer(length + 1);
    ::GetWindowTextW(m_hEdit, buffer, length + 1);
    text.FreeExtra(-1);
    return text;
}

Xe_WString Xe_ComboWin32::GetSelText() const {
    // A combo without an edit has no partial selection, so the component's whole text is returned.
    if (!m_hEdit) return m_pComponent ? m_pComponent->GetTextField() : Xe_WString();
    DWORD start = 0, end = 0;
    ::SendMessageW(m_hEdit, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    const Xe_WString text = GetWindowText();
    // Mid takes a start and a length, so the order is ensured first: 2 and 5 in "abcdef" give
    // "cde".
    if (end < start) std::swap(start, end);
    return text.Mid((int)start, (int)(end - start));
}

// Tells whether the pointer lies over the selected text. The selection is measured in the
// component's font and its box set at the position of its first character; an empty selection
// gives 0.
int Xe_ComboWin32::IsAboveSel() const {
    if (!m_hEdit) return 0;
    DWORD start = 0, end = 0;
    ::SendMessageW(m_hEdit, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    if (end <= start) return 0;
    const Xe_WString selected = Expanded(GetSelText());
    HDC dc = ::GetDC(m_hEdit);
    HFONT font = m_pComponent ? m_pComponent->GetFont() : nullptr;
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    SIZE size{};
    ::GetTextExtentPoint32W(dc, selected, selected.GetLength(), &size);
    if (old) ::SelectObject(dc, old);
    ::ReleaseDC(m_hEdit, dc);
    const LRESULT at = ::SendMessageW(m_hEdit, EM_POSFROMCHAR, start, 0);
    // The position comes packed as two 16-bit halves. The cast to short keeps the sign, because
    // text scrolled out to the left has a negative x: 0xFFF6 means -10, not 65526.
    const int x = (short)LOWORD(at), y = (short)HIWORD(at);
    POINT cursor;
    ::GetCursorPos(&cursor);
    ::ScreenToClient(m_hEdit, &cursor);
    return cursor.x >= x && cursor.x <= x + size.cx && cursor.y >= y && cursor.y <= y + size.cy;
}

int Xe_ComboWin32::GetCaretPos() const {
    // The answer is -1 unless the edit has the focus. Otherwise the end of the selection is taken
    // for the caret, limited to the text's length.
    if (!m_hEdit || ::GetFocus() != m_hEdit) return -1;
    DWORD start = 0, end = 0;
    ::SendMessageW(m_hEdit, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    return std::min((int)end, ::GetWindowTextLengthW(m_hEdit));
}

Xe_VariantList Xe_ComboWin32::GetSel() const {
    // Without an edit the pair is 0, 0.
    DWORD start = 0, end = 0;
    if (m_hEdit) ::SendMessageW(m_hEdit, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    Xe_VariantList pair;
    pair.Add(Xe_Variant((LONG)start));
    pair.Add(Xe_Variant((LONG)end));
    return pair;
}

void Xe_ComboWin32::SetSel(int start, int end) {
    if (!m_hEdit) return;
    ::SendMessageW(m_hEdit, EM_SETSEL, (WPARAM)start, (LPARAM)end);
    ::SendMessageW(m_hEdit, EM_SCROLLCARET, 0, 0);
    // Releasing the capture ends a mouse drag in progress in the edit, which would otherwise go on
    // and change the selection just set.
    if (::GetCapture() == m_hEdit) ::ReleaseCapture();
}

void Xe_ComboWin32::SetLocaleCP(UINT codePage) {
    // The language id with the default sort order is the locale id.
    SetLocale((LCID)XeMakeLangID(codePage));
}

void Xe_ComboWin32::SetRedraw(int redraw) {
    if (!m_hWnd) return;
    SendMessage(WM_SETREDRAW, (WPARAM)(redraw ? 1 : 0));
    Xe_Combo* c = m_pComponent;
    // A field that may not be typed in stays hidden after drawing is switched back on.
    if (redraw && m_hEdit && c && (!c->GetEnable() || c->GetNotRequestEdit()))
        ::ShowWindow(m_hEdit, SW_HIDE);
}

void Xe_ComboWin32::ShowDropDownList() {
    // The request is dropped, not postponed, while the component is updating or the combo is
    // disabled or hidden.
    if (!m_hWnd || !m_pComponent || m_pComponent->IsUpdating()) return;
    if (!::IsWindowEnabled(m_hWnd) || !::IsWindowVisible(m_hWnd)) return;
    ShowDropDown(TRUE);
}

void Xe_ComboWin32::SetCursorName(const Xe_WString& name) {
    if (m_pEdit) m_pEdit->SetCursorName(name);
}

// Fills the popup with the rows matching the typed text and shows it below the combo. The result
// is -1 only when there is no popup window or no component; a search without a match hides the
// popup and still gives 0.
LONG Xe_ComboWin32::OpenSearch(const Xe_WString& typed) {
    Xe_Combo* c = m_pComponent;
    if (!m_pSearch || !m_pSearch->m_hWnd || !c) return -1;
    if (m_pSearch->FillSearch(typed, 0) == 0) {
        // Rows exist only while the popup shows them: a fill without a match leaves none.
        m_pSearch->HideSearch();
        return 0;
    }
    // The popup is a top-level window, so the point at the combo's lower left corner is turned
    // into screen coordinates.
    POINT at{0, c->GetRect().bottom - c->GetRect().top};
    ::ClientToScreen(m_hWnd, &at);
    m_bSearchOpen = 1;
    // Only the row with the most characters is measured, which spares a measurement per row. Its
    // width gets the same margin as in ComputeLayout.
    Xe_WString longest;
    CListBox& list = m_pSearch->List();
    for (int i = 0; i < list.GetCount(); ++i) {
        const int length = list.GetTextLen(i);
        if (length <= longest.GetLength()) continue;
        WCHAR* buffer = longest.GetSafeBuffer(length + 1);
        list.GetText(i, buffer);
        longest.FreeExtra(-1);
    }
    int width = 0;
    if (!longest.IsEmpty()) {
        const Xe_WString shown = Expanded(longest);
        HDC dc = ::GetDC(nullptr);
        HFONT font = c->GetFont();
        HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
        SIZE size{};
        ::GetTextExtentPoint32W(dc, shown, shown.GetLength(), &size);
        if (old) ::SelectObject(dc, old);
        ::ReleaseDC(nullptr, dc);
        width = size.cx + 2 * ::GetSystemMetrics(SM_CXBORDER) + 2;
    }
    const RECT r = c->GetRect();
    // The popup is never narrower than the combo.
    width = std::max(width, (int)(r.right - r.left));
    const int rows = c->GetDisplayRowCnt() == -1 ? 20 : c->GetDisplayRowCnt();
    m_pSearch->ShowSearch(at.x, at.y, width, rows);
    return 0;
}

// Closes the popup and, if accepting, makes its chosen row the component's. Otherwise the typed
// text is taken into m_strText, where OnDropDown and the drawing find it. Without a popup window
// the result is -1 and nothing changes.
LONG Xe_ComboWin32::CloseSearch(int accept) {
    if (!m_pSearch || !m_pSearch->m_hWnd) return -1;
    const int chosen = m_pSearch->HideSearch();
    // Cleared before ChangeIndex, so that script running from there already finds the search
    // closed.
    m_bSearchOpen = 0;
    if (accept) {
        if (chosen >= 0 && m_pComponent) {
            Xe_Combo* c = m_pComponent;
            if (!Survives([&] { c->ChangeIndex(chosen); })) return 0;
        }
        // After accepting, the whole text is selected, so the next typed character replaces it.
        // This also happens when no row was chosen.
        if (m_hEdit) {
            ::SendMessageW(m_hEdit, EM_SETSEL, 0, -1);
            ::SendMessageW(m_hEdit, EM_SCROLLCARET, 0, 0);
        }
    } else {
        m_strText = GetWindowText();
    }
    return 0;
}

LONG Xe_ComboWin32::CancelSearch() {
    if (m_bSearchOpen) CloseSearch(0);
    return 0;
}

// ---- drawing

void Xe_ComboWin32::MeasureItem(LPMEASUREITEMSTRUCT item) {
    // A provisional height: the system asks while the control is being created, and ApplyLayout
    // sets the real one afterwards.
    item->itemHeight = 16;
}

// Draws a list row or the closed field. The system calls it for owner drawing, and both disabled
// paint paths call it with a hand-made item whose id is (UINT)-1; that becomes row -1 and selects
// m_strText instead of a row's text.
void Xe_ComboWin32::DrawItem(LPDRAWITEMSTRUCT item) {
    Xe_Combo* c = m_pComponent;
    if (!c || m_life.expired()) return;
    const bool disabled = (item->itemState & ODS_DISABLED) != 0;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    DWORD text = disabled ? c->GetRealDisableColor() : c->GetRealColor();
    DWORD back = disabled ? c->GetRealDisableBKColor() : c->GetRealEditColor();
    const int row = (int)item->itemID;
    if (selected && !disabled) {
        text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
        back = ::GetSysColor(COLOR_HIGHLIGHT);
        // The window text follows the highlighted item while the list is open.
        if (!c->IsDesignTime() && !c->IsInit() && row >= 0 && GetDroppedState())
            m_strText = c->GetTextOfIndex(row);
    }
    HDC dc = item->hDC;
    HBRUSH brush = ::CreateSolidBrush(back);
    ::FillRect(dc, &item->rcItem, brush);
    ::DeleteObject(brush);
    // The closed field shows the window's current text, which may not have been passed to the
    // component yet; a list row shows the component's text.
    const Xe_WString shown = Expanded(
        (item->itemState & ODS_COMBOBOXEDIT) || row < 0 ? m_strText : c->GetTextOfIndex(row));
    HFONT font = c->GetFont();
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    ::SetTextColor(dc, text);
    ::SetBkMode(dc, TRANSPARENT);
    // DT_VCENTER and DT_BOTTOM work only together with DT_SINGLELINE.
    UINT format = DT_SINGLELINE | DT_NOPREFIX;
    format |= c->GetVAlign() == 1 ? DT_VCENTER : c->GetVAlign() == 2 ? DT_BOTTOM : DT_TOP;
    RECT r = item->rcItem;
    ::DrawTextW(dc, shown, shown.GetLength(), &r, format);
    if (old) ::SelectObject(dc, old);
}

// ---- painting

void Xe_ComboWin32::OnPaint() {
    // An invisible window is marked as painted, since an area left invalid would bring WM_PAINT
    // again and again.
    if (!::IsWindowVisible(m_hWnd)) {
        ::ValidateRect(m_hWnd, nullptr);
        return;
    }
    Xe_Combo* c = m_life.expired() ? nullptr : m_pComponent;
    const bool themed = XeComTheme().IsThemeActive();
    if (c && themed && !::IsWindowEnabled(m_hWnd)) {
        PaintThemedDisabled(c);
        return;
    }
    RECT r;
    ::GetClientRect(m_hWnd, &r);
    if (c && !themed && !::IsWindowEnabled(m_hWnd)) {
        // Disabled: the field in the disabled colours, the drop button inactive.
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        HBRUSH back = ::CreateSolidBrush(c->GetRealDisableBKColor());
        ::FillRect(dc, &r, back);
        ::DeleteObject(back);
        // The drop button gets the width of a scroll bar. With a client area of 120 by 24 and a
        // bar of 17, the text spans x 3 to 101 and the button x 101 to 118.
        const int bar = ::GetSystemMetrics(SM_CXVSCROLL);
        RECT text{r.left + 3, r.top + 3, r.right - 2 - bar, r.bottom - 3};
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_COMBOBOX;
        item.CtlID = (UINT)GetDlgCtrlID();
        item.itemID = (UINT)-1;
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = ODS_DISABLED;
        item.hwndItem = m_hWnd;
        item.hDC = dc;
        item.rcItem = text;
        DrawItem(&item);
        RECT button{text.right, text.top - 1, text.right + bar, text.bottom + 1};
        ::DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_INACTIVE);
        ::EndPaint(m_hWnd, &ps);
    } else {
        // The system paints first and the border goes over it afterwards. With a theme active, or
        // no component, the system's painting is left as it is.
        Default();
        if (!c || themed) return;
    }
    // The component's border over the system's, inside the clip region of its style.
    const int border = c->GetBorder();
    // The counterpart of the layout's borderInset: for each border style the two add up to 2, so a
    // style that is clipped more is drawn further in.
    const int inset = border == 0 ? 2 : border == 1 ? 1 : 0;
    ::InflateRect(&r, -inset, -inset);
    Xe_Container* form = dynamic_cast<Xe_Container*>(c->GetContainer());
    Xe_PlatformGlobal* global = form ? form->GetPlatformGlobal() : nullptr;
    // A global object that is no longer valid is replaced by null before the colours are looked
    // up.
    if (global && !Xe_Object::IsValid(global)) global = nullptr;
    HDC dc = ::GetDC(m_hWnd);
    DrawWindowBorder(dc, &r, border, GetRGBColor(c->GetRealBorderColor(), global),
                     GetRGBColor(c->GetRealShadowColor(), global),
                     GetRGBColor(c->GetReal3dHilightColor(), global),
                     GetRGBColor(c->GetRealDarkShadowColor(), global),
                     GetRGBColor(c->GetReal3dFaceColor(), global));
    ::ReleaseDC(m_hWnd, dc);
}

// The system would draw a themed disabled combo in the theme's own grey, whatever the
// component asks: the field keeps the component's background, a flat border in the
// component's colours, and only the drop button is the theme's.
void Xe_ComboWin32::PaintThemedDisabled(Xe_Combo* c) {
    Xe_Container* form = dynamic_cast<Xe_Container*>(c->GetContainer());
    Xe_PlatformGlobal* global = form ? form->GetPlatformGlobal() : nullptr;
    if (global && !Xe_Object::IsValid(global)) global = nullptr;
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    HBRUSH back = ::CreateSolidBrush(c->GetRealEditColor());
    ::FillRect(dc, &client, back);
    ::DeleteObject(back);
    RECT inner = client;
    ::InflateRect(&inner, -3, -3);
    Xe_UxTheme theme;
    theme.OpenThemeData(m_hWnd, u"COMBOBOX");
    constexpr int kDropDownButton = 1, kDisabled = 4;
    SIZE part{};
    int button = 0;
    // If the theme gives no size, the button stays 0 wide and the text takes the whole inner
    // width.
    if (SUCCEEDED(theme.GetThemePartSize(dc, kDropDownButton, kDisabled, nullptr, TS_TRUE, &part)))
        button = part.cx;
    // A part narrower than half a scroll bar is doubled. With a bar of 17, a part of 8 becomes 16,
    // while one of 9 stays as it is.
    if (button * 2 < ::GetSystemMetrics(SM_CXVSCROLL)) button *= 2;
    RECT text = inner;
    text.right -= button;
    constexpr int kFlat = 1;
    DrawWindowBorder(dc, &client, kFlat, ::GetSysColor(COLOR_ACTIVEBORDER),
                     GetRGBColor(c->GetRealShadowColor(), global),
                     GetRGBColor(c->GetReal3dHilightColor(), global),
                     GetRGBColor(c->GetRealDarkShadowColor(), global),
                     GetRGBColor(c->GetReal3dFaceColor(), global));
    // The button takes the strip cut off the text's right side, so the two never overlap.
    const RECT drop{text.right, text.top, text.right + button, text.bottom};
    theme.DrawThemeBackground(dc, kDropDownButton, kDisabled, &drop, nullptr);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.CtlID = (UINT)GetDlgCtrlID();
    item.itemID = (UINT)-1;
    item.itemAction = ODA_DRAWENTIRE;
    // ODS_DISABLED makes DrawItem choose the disabled colours; it sets the highlight only for a
    // selected item that is not disabled.
    item.itemState = ODS_DISABLED | ODS_INACTIVE;
    item.hwndItem = m_hWnd;
    item.hDC = dc;
    item.rcItem = text;
    DrawItem(&item);
    ::EndPaint(m_hWnd, &ps);
}

// ---- colours

HBRUSH Xe_ComboWin32::ColourFor(HDC dc, HWND asking, bool child) {
    // Sets the colours on the asking window's context and returns the background brush. The system
    // uses the brush after the call returns, so it is kept in a member and replaced only when the
    // colour changes. The caller has already checked the component.
    Xe_Combo* c = m_pComponent;
    const bool disabled = !c->GetEnable() || c->GetNotRequestEdit();
    DWORD back = disabled ? c->GetRealDisableBKColor() : c->GetRealEditColor();
    DWORD text = disabled ? c->GetRealDisableColor() : c->GetRealColor();
    // A list-only combo's field shows the focus as a chosen item does.
    if (child && !disabled && !c->GetEditable() && asking && asking == ::GetFocus()) {
        back = ::GetSysColor(COLOR_HIGHLIGHT);
        text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    ::SetTextColor(dc, text);
    ::SetBkColor(dc, back);
    // Two separate brushes, because the combo's own requests and those of its children can need
    // different backgrounds at the same time; a shared one would be recreated at every change
    // between them.
    HBRUSH& brush = child ? m_hChildBrush : m_hEditBrush;
    DWORD& cached = child ? m_childColour : m_editColour;
    if (!brush || cached != back) {
        if (brush) ::DeleteObject(brush);
        brush = ::CreateSolidBrush(back);
        cached = back;
    }
    return brush;
}

LRESULT Xe_ComboWin32::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The OCM_ messages are the combo's own requests, reflected back by its parent. The plain
    // WM_CTLCOLOR ones come from the edit and the list inside it.
    const bool own = message == OCM_CTLCOLOREDIT || message == OCM_CTLCOLORLISTBOX ||
                     message == OCM_CTLCOLORSTATIC;
    const bool child = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    if ((own || child) && m_pComponent && !m_life.expired() && !m_bDiscarded)
        return (LRESULT)ColourFor((HDC)wParam, (HWND)lParam, child);
    return XeComHeldWindow<CComboBox>::WindowProc(message, wParam, lParam);
}

// ---- keys

BOOL Xe_ComboWin32::PreTranslateMessage(MSG* msg) {
    const UINT m = msg->message;
    // Ctrl+F4 would close the form the combo lies on.
    if (m == WM_KEYDOWN && msg->wParam == VK_F4 && Down(VK_CONTROL)) return TRUE;
    // WM_CHAR carries a character and not a key code, but Enter is 13 and Tab is 9 in both, so one
    // comparison serves for all three messages.
    const bool key = m == WM_KEYDOWN || m == WM_KEYUP || m == WM_CHAR;
    const bool ours =
        msg->hwnd == m_hWnd || (m_hEdit && msg->hwnd == m_hEdit) || OwnsSearchWindow(msg->hwnd);
    // Enter goes to the combo itself, whichever of its windows has the focus; only key
    // messages carry a key code there (a mouse message's 13 is a set of key flags).
    if (key && ours && msg->wParam == VK_RETURN) {
        SendMessage(m, msg->wParam, msg->lParam);
        return TRUE;
    }
    // Tab moves through the search list while it offers a choice.
    if (key && ours && msg->wParam == VK_TAB && m_bSearchOpen && m_pSearch &&
        m_pSearch->List().GetCount() > 1 && m_hEdit) {
        ::SendMessageW(m_hEdit, m, msg->wParam, msg->lParam);
        return TRUE;
    }
    return CComboBox::PreTranslateMessage(msg);
}

void Xe_ComboWin32::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    // The modifiers are packed as 1 for Alt, 2 for Ctrl and 4 for Shift, so Ctrl+Shift is recorded
    // as 6.
    RecordAction(u"OnKeyDown",
                 {Xe_Variant((LONG)key),
                  Xe_Variant((LONG)(((flags & KF_ALTDOWN) ? 1 : 0) | (Down(VK_CONTROL) ? 2 : 0) |
                                    (Down(VK_SHIFT) ? 4 : 0)))});
    Xe_Combo* c = Live();
    if (!c) {
        Default();
        return;
    }
    if (!c->IsUpdating()) {
        LONG result = 0;
        // Puts the message's original parameter together again: the flags in the high word, the
        // repeat count in the low one.
        const LPARAM lParam = ((LPARAM)flags << 16) | repeat;
        // Asked before firing, because the handler may change the component's state.
        const bool own = c->IsHandledEvent(XE_EVENT_ONKEYDOWN);
        if (!Survives([&] { result = c->FireComboKeyDown(WM_KEYDOWN, key, lParam); })) return;
        // A failing handler of the combo's own swallows the key; a form that lacks the
        // event does not.
        if (own && result < 0) return;
    }
    // Enter has two meanings. With the search open it accepts the hot row; otherwise it passes the
    // typed text to the component, and any result other than 0 keeps the key from the system.
    if (key == VK_RETURN) {
        if (c->GetSearch() > 0 && m_bSearchOpen) {
            CloseSearch(1);
        } else {
            LONG result = 0;
            const Xe_WString text = GetWindowText();
            if (!Survives([&] { result = c->ApplyEditText(text); })) return;
            if (result != 0) return;
        }
    }
    // Set just around the system's handling, so that notifications arriving from inside Default
    // can be told from others.
    m_bInDefaultKey = 1;
    Default();
    m_bInDefaultKey = 0;
}

void Xe_ComboWin32::OnSysKeyDown(UINT key, UINT repeat, UINT flags) {
    Xe_Combo* c = Live();
    if (c) {
        LONG result = 0;
        const LPARAM lParam = ((LPARAM)flags << 16) | repeat;
        if (!Survives([&] { result = c->FireComboKeyDown(WM_SYSKEYDOWN, key, lParam); })) return;
        // A result of 1 means the handler has used the key. Unlike in OnKeyDown, the event is also
        // fired during an update.
        if (result == 1) return;
    }
    // F10 arrives as a system key, and the default handling would activate the window's menu.
    if (key == VK_F10) return;
    Default();
}

UINT Xe_ComboWin32::OnGetDlgCode() {
    // An editable combo asks for every key, so Enter, Tab and Escape reach it instead of the
    // dialog handling. A list-only one takes the arrows but no characters.
    const UINT code = (UINT)Default();
    if (m_pComponent && m_pComponent->GetEditable()) return code | DLGC_WANTALLKEYS;
    return (code & ~DLGC_WANTCHARS) | DLGC_WANTARROWS;
}

// ---- notifications

void Xe_ComboWin32::OnDropDown() {
    RecordAction(u"DropDown", {});
    Xe_Combo* c = Live();
    if (!c) return;
    // Besides hiding the popup, this brings m_strText up to the edit's content, on which the
    // comparison below relies.
    CloseSearch(0);
    if (xe_strcmp2W(m_strText, c->GetTextField()) != 0) {
        // A copy is passed because applying the text may change m_strText during the call.
        const Xe_WString text = m_strText;
        if (!Survives([&] { c->ApplyEditText(text); })) return;
    }
    if (!c->IsUpdating()) {
        // The update keeps script in the event from opening the list again, as ShowDropDownList
        // refuses during one. It is ended only if the component survived the event.
        c->BeginUpdate();
        const bool alive =
            Survives([&] { c->FireComboEvent(XE_COMBO_EVENT_ONDROPDOWN, nullptr, nullptr); });
        if (!alive) return;
        c->EndUpdate();
    }
    SetTopIndex(m_nIndex < 0 ? 0 : m_nIndex);
    // The work area of the monitor nearest to the combo, else the system's.
    RECT work{};
    MONITORINFO info{};
    // GetMonitorInfoW fails unless the size is filled in first.
    info.cbSize = sizeof info;
    HMONITOR monitor = ::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST);
    if (monitor && ::GetMonitorInfoW(monitor, &info))
        work = info.rcWork;
    else
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT w;
    ::GetWindowRect(m_hWnd, &w);
    int width = GetDroppedWidth();
    if (width <= 0) width = w.right - w.left;
    // The width is given back at close-up.
    m_nSavedDroppedWidth = width;
    // A list that would pass the right edge of the work area is narrowed: a left edge at 1800 and
    // a width of 200 exceed 1920, so the width becomes 120.
    if (work.right > 0 && w.left + width > work.right) SetDroppedWidth((UINT)(work.right - w.left));
}

void Xe_ComboWin32::OnCloseUp() {
    RecordAction(u"CbnCloseUp", {});
    Xe_Combo* c = Live();
    if (!c) return;
    if (GetDroppedWidth() < m_nSavedDroppedWidth) SetDroppedWidth((UINT)m_nSavedDroppedWidth);
    if (!c->IsUpdating()) {
        // Both the component's index and the list's selection are passed, because CBN_SELCHANGE
        // may arrive before or after the close-up, and until it is handled the two can differ.
        Xe_VariantList args;
        args.Add(c->GetValueField());
        args.Add(Xe_Variant(c->GetTextField()));
        args.Add(Xe_Variant((LONG)c->GetIndex()));
        args.Add(Xe_Variant((LONG)GetCurSel()));
        args.Add(Xe_Variant((LONG)m_bSelOk));
        if (!Survives([&] { c->FireComboEvent(XE_COMBO_EVENT_ONCLOSEUP, &args, nullptr); })) return;
    }
    // Nothing is selected in the list. If the field is empty or still shows the component's text,
    // the former row and text are restored; other typed text is left in place until Enter, the
    // next drop-down or the loss of focus applies it.
    if (GetCurSel() == -1) {
        const Xe_WString typed = GetWindowText();
        if (typed.IsEmpty() || xe_strcmp2W(typed, c->GetTextField()) == 0) {
            // Taken before SetIndex, which overwrites m_strText with the row's text.
            const Xe_WString shown = c->GetTextField();
            SetIndex(m_nIndex);
            // The entries hold no text the system could put into the field itself.
            c->BeginUpdate();
            SetText(shown);
            c->EndUpdate();
        }
    }
}

void Xe_ComboWin32::OnSelEndOk() {
    RecordAction(u"EndOK", {Xe_Variant((LONG)GetCurSel())});
    // Kept for OnCloseUp, which passes it to script to tell a confirmed choice from a cancelled
    // one.
    m_bSelOk = 1;
}

void Xe_ComboWin32::OnSelEndCancel() {
    RecordAction(u"EndCancel", {});
    m_bSelOk = 0;
}

void Xe_ComboWin32::OnSelChange() {
    Xe_Combo* c = Live();
    if (!c || c->IsUpdating()) return;
    const int chosen = GetCurSel();
    // The window's row and text are set before the component is told, so script running from
    // ChangeIndex finds them already changed. A negative result is reported as an error.
    m_nIndex = chosen;
    m_strText = c->GetTextOfIndex(chosen);
    LONG result = 0;
    if (!Survives([&] { result = c->ChangeIndex(chosen); })) return;
    if (result < 0) {
        Xe_Result failure(result);
        c->FireOnError(failure);
    }
}

void Xe_ComboWin32::OnEditChange() {
    // Only the window's copy follows the typing; the component gets the text later, through
    // ApplyEditText.
    m_strText = GetWindowText();
}

// ---- mouse

void Xe_ComboWin32::OnLButtonDown(UINT, POINT) {
    Xe_Combo* c = Live();
    // The click event comes before the system's handling, which opens the list. If script has
    // destroyed the combo, that handling is skipped.
    if (c && !Survives([&] { c->FireComboEvent(XE_EVENT_ONCLICK, nullptr, nullptr); })) return;
    Default();
}

void Xe_ComboWin32::OnRButtonDown(UINT flags, POINT point) {
    Default();
    Xe_Combo* c = Live();
    // The event is the last step, so nothing needs to be checked after script has run.
    if (c && !c->IsUpdating())
        c->FireDefaultRButtonDownEvent(WM_RBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
}

void Xe_ComboWin32::OnRButtonUp(UINT flags, POINT point) {
    RecordAction(u"RButtonUp", {Xe_Variant((LONG)point.x), Xe_Variant((LONG)point.y)});
    Default();
    Xe_Combo* c = Live();
    if (c && !c->IsUpdating())
        c->FireDefaultRButtonUpEvent(WM_RBUTTONUP, flags, MAKELPARAM(point.x, point.y));
}

void Xe_ComboWin32::OnMouseMove(UINT flags, POINT point) {
    Default();
    Xe_Combo* c = Live();
    if (!c) return;
    // Restarted on every move, so OnTimer looks for the pointer once it has been still, or gone,
    // for about 50 ms.
    SetTimer(kLeaveTimer, kLeaveDelay, nullptr);
    if (!c->IsUpdating())
        c->FireDefaultMouseMoveEvent(WM_MOUSEMOVE, flags, MAKELPARAM(point.x, point.y));
}

void Xe_ComboWin32::OnTimer(UINT_PTR id) {
    if (id != kLeaveTimer) {
        Default();
        return;
    }
    // One check per wait: a pointer found inside causes nothing more until the next move starts
    // the timer again.
    KillTimer(kLeaveTimer);
    Xe_Combo* c = Live();
    if (!c || c->IsUpdating()) return;
    POINT cursor;
    ::GetCursorPos(&cursor);
    ::ScreenToClient(m_hWnd, &cursor);
    const RECT r = c->GetRect();
    // The component's rectangle moved to the origin. One of 100 by 20 contains x 0 to 99, because
    // PtInRect leaves out the right and bottom edges.
    const RECT own{0, 0, r.right - r.left, r.bottom - r.top};
    if (!::PtInRect(&own, cursor)) c->FireDefaultMouseLeaveEvent(WM_MOUSELEAVE, 0, 0);
}

// ---- focus

void Xe_ComboWin32::OnSetFocus(HWND old) {
    Default();
    Xe_Combo* c = Live();
    if (!c) return;
    const Xe_ComFocusContext context = XeComFocusContext(c);
    if (!context.Complete() || XeComFocusGainMuted(context)) return;
    // Focus passing between the combo, its edit and the popup is no gain for the component, so
    // script sees no focus event for it.
    const bool inside = c->GetEditable() && !c->IsDesignTime() &&
                        (old == m_hWnd || (m_hEdit && old == m_hEdit) || OwnsSearchWindow(old));
    // The search popup never holds the focus: the field it belongs to does.
    if (m_bSearchOpen && m_hEdit) ::SetFocus(m_hEdit);
    XeComRecordFocused(context, m_hWnd);
    if (!c->IsUpdating() && !inside) c->FireComboEvent(XE_EVENT_ONFOCUS, nullptr, nullptr);
}

void Xe_ComboWin32::OnKillFocus(HWND next) {
    Invalidate();
    Default();
    KillFocusFrom(next);
}

// Applies what the user left pending before the focus goes: first a changed row, otherwise changed
// text, then the kill-focus event. Each step may run script, hence the check after each. Focus
// that stays within an editable combo's own windows skips all of it.
void Xe_ComboWin32::KillFocusFrom(HWND next) {
    Xe_Combo* c = Live();
    if (!c) return;
    const Xe_ComFocusContext context = XeComFocusContext(c);
    if (!context.Complete()) return;
    // Worked out before script runs, while the windows concerned are still as the focus change
    // left them.
    const Xe_ComFocusLoss loss = XeComFocusLossOf(context, next);
    const bool stays = c->GetEditable() && !c->IsDesignTime() &&
                       (next == m_hWnd || (m_hEdit && next == m_hEdit) || OwnsSearchWindow(next) ||
                        (next && ::IsChild(m_hWnd, next)));
    if (!stays && !XeComFocusLossMuted(context, m_hWnd)) {
        CancelSearch();
        // A pending row wins over pending text: with m_nIndex at 5 and the component at 2,
        // ChangeIndex(5) is called and the text is not compared at all.
        if (m_nIndex != c->GetIndex()) {
            LONG result = 0;
            const int chosen = m_nIndex;
            if (!Survives([&] { result = c->ChangeIndex(chosen); })) return;
            if (result < 0) {
                Xe_Result failure(result);
                c->FireOnError(failure);
            }
        } else if (xe_strcmp2W(GetWindowText(), c->GetTextField()) != 0) {
            LONG result = 0;
            const Xe_WString text = GetWindowText();
            if (!Survives([&] { result = c->ApplyEditText(text); })) return;
            if (result < 0) {
                Xe_Result failure(result);
                c->FireOnError(failure);
                // Text the component refuses is replaced by its last valid text.
                SetText(c->GetTextField());
            }
        }
        if (!c->IsUpdating() && !loss.toForm &&
            !Survives([&] { XeComRaiseKillFocus(c, context.global, loss.inside); }))
            return;
    }
    if (!loss.inside) XeComRecordFocused(context, next);
}

void Xe_ComboWin32::OnEnable(BOOL enable) {
    Default();
    // With the edit hidden, OnPaint's disabled field shows through in the component's own colours,
    // instead of the system's disabled edit.
    if (m_hEdit) ::ShowWindow(m_hEdit, enable ? SW_SHOW : SW_HIDE);
    Invalidate();
}

void Xe_ComboWin32::OnDestroy() {
    // The rows are emptied and the parts detached before the system's handling, while the child
    // windows still exist: a parent gets WM_DESTROY before its children are destroyed.
    ResetContent();
    DetachParts();
    ::SetWindowRgn(m_hWnd, nullptr, FALSE);
    Default();
}
