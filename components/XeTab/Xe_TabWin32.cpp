// The tab window: its buttons and the pages they hold, the selection under the
// script's veto, the page layout below the buttons, and its input: hover look, clicks,
// keys, focus and activation.
#include "components/XeTab/Xe_TabWin32.h"

#include <xeport/sysinfo.h>
#include <xeport/sysparams.h>
#include <xeport/user.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>
#include <xeport/vkeys.h>
#include <xeport/wingdi.h>

#include <algorithm>

#include "components/XeTab/XeTabPage.h"
#include "XeComCtl/Xe_ComWindow.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_FormWin32.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "components/XeTab/Xe_Tab.h"
#include "components/XeTab/Xe_TabImage.h"
#include "components/XeTab/Xe_TabInput.h"
#include "components/XeTab/Xe_TabOrder.h"

namespace {

// WM_MOUSEMOVE stops once the cursor has left the window, so while a button has the hover look
// this timer asks every 10 ms where the cursor is. OnMouseMoveMsg starts it and OnTimerMsg stops
// it.
constexpr UINT_PTR kHoverTimer = 1;
constexpr UINT kHoverPeriod = 10;
// With its terminating null a text of this length fills 64 characters.
constexpr int kMaxButtonText = 63;
// The tag by which hosts and the form runtime know a component window.
const WCHAR kWindowTag[] = u"Tab";

// The numbers passed to the tab's FireEvent. They follow no order, so a new one can't be derived
// from its neighbour. ONCHANGING goes out before a selection and can refuse it; ONCHANGED reports
// one already made.
enum : int {
    XE_TABEVENT_ONACTIVATE = 99922,
    XE_TABEVENT_ONCHANGING = 99912,
    XE_TABEVENT_ONCHANGED = 99903,
    XE_TABEVENT_ONCLICK = 99907,
    XE_TABEVENT_ONFOCUS = 99905,
    XE_TABEVENT_ONKILLFOCUS = 99906,
    XE_TABEVENT_ONDEACTIVATE = 99923,
    XE_TABEVENT_ONRBUTTONDOWN = 99926,
    XE_TABEVENT_ONRBUTTONUP = 99933,
    XE_TABEVENT_ONSIZE = 99921,
    XE_TABEVENT_ONMOUSEOVER = 99931,
};

Xe_WString Cut(const Xe_WString& text) {
    return text.GetLength() > kMaxButtonText ? text.Left(kMaxButtonText) : text;
}

// The words are read as signed, since client coordinates go negative to the left of or above the
// window: a low word of 0xFFFB is x = -5, not 65531.
POINT PointOf(LPARAM lParam) {
    return POINT{(SHORT)LOWORD(lParam), (SHORT)HIWORD(lParam)};
}

// The tab as the sender of an event, held with its form.
Xe_Variant SenderOf(Xe_Tab* tab) {
    Xe_Variant sender;
    sender.SetObject(tab->GetOwnerContainer(), tab, tab);
    return sender;
}

// IsChild is false for the window itself, hence the separate comparison. A null on either side
// gives false.
bool Inside(HWND window, HWND parent) {
    return window && parent && (window == parent || ::IsChild(parent, window));
}

} // namespace

// The two TCN_ entries are notifications the control sends to its parent and the parent hands
// back. The four WM_CTLCOLOR messages share one handler, and so do both right-button messages,
// which OnRButtonMsg tells apart by the current message. A handler that returns without calling
// Default() keeps the message from the control.
BEGIN_MESSAGE_MAP(Xe_TabWin32, CTabCtrl)
ON_NOTIFY_REFLECT(TCN_SELCHANGE, OnSelChange)
ON_NOTIFY_REFLECT(TCN_SELCHANGING, OnSelChanging)
ON_MESSAGE(WM_MOUSEMOVE, OnMouseMoveMsg)
ON_MESSAGE(WM_TIMER, OnTimerMsg)
ON_MESSAGE(WM_SIZE, OnSizeMsg)
ON_MESSAGE(WM_KILLFOCUS, OnKillFocusMsg)
ON_MESSAGE(WM_SETFOCUS, OnSetFocusMsg)
ON_MESSAGE(WM_ACTIVATE, OnActivateMsg)
ON_MESSAGE(WM_LBUTTONUP, OnLButtonUpMsg)
ON_MESSAGE(WM_SHOWWINDOW, OnShowWindowMsg)
ON_MESSAGE(WM_CTLCOLORSTATIC, OnCtlColorMsg)
ON_MESSAGE(WM_CTLCOLOREDIT, OnCtlColorMsg)
ON_MESSAGE(WM_CTLCOLORBTN, OnCtlColorMsg)
ON_MESSAGE(WM_CTLCOLORLISTBOX, OnCtlColorMsg)
ON_MESSAGE(WM_PAINT, OnPaintMsg)
ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDownMsg)
ON_MESSAGE(WM_KEYDOWN, OnKeyDownMsg)
ON_MESSAGE(WM_SYSKEYDOWN, OnSysKeyDownMsg)
ON_MESSAGE(WM_RBUTTONDOWN, OnRButtonMsg)
ON_MESSAGE(WM_RBUTTONUP, OnRButtonMsg)
ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeaveMsg)
ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgndMsg)
END_MESSAGE_MAP()

Xe_TabWin32::Xe_TabWin32(Xe_Tab* owner)
    : m_pOwnerTab(owner), m_hBrush(CreateSolidBrush(RGB(255, 255, 255))) {}

// The arrows' window may outlive this object, so it gets its own window procedure back before
// m_upDown is destroyed. The brush is the last one made by the constructor or OnCtlColorMsg.
Xe_TabWin32::~Xe_TabWin32() {
    if (m_upDown.m_hWnd) m_upDown.UnsubclassWindow();
    if (m_hBrush) DeleteObject(m_hBrush);
}

// The rectangle holds edges while CreateEx wants a size: {10, 10, 210, 110} becomes 200 by 100 at
// (10, 10). On failure neither the style nor the tag is set.
BOOL Xe_TabWin32::CreateTab(DWORD style, const RECT& rect, HWND parent, UINT id) {
    if (!CreateEx(0, WC_TABCONTROLW, u"", style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent, (HMENU)(UINT_PTR)id))
        return FALSE;
    SendMessage(TCM_SETEXTENDEDSTYLE, 0, TCS_EX_FLATSEPARATORS);
    // The window keeps the address of the tag, not a copy of its text, so the tag must be an array
    // that lasts as long as the program.
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, (LONG_PTR)kWindowTag);
    return TRUE;
}

// Runs before the window exists. At run time the clip styles keep the tab from painting over its
// pages and over sibling windows; in design mode the style is left as the caller gave it.
BOOL Xe_TabWin32::PreCreateWindow(CREATESTRUCTW& cs) {
    if (m_pOwnerTab && !m_pOwnerTab->IsDesignTime()) cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    return CTabCtrl::PreCreateWindow(cs);
}

// The object is not deleted with its window. The hover mark is dropped because it names a button
// of the window that has gone.
void Xe_TabWin32::PostNcDestroy() {
    m_nHoverIndex = -1;
}

// Runs a tab event whose script may destroy the tab. The weak pointer taken beforehand shows
// whether that happened; if so the owner pointer is cleared and false tells the caller to leave
// the tab alone. This window object itself must still exist when the event returns, because its
// member is written here. The result code is stored even when the answer is false.
bool Xe_TabWin32::Fire(int eventId, const Xe_VariantList* args, Xe_Variant* answer, LONG* code) {
    Xe_Tab* tab = m_pOwnerTab;
    if (!tab) return false;
    const std::weak_ptr<int> alive = tab->Life();
    const LONG result = tab->FireEvent(eventId, args, answer);
    if (code) *code = result;
    if (alive.expired()) {
        m_pOwnerTab = nullptr;
        return false;
    }
    // The owner may also have been cleared by a nested call while the event ran, so the member is
    // read again.
    return m_pOwnerTab != nullptr;
}

// ---- buttons

XeTabPage* Xe_TabWin32::PageOf(int index) const {
    // The page is the pointer InsertTabItem stored as the item's lParam. No window, a negative
    // index or an index the control refuses gives null. The item does not own the page, so a
    // page's button has to go before the page does.
    if (!m_hWnd || index < 0) return nullptr;
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    if (!GetItem(index, &item)) return nullptr;
    return reinterpret_cast<XeTabPage*>(item.lParam);
}

// Returns a reference, so the answer for an index out of range has to be a static. A reference to
// a real entry holds until the next insert or delete moves the list.
const Xe_WString& Xe_TabWin32::ItemImageId(int index) const {
    static const Xe_WString none(u"NULL");
    return index >= 0 && index < (int)m_itemImageIds.size() ? m_itemImageIds[index] : none;
}

// An index out of range counts as disabled.
int Xe_TabWin32::IsItemEnabled(int index) const {
    return index >= 0 && index < (int)m_itemEnabled.size() ? m_itemEnabled[index] : 0;
}

// Adds a button and keeps three things in step by index: the control's items, m_itemImageIds and
// m_itemEnabled. It returns the index the control chose, or -1 with the lists as they were. A text
// given by the caller wins; without one the page's text is used, and the text of its domain
// element replaces that when the form knows the domain.
int Xe_TabWin32::InsertTabItem(XeTabPage* page, const Xe_WString* text, const Xe_WString& imageId,
                               int image, int index) {
    if (!m_hWnd || !page) return -1;
    Xe_WString shown;
    if (text) {
        shown = *text;
    } else {
        shown = page->GetText();
        Xe_Container* form = m_pOwnerTab ? m_pOwnerTab->GetOwnerContainer() : nullptr;
        if (!page->GetDomainID().IsEmpty() && form)
            if (const Xe_DomainElement* domain = form->GetDomainElement(page->GetDomainID()))
                shown = domain->GetText();
    }
    shown = Cut(shown);
    const int count = (int)m_itemEnabled.size();
    // A negative or too large index means the end: with 3 buttons both -1 and 7 give 3.
    const int at = index < 0 || index > count ? count : index;
    // The lists grow before the control does, so a lookup made while InsertItem runs finds an
    // entry for the new button. An empty image id is stored as the text NULL, the same answer
    // ItemImageId gives for an unknown index.
    m_itemImageIds.insert(m_itemImageIds.begin() + at, imageId.IsEmpty() ? Xe_WString(u"NULL") : imageId);
    m_itemEnabled.insert(m_itemEnabled.begin() + at, 1);
    BeforeInsert();
    const int inserted = InsertItem(TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM, index < 0 ? GetItemCount() : index,
                                    shown, image, (LPARAM)page);
    // The control refused the button, so both entries come out again; left in, they would shift
    // each later lookup by one.
    if (inserted < 0) {
        m_itemImageIds.erase(m_itemImageIds.begin() + at);
        m_itemEnabled.erase(m_itemEnabled.begin() + at);
        return -1;
    }
    if (m_pOwnerTab) {
        const int maxWidth = m_pOwnerTab->GetMaxImageWidth();
        const int maxHeight = m_pOwnerTab->GetMaxImageHeight();
        // Buttons may shrink to 10 pixels, except when the images are fixed and a widest image is
        // known.
        if (!(m_pOwnerTab->GetFixedImage() && maxWidth != 0)) SetMinTabWidth(10);
        const int e = GetSystemMetrics(SM_CXEDGE);
        // The size leaves one edge off each way: images up to 80 by 24 with an edge of 2 give
        // buttons of 78 by 22.
        if (maxWidth > 0 && maxHeight > 0) CTabCtrl::SetItemSize(SIZE{maxWidth - e, maxHeight - e});
    }
    // The new page goes below the first button in view, hidden unless it is alone.
    if (HWND pageWnd = page->GetHandle()) {
        // In a scrolled strip the buttons pushed off to the left have a negative left edge, so the
        // loop stops at the first one at 0 or beyond. If there is none, the last button's
        // rectangle is used.
        const int e = GetSystemMetrics(SM_CXEDGE);
        RECT button{};
        for (int i = 0, n = GetItemCount(); i < n; ++i) {
            GetItemRect(i, &button);
            if (button.left >= 0) break;
        }
        RECT window;
        ::GetWindowRect(m_hWnd, &window);
        const int x = button.left;
        const int y = button.bottom + e;
        const int width = (window.right - window.left) - x - e;
        // With a window 200 high, a button from 2 to 22 and an edge of 2, the page starts at 24
        // and is 200 - 2 - 2 - 22 = 174 high, so it ends at 198, one edge above the bottom.
        const int height = (window.bottom - window.top) - button.top - e - button.bottom;
        ::MoveWindow(pageWnd, x, y, width, height, FALSE);
        ::ShowWindow(pageWnd, GetItemCount() <= 1 ? SW_SHOW : SW_HIDE);
    }
    // Both indexes follow their pages when a button goes in before them: a pending 2 becomes 3
    // after an insert at 1. count was read before the insert, so the very first button leaves the
    // pending index alone.
    m_nCurrentIndex = xe_tab::CurrentAfterInsert(m_nCurrentIndex, inserted);
    // The index TabIndex reads moves with its page too, so that it names the page shown.
    if (count > 0 && m_nPendingIndex >= inserted) ++m_nPendingIndex;
    ButtonsChanged();
    return inserted;
}

// Removes the button, not the page. The lists shrink first, so remaining is already the new count
// for the index corrections below.
void Xe_TabWin32::DeleteTabItem(int index) {
    if (index >= 0 && index < (int)m_itemEnabled.size()) {
        m_itemEnabled.erase(m_itemEnabled.begin() + index);
        m_itemImageIds.erase(m_itemImageIds.begin() + index);
    }
    if (m_hWnd) SendMessage(TCM_DELETEITEM, (WPARAM)index);
    const int remaining = (int)m_itemEnabled.size();
    m_nCurrentIndex = xe_tab::CurrentAfterDelete(m_nCurrentIndex, index, remaining);
    // A pending index that was set stays at 0 or above even when the last button goes; a negative
    // one is left untouched.
    if (m_nPendingIndex >= 0) m_nPendingIndex = std::max(0, xe_tab::CurrentAfterDelete(m_nPendingIndex, index, remaining));
    // With three buttons and the hover on 2, a delete leaves the valid indexes 0 and 1, so the
    // mark is dropped.
    if (m_nHoverIndex >= (int)m_itemEnabled.size()) m_nHoverIndex = -1;
    if (remaining > 0) ButtonsChanged();
}

// m_nPendingIndex keeps its value here; SyncSelection brings it into the range of whatever buttons
// exist when it runs.
void Xe_TabWin32::DeleteAllItems() {
    if (m_hWnd) SendMessage(TCM_DELETEALLITEMS);
    m_itemImageIds.clear();
    m_itemEnabled.clear();
    m_nHoverIndex = -1;
    // No button is left to be the confirmed selection; the first one inserted will be.
    m_nCurrentIndex = -1;
}

// The item structure wants a writable pointer although setting an item just reads the text, hence
// the cast on a local copy. ButtonTextChanged runs when the control has accepted the text.
BOOL Xe_TabWin32::SetItemText(int index, const Xe_WString& text) {
    if (!m_hWnd) return FALSE;
    Xe_WString shown = text;
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>((const WCHAR*)shown);
    item.cchTextMax = shown.GetLength();
    const BOOL set = SetItem(index, &item);
    if (set) ButtonTextChanged(shown);
    return set;
}

// Stores the id as given, so an empty one stays empty, where InsertTabItem would write NULL. The
// answer is 1 even if the index matched no button.
int Xe_TabWin32::SetItemImage(int index, const Xe_WString& imageId) {
    if (index >= 0 && index < (int)m_itemImageIds.size()) m_itemImageIds[index] = imageId;
    ButtonsChanged();
    return 1;
}

// The point is in client coordinates; -1 means no button there, or no window.
int Xe_TabWin32::HitTest(POINT point) const {
    if (!m_hWnd) return -1;
    TCHITTESTINFO info{};
    info.pt = point;
    return (int)::SendMessageW(m_hWnd, TCM_HITTEST, 0, (LPARAM)&info);
}

// A button is taken when it lies no further right than the best so far and reaches lower. With
// left edges -60, 2 and 62 and equal bottoms, the first is skipped, the second taken and the third
// is too far right, giving 1. Where two rows start at the same left edge, the lower row wins. With
// no match the answer is 0.
int Xe_TabWin32::FirstVisibleItem() const {
    int taken = -1;
    int left = 100000, bottom = 0;
    for (int i = 0, n = GetItemCount(); i < n; ++i) {
        RECT r{};
        GetItemRect(i, &r);
        if (r.left > 0 && r.left <= left && r.bottom > bottom) {
            taken = i;
            left = r.left;
            bottom = r.bottom;
        }
    }
    return taken < 0 ? 0 : taken;
}

// ---- selection

void Xe_TabWin32::ShowPageOf(int index, int show) {
    // Does nothing when the tab is gone or GetPage gives no page, so callers need not test for one
    // first.
    if (XeTabPage* page = m_pOwnerTab ? m_pOwnerTab->GetPage(index) : nullptr) page->ShowPage(show);
}

// Sends the parent of the scroll arrows a position notice with a step of 0, so it learns which
// button is first in view without being asked to scroll.
void Xe_TabWin32::AfterSelect() {
    if (m_upDown.m_hWnd) {
        NMUPDOWN change{};
        change.hdr.hwndFrom = m_upDown.m_hWnd;
        change.hdr.idFrom = (UINT_PTR)::GetDlgCtrlID(m_upDown.m_hWnd);
        change.hdr.code = UDN_DELTAPOS;
        change.iPos = FirstVisibleItem();
        change.iDelta = 0;
        if (HWND parent = ::GetParent(m_upDown.m_hWnd))
            ::SendMessageW(parent, WM_NOTIFY, change.hdr.idFrom, (LPARAM)&change);
    }
    if (m_pOwnerTab && m_pOwnerTab->GetBorder() == 1) Invalidate(TRUE);
}

// Screens an index for both select methods. -1 means go on; 0 or 1 is the result the caller
// returns at once. The test against the count comes first, so on an empty tab index 0 answers 0,
// while -1 clears the control's selection and answers 1. A disabled button answers 0.
int Xe_TabWin32::Unselectable(int index) {
    const int count = (int)m_itemEnabled.size();
    if (index >= count) return 0;
    if (count == 0 || index < 0) {
        if (m_hWnd) SetCurSel(-1);
        return 1;
    }
    return m_itemEnabled[index] ? -1 : 0;
}

// Changes the selection in steps: note the wanted index, ask the script, then swap pages and
// report. The result is 0 when the button can't be selected and 1 otherwise, including when the
// script refused, so 1 does not prove a change.
int Xe_TabWin32::SelectTab(int index) {
    if (const int answer = Unselectable(index); answer >= 0) return answer;
    // With nothing confirmed yet, page 0 is treated as the one on view, so that it gets hidden.
    const int before = m_nCurrentIndex == -1 ? 0 : m_nCurrentIndex;
    const int pending = m_nPendingIndex;
    // Set before the event, so a script that reads TabIndex while it decides sees the button being
    // asked for.
    m_nPendingIndex = index;

    Xe_VariantList args;
    args.Add(Xe_Variant((LONG)m_nCurrentIndex));
    args.Add(Xe_Variant((LONG)index));
    Xe_Variant answer;
    LONG fired = 0;
    // The tab may be gone, so nothing after this may touch it or its pages.
    if (!Fire(XE_TABEVENT_ONCHANGING, &args, &answer, &fired)) return 1;
    // Only the number 0 refuses: no answer, or a text, lets the change through.
    if (fired < 0 || (answer.vt == XE_VAR_INTEGER && answer.ToInteger() == 0)) {
        // Undoes the request: the control may already stand on the new button after a click, so it
        // goes back to the confirmed one, whose page is shown again, and the pending index returns
        // to it.
        if (m_hWnd) SetCurSel(m_nCurrentIndex);
        ShowPageOf(m_nCurrentIndex, 1);
        if (before != m_nCurrentIndex) ShowPageOf(before, 0);
        m_nPendingIndex = m_nCurrentIndex;
        return 1;
    }
    // The old page is hidden before the new one appears, and left alone when both are the same.
    if (before != index) ShowPageOf(before, 0);
    if (m_hWnd) SetCurSel(index);
    if (m_pOwnerTab && m_pOwnerTab->IsDesignTime()) m_nDesignIndex = index;
    AfterSelect();
    if (index <= 0 && m_nCurrentIndex < -1) {
        // A TabIndex below -1 kept while redraw was off: the old page stays.
        m_nPendingIndex = m_nCurrentIndex = before;
        return 0;
    }
    ShowPageOf(index, 1);
    const int old = m_nCurrentIndex;
    // Stored before ONCHANGED goes out, so a script that reads the tab or selects again starts
    // from the finished state.
    m_nCurrentIndex = index;
    // Selecting the button that is already both confirmed and pending sends no ONCHANGED. With
    // confirmed 1 and pending 3, selecting 1 does send it, with 1 as both arguments.
    if (index != old || index != pending) {
        Xe_VariantList changed;
        changed.Add(Xe_Variant((LONG)old));
        changed.Add(Xe_Variant((LONG)index));
        Fire(XE_TABEVENT_ONCHANGED, &changed, nullptr);
    }
    return 1;
}

// The design-time switch: the same page swap as SelectTab, but no script is asked or told and
// m_nPendingIndex stays as it was. Outside design mode it answers 0 and changes nothing.
int Xe_TabWin32::SelectDesignTab(int index) {
    if (!m_pOwnerTab || !m_pOwnerTab->IsDesignTime()) return 0;
    if (const int answer = Unselectable(index); answer >= 0) return answer;
    const int before = m_nCurrentIndex == -1 ? 0 : m_nCurrentIndex;
    m_nDesignIndex = index;
    if (before != index) ShowPageOf(before, 0);
    if (m_hWnd) SetCurSel(index);
    AfterSelect();
    if (index <= 0 && m_nCurrentIndex < -1) {
        m_nDesignIndex = m_nCurrentIndex = before;
        ShowPageOf(before, 1);
        return 0;
    }
    // A button may have no page yet; the page shown before then stays in view although the button
    // is selected.
    if (m_pOwnerTab->GetPage(index))
        ShowPageOf(index, 1);
    else
        ShowPageOf(before, 1);
    m_nCurrentIndex = index;
    return 1;
}

// Makes the control and the pages agree with the pending index without firing ONCHANGING or
// ONCHANGED. A pending 5 with three buttons becomes 2, and with none -1. A negative pending index
// while buttons exist leaves the confirmed index alone.
void Xe_TabWin32::SyncSelection() {
    const int count = (int)m_itemEnabled.size();
    if (m_nPendingIndex >= count) m_nPendingIndex = count - 1;
    // What is shown is the confirmed selection from here on.
    if (m_nPendingIndex >= 0 || count == 0) m_nCurrentIndex = m_nPendingIndex;
    if (m_hWnd) SetCurSel(m_nPendingIndex);
    if (!m_pOwnerTab) return;
    // The other pages are hidden first, so two are not in view together.
    for (int i = 0, n = m_pOwnerTab->GetPageCount(); i < n; ++i)
        if (i != m_nPendingIndex) ShowPageOf(i, 0);
    ShowPageOf(m_nPendingIndex, 1);
}

// The control sends this before it moves, so GetCurSel still names the old button, which SelectTab
// needs as the confirmed one. A result of 0 lets the move go on; the script's veto comes later, in
// SelectTab.
void Xe_TabWin32::OnSelChanging(NMHDR*, LRESULT* result) {
    const int selected = GetCurSel();
    m_nCurrentIndex = selected < 0 ? 0 : selected;
    *result = 0;
}

// By now the control has moved, so GetCurSel names the new button and SelectTab has to put the old
// one back if the script refuses.
void Xe_TabWin32::OnSelChange(NMHDR*, LRESULT* result) {
    Hold hold(this);
    *result = SelectTab(GetCurSel()) == 0 ? 1 : 0;
}

// ---- layout

void Xe_TabWin32::PlacePage(int index) {
    XeTabPage* page = PageOf(index);
    if (!page || !m_pOwnerTab) return;
    RECT r{};
    for (int i = 0, n = GetItemCount(); i < n; ++i) {
        GetItemRect(i, &r);
        if (r.left >= 0) break;
    }
    const int e = GetSystemMetrics(SM_CXEDGE);
    // The space missing when the tallest image exceeds the button. For an image of 40, a button
    // from 2 to 22 and an edge of 2 it is 18; the bottom grows to 24 and the page starts at 42,
    // which is the button's top plus the image. An image of 16 gives -6, so one edge is used and
    // the page starts at 24.
    int pad = m_pOwnerTab->GetMaxImageHeight() - r.bottom - e + r.top;
    if (pad > 0) {
        SetPadding(SIZE{0, pad});
        r.bottom += e;
    } else {
        pad = e;
    }
    const int y = pad + r.bottom;
    RECT window;
    ::GetWindowRect(m_hWnd, &window);
    const int width = (window.right - window.left) - e - r.left;
    const int height = (window.bottom - window.top) - y - r.top;
    // The qualified call runs the component's own MoveWindow and skips any override in the page.
    // It updates the component; the window is then moved on its own if it exists.
    page->Xe_Component::MoveWindow(r.left, y, width, height);
    if (HWND pageWnd = page->GetHandle()) ::MoveWindow(pageWnd, r.left, y, width, height, TRUE);
}

void Xe_TabWin32::SetItemSize(int width, int height) {
    // The control takes the new size even when there is no tab; the page layout below needs one.
    CTabCtrl::SetItemSize(SIZE{width, height});
    RECT client;
    GetClientRect(&client);
    RECT display = client;
    SendMessage(TCM_ADJUSTRECT, FALSE, (LPARAM)&display);
    SetCurSel(GetCurSel());
    int top = -1, at = GetCurSel() < 0 ? 0 : GetCurSel();
    // Finds the button with the smallest top; on a tie the first one stays, so a single row gives
    // button 0.
    for (int i = 0, n = GetItemCount(); i < n; ++i) {
        RECT r{};
        GetItemRect(i, &r);
        if (top < 0 || r.top < top) {
            top = r.top;
            at = i;
        }
    }
    RECT button{};
    GetItemRect(at, &button);
    const int e = GetSystemMetrics(SM_CYEDGE);
    // In a client area of 300 by 200, with a button ending at 22 and an edge of 2, the pages get
    // {2, 24, 298, 198}.
    const RECT area{client.left + e, button.bottom + e, client.right - e, client.bottom - e};
    if (!m_pOwnerTab) return;
    for (int i = 0, n = m_pOwnerTab->GetPageCount(); i < n; ++i) {
        XeTabPage* page = m_pOwnerTab->GetPage(i);
        const RECT now = page->GetRect();
        // A page already in place is skipped, which spares it a move and a repaint.
        if (EqualRect(&now, &area)) continue;
        page->Xe_Component::MoveWindow(area.left, area.top, area.right - area.left, area.bottom - area.top);
        if (HWND pageWnd = page->GetHandle())
            ::MoveWindow(pageWnd, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    }
    if (XeTabPage* page = m_pOwnerTab->GetPage(at)) page->Redraw(1);
}

// Repaints just the band the page does not cover: a window 200 high with a page of 174 gives a
// strip of 26. It depends on the selection noted by AttachUpDown and does nothing while that is
// negative or its page has no window.
void Xe_TabWin32::InvalidateTabStrip() {
    if (!m_hWnd || !m_pOwnerTab || GetItemCount() == 0 || m_nInitialSelection < 0) return;
    XeTabPage* page = m_pOwnerTab->GetPage(m_nInitialSelection);
    if (!page || !page->GetHandle()) return;
    RECT window, pageWindow;
    ::GetWindowRect(m_hWnd, &window);
    ::GetWindowRect(page->GetHandle(), &pageWindow);
    const RECT strip{0, 0, window.right - window.left,
                     (window.bottom - window.top) - (pageWindow.bottom - pageWindow.top)};
    InvalidateRect(&strip, TRUE);
}

// The control makes its scroll arrows as a child window when the buttons don't fit, so they have
// to be looked for. The first match ends the search. The selection is noted at the end whether or
// not arrows were found.
void Xe_TabWin32::AttachUpDown() {
    if (!m_hWnd) return;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        // The class name msctls_updown32 has 15 characters, so with its null it just fits.
        WCHAR name[16] = {};
        const int length = ::GetClassNameW(child, name, 16);
        if (length > 0 && xe_strcmp2W(name, UPDOWN_CLASSW) != 0) continue;
        RECT r;
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, m_hWnd, (LPPOINT)&r, 2);
        // Refreshed on each call, since the arrows can move; the window is subclassed once, as
        // m_upDown can hold one window at a time.
        m_upDownRect = r;
        if (!m_upDown.m_hWnd) m_upDown.SubclassWindow(child);
        break;
    }
    m_nInitialSelection = GetCurSel();
}

// ---- colours

void Xe_TabWin32::SetSelTextColor(COLORREF colour) {
    m_selTextColor = colour;
    // Any colour value, black (0) included, can be a real choice, so a separate flag records that
    // one was set.
    m_bSelTextColorSet = 1;
}

void Xe_TabWin32::SetMouseOverColor(COLORREF colour) {
    m_mouseOverColor = colour;
    // This flag also switches on the hover tracking in OnMouseMoveMsg and the repaints in
    // InvalidateButton.
    m_bMouseOverColorSet = 1;
}

COLORREF Xe_TabWin32::FaceColor(int) {
    return GetSysColor(COLOR_BTNFACE);
}

COLORREF Xe_TabWin32::DarkFaceColor() {
    return (COLORREF)XeTabScaleColour(GetSysColor(COLOR_BTNFACE), 0.5, 0.0, 1.0);
}

// ---- input

void Xe_TabWin32::InvalidateButton(int index, bool always) {
    // Without a hover colour a button looks the same hovered or not, so there is nothing to
    // repaint unless the caller insists, as OnKillFocusMsg does.
    if (index < 0 || !m_hWnd || (!always && !m_bMouseOverColorSet)) return;
    RECT r{};
    if (!GetItemRect(index, &r)) return;
    // The frame's shadow falls 2 pixels past the button on its two sides away from the
    // strip's start.
    switch (m_pOwnerTab ? m_pOwnerTab->GetButtonSide() : 0) {
    // Here {100, 0, 160, 22} grows to {98, 0, 160, 24}; in the default case it would be {100, 0,
    // 162, 24}.
    case 2:
        r.left -= 2;
        r.bottom += 2;
        break;
    case 3:
        r.top -= 2;
        r.right += 2;
        break;
    default:
        r.right += 2;
        r.bottom += 2;
        break;
    }
    InvalidateRect(&r, FALSE);
}

// Updates the hover look first, whatever the script says, then asks the script and last the form.
// A non-zero answer to ONMOUSEOVER ends the matter before the form; no answer or 0 passes the move
// on.
LRESULT Xe_TabWin32::OnMouseMoveMsg(WPARAM wParam, LPARAM lParam) {
    const POINT point = PointOf(lParam);
    if (m_bMouseOverColorSet) {
        m_bHoverActive = 1;
        const int over = HitTest(point);
        if (over >= 0 && IsItemEnabled(over)) {
            // Starting a timer with the same id restarts it, so repeated moves don't pile up
            // timers.
            SetTimer(kHoverTimer, kHoverPeriod);
            if (over != m_nHoverIndex) {
                // The old button is repainted while its index is still known, the new one after it
                // has become the hover index.
                InvalidateButton(m_nHoverIndex);
                m_nHoverIndex = over;
                InvalidateButton(over);
            }
        } else if (m_nHoverIndex != -1) {
            InvalidateButton(m_nHoverIndex);
            m_nHoverIndex = -1;
        }
    }
    Xe_Tab* tab = m_pOwnerTab;
    if (!tab) return Default();
    Xe_Container* form = tab->GetOwnerContainer();
    if (form && IsRealMode() != 1)
        if (Xe_Container* window = form->GetWindowContext()) window->SetPoint(point.x, point.y);
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = m_hWnd;
    track.dwHoverTime = (DWORD)-1;
    // Windows grants one leave message per request, so it is asked for again on each move.
    TrackMouseEvent(&track);
    Xe_VariantList args;
    args.Add(SenderOf(tab));
    args.Add(Xe_Variant((LONG)point.x));
    args.Add(Xe_Variant((LONG)point.y));
    Xe_Variant answer;
    if (!Fire(XE_TABEVENT_ONMOUSEOVER, &args, &answer)) return 0;
    if (answer.vt != XE_VAR_NULL && answer.ToInteger() != 0) return Default();
    // Read again because the script has run since the first read.
    form = m_pOwnerTab->GetOwnerContainer();
    if (!form) return Default();
    if (form->GetParentCtx() != form || form->IsEmbedded()) {
        const Xe_Variant sender = SenderOf(m_pOwnerTab);
        form->FireDefaultMouseMoveEvent(sender, point);
        (void)wParam;
        return Default();
    }
    // A tab right on a top form that is no sub-form leaves the move to that form.
    return 0;
}

LRESULT Xe_TabWin32::OnMouseLeaveMsg(WPARAM wParam, LPARAM lParam) {
    if (m_pOwnerTab) m_pOwnerTab->FireDefaultMouseLeaveEvent(WM_MOUSELEAVE, wParam, lParam);
    return 0;
}

// While the cursor stays on the hovered button the timer runs on. Once it is elsewhere the timer
// stops, the old button is repainted and the mark moves to what is under the cursor, or to -1. The
// next mouse move over an enabled button starts the timer again.
LRESULT Xe_TabWin32::OnTimerMsg(WPARAM wParam, LPARAM) {
    if (wParam == kHoverTimer) {
        m_bHoverActive = 1;
        POINT cursor{};
        GetCursorPos(&cursor);
        ScreenToClient(&cursor);
        const int over = HitTest(cursor);
        if (over != m_nHoverIndex) {
            KillTimer(kHoverTimer);
            m_bHoverActive = 0;
            InvalidateButton(m_nHoverIndex);
            m_nHoverIndex = over < 0 ? -1 : over;
            InvalidateButton(m_nHoverIndex);
        }
    }
    return Default();
}

// A press passes through the drag event, then ONCLICK, then the control. The control comes last,
// so the script hears of the click before the control acts on the press.
LRESULT Xe_TabWin32::OnLButtonDownMsg(WPARAM, LPARAM lParam) {
    Hold hold(this);
    Xe_Tab* tab = m_pOwnerTab;
    if (!tab) return Default();
    const POINT point = PointOf(lParam);
    XeComRecord(tab, u"MouseDown", {1, point.x, point.y, HitTest(point)});
    const std::weak_ptr<int> alive = tab->Life();
    // An answer of 1 means the drag took the press: no ONCLICK follows and the control does not
    // see it.
    if (tab->FireOnDragEvent(point) == 1) return 0;
    // FireOnDragEvent does not go through Fire, so its check for a destroyed tab is repeated here.
    if (alive.expired()) {
        m_pOwnerTab = nullptr;
        return Default();
    }
    Xe_VariantList args;
    args.Add(Xe_Variant(Xe_WString(u"0")));
    args.Add(Xe_Variant((LONG)point.x));
    args.Add(Xe_Variant((LONG)point.y));
    Fire(XE_TABEVENT_ONCLICK, &args, nullptr);
    // Forgets the child that had focus, so the focus this press brings is not sent back to it by
    // OnSetFocusMsg.
    m_hFocusChild = nullptr;
    return Default();
}

// ReleaseReachesControl decides from the Windows version whether the control gets the button
// release. If the version can't be read, the release is swallowed.
LRESULT Xe_TabWin32::OnLButtonUpMsg(WPARAM, LPARAM) {
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExW(&version)) return 0;
    if (xe_tab::ReleaseReachesControl(version.dwMajorVersion, version.dwMinorVersion,
                                      version.dwBuildNumber))
        return Default();
    return 0;
}

// Serves both press and release. The control acts first and its result is kept, because each later
// exit returns it. The form's default event follows when the script gives no answer or 0 and the
// form is nested or embedded.
LRESULT Xe_TabWin32::OnRButtonMsg(WPARAM wParam, LPARAM lParam) {
    Hold hold(this);
    const UINT message = GetCurrentMessage()->message;
    Xe_Tab* tab = m_pOwnerTab;
    if (!tab || tab->IsInit()) return Default();
    const POINT point = PointOf(lParam);
    XeComRecord(tab, message == WM_RBUTTONDOWN ? u"MouseDown" : u"MouseUp",
                {2, point.x, point.y, HitTest(point)});
    const LRESULT result = Default();
    Xe_VariantList args;
    args.Add(SenderOf(tab));
    args.Add(Xe_Variant((LONG)point.x));
    args.Add(Xe_Variant((LONG)point.y));
    Xe_Variant answer;
    const int eventId = message == WM_RBUTTONDOWN ? XE_TABEVENT_ONRBUTTONDOWN : XE_TABEVENT_ONRBUTTONUP;
    if (!Fire(eventId, &args, &answer)) return result;
    if (answer.vt != XE_VAR_NULL && answer.ToInteger() != 0) return result;
    Xe_Container* form = m_pOwnerTab->GetOwnerContainer();
    if (form && (form->GetParentCtx() != form || form->IsEmbedded())) {
        const Xe_Variant sender = SenderOf(m_pOwnerTab);
        if (message == WM_RBUTTONDOWN)
            form->FireDefaultRButtonDownEvent(sender, point);
        else
            form->FireDefaultRButtonUpEvent(sender, point);
    }
    (void)wParam;
    return result;
}

LRESULT Xe_TabWin32::OnKeyDownMsg(WPARAM wParam, LPARAM lParam) {
    Hold hold(this);
    Xe_Tab* tab = m_pOwnerTab;
    if (!tab || tab->IsInit()) return Default();
    XeComRecordKey(tab, u"KeyDown", wParam, lParam);
    const LRESULT result = Default();
    // Default() can change the selection and so run scripts that destroy the tab; the member is
    // read again rather than the local pointer.
    if (m_pOwnerTab) m_pOwnerTab->FireDefaultKeyDownEvent(WM_KEYDOWN, wParam, lParam);
    return result;
}

// Unlike OnKeyDownMsg, the event goes out before the control acts, so an answer of 1 can stop the
// key.
LRESULT Xe_TabWin32::OnSysKeyDownMsg(WPARAM wParam, LPARAM lParam) {
    Hold hold(this);
    Xe_Tab* tab = m_pOwnerTab;
    if (tab) XeComRecordKey(tab, u"KeyDown", wParam, lParam);
    if (m_pOwnerTab && !m_pOwnerTab->IsInit() &&
        m_pOwnerTab->FireDefaultKeyDownEvent(WM_SYSKEYDOWN, wParam, lParam) == 1)
        return 0;
    // F10 would open the menu of the window around the form.
    if (wParam == VK_F10) return 0;
    return Default();
}

// Handles the Tab key before normal dispatch; other messages go to the base class. TRUE means the
// key is used up, FALSE that it is dispatched as usual. Ctrl+Tab moves to another button, Tab on
// the strip leaves for the next component, and Shift+Tab inside a page returns to the strip.
BOOL Xe_TabWin32::PreTranslateMessage(MSG* msg) {
    if (msg->message != WM_KEYDOWN || msg->wParam != VK_TAB) return CTabCtrl::PreTranslateMessage(msg);
    if (!::GetWindow(m_hWnd, GW_CHILD)) return FALSE;
    Hold hold(this);
    // A negative key state means the key is down.
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_LCONTROL) < 0 || GetKeyState(VK_RCONTROL) < 0) {
        SelectTab(xe_tab::NextButton(m_nPendingIndex, (int)m_itemEnabled.size()));
        return TRUE;
    }
    if (GetKeyState(VK_SHIFT) >= 0) {
        // The focus is in a child of the tab, so the key is left for that child.
        if (msg->hwnd != m_hWnd) return FALSE;
        HWND next = m_pOwnerTab ? m_pOwnerTab->GetNextTabComponent(m_hWnd, 1) : nullptr;
        if (next && ::IsWindow(next)) {
            ::SetFocus(next);
            if (m_pOwnerTab)
                if (Xe_Form* form = dynamic_cast<Xe_Form*>(m_pOwnerTab->GetOwnerContainer()))
                    if (Xe_FormWin32* formWnd = form->GetFormWnd()) formWnd->ShowVisibleChildWindow(next);
            return TRUE;
        }
        return CTabCtrl::PreTranslateMessage(msg);
    }
    if (msg->hwnd == m_hWnd) return FALSE;
    ::SetFocus(m_hWnd);
    // Reached with Shift held and the focus inside a page: the strip now has it. With the focus
    // already on the strip the key was left alone above.
    return TRUE;
}

// During set-up, in design mode or before the form has started, the message is dropped without
// reaching the control. Otherwise the form learns which window has focus before ONFOCUS runs.
LRESULT Xe_TabWin32::OnSetFocusMsg(WPARAM wParam, LPARAM) {
    Hold hold(this);
    Xe_Tab* tab = m_pOwnerTab;
    if (!tab || tab->IsInit() || tab->IsDesignTime()) return 0;
    Xe_Container* form = tab->GetOwnerContainer();
    if (!form || form->GetLoadState() != XE_CONTAINER_STARTED) return 0;
    const LRESULT result = Default();
    const Xe_ComFocusContext context = XeComFocusContext(tab);
    if (context.Complete() && XeComFocusGainMuted(context)) return result;
    form->SetFocuseHwnd(m_hWnd);
    const HWND lost = (HWND)wParam;
    // wParam is the window losing focus. When that is one of the tab's own children the focus has
    // not come from outside, so no ONFOCUS is sent.
    if (!(lost && ::IsChild(m_hWnd, lost))) {
        if (!Fire(XE_TABEVENT_ONFOCUS, nullptr, nullptr)) return result;
    }
    if (context.global && context.global->m_nFocusState == 4 && m_hFocusChild &&
        m_hFocusChild != m_hWnd && ::IsWindow(m_hFocusChild))
        ::SetFocus(m_hFocusChild);
    return result;
}

// Decides whether the focus has really left the tab; ONKILLFOCUS goes out when no window takes it,
// or when the form's own window does and has a visible child to pass it to. The form's record of
// the focused window is updated last.
LRESULT Xe_TabWin32::OnKillFocusMsg(WPARAM wParam, LPARAM) {
    Hold hold(this);
    Xe_Tab* tab = m_pOwnerTab;
    Xe_Container* form = tab ? tab->GetOwnerContainer() : nullptr;
    if (!tab || !form || tab->IsDesignTime() || tab->IsInit()) return 0;
    const LRESULT result = Default();
    Xe_PlatformGlobal* global = form->GetPlatformGlobal();
    Xe_Container* windowContext = form->GetWindowContext();
    if (!global || !windowContext) return result;
    const HWND next = (HWND)wParam;
    // The focus going to the form's own window stays in the form when the form has a
    // visible window to give it to.
    bool kept = false;
    const HWND formWnd = form->GetHandle();
    if (next && next == formWnd) {
        // The candidate is the form's remembered window if it lies inside the form, else the last
        // component's window, else the first's.
        HWND to = form->GetFocusedHwnd();
        if (!(to && ::IsChild(next, to))) {
            Xe_Component* last = form->GetLastComponent(0);
            Xe_Component* first = form->GetFirstComponent(0);
            to = last && last->GetHandle() ? last->GetHandle() : first ? first->GetHandle() : nullptr;
        }
        kept = to && ::IsWindowVisible(to);
    }
    // Nothing was lost if the form had already moved its record to another window, or if the focus
    // went to the tab itself or into it.
    if (form->GetFocusedHwnd() != m_hWnd || Inside(next, m_hWnd)) return result;
    const DWORD state = global->m_nFocusState;
    const Xe_Form* context = dynamic_cast<Xe_Form*>(windowContext);
    if ((state & 0x24) || state == 1 || state == 17 || ((state & 1) && state > 1023) ||
        (context && (context->GetDialogState() & 2)))
        return result;
    if (m_nInitialSelection != -1) InvalidateButton(m_nInitialSelection, true);
    if (!next || (next == formWnd && kept)) {
        const std::weak_ptr<int> alive = tab->Life();
        // The bits stand while the event runs. 0x20 is part of the 0x24 tested above, so a focus
        // loss that arrives meanwhile returns there and does not fire the event a second time.
        global->m_nFocusState |= 0x21;
        tab->FireEvent(XE_TABEVENT_ONKILLFOCUS, nullptr, nullptr);
        if (alive.expired()) {
            m_pOwnerTab = nullptr;
            return result;
        }
        if (Xe_Object::IsValid(global)) global->m_nFocusState &= ~(DWORD)0x21;
    }
    // The script may have closed the form, so it is checked before it is written to. next may be
    // null, which leaves the form with no focused window.
    if (Xe_Object::IsValid(form)) form->SetFocuseHwnd(next);
    return result;
}

LRESULT Xe_TabWin32::OnActivateMsg(WPARAM wParam, LPARAM) {
    Xe_Tab* tab = m_pOwnerTab;
    Xe_Container* form = tab ? tab->GetOwnerContainer() : nullptr;
    // The low word alone holds the activation state; the high word tells whether the window is
    // minimised.
    if (form && form->IsActivateEventEnabled())
        Fire(LOWORD(wParam) != WA_INACTIVE ? XE_TABEVENT_ONACTIVATE : XE_TABEVENT_ONDEACTIVATE, nullptr, nullptr);
    return Default();
}

// Showing and hiding send the same two events as activation, here without asking the form whether
// activate events are enabled.
LRESULT Xe_TabWin32::OnShowWindowMsg(WPARAM wParam, LPARAM) {
    const LRESULT result = Default();
    Fire(wParam ? XE_TABEVENT_ONACTIVATE : XE_TABEVENT_ONDEACTIVATE, nullptr, nullptr);
    return result;
}

// The control lays itself out first, so the script sees the new size in effect. The two arguments
// are the client width and height.
LRESULT Xe_TabWin32::OnSizeMsg(WPARAM, LPARAM lParam) {
    const LRESULT result = Default();
    if (m_pOwnerTab && !m_pOwnerTab->IsInit()) {
        Xe_VariantList args;
        args.Add(Xe_Variant((LONG)LOWORD(lParam)));
        args.Add(Xe_Variant((LONG)HIWORD(lParam)));
        Fire(XE_TABEVENT_ONSIZE, &args, nullptr);
    }
    return result;
}

// Gives child controls the tab's colours, or its disabled colours when the form is disabled;
// without a form it counts as enabled.
LRESULT Xe_TabWin32::OnCtlColorMsg(WPARAM wParam, LPARAM) {
    Xe_Tab* tab = m_pOwnerTab;
    if (!tab) return Default();
    Xe_Container* form = tab->GetOwnerContainer();
    Xe_PlatformGlobal* global = form ? form->GetPlatformGlobal() : nullptr;
    const bool enabled = !form || form->GetEnable();
    const COLORREF back = GetRGBColor(enabled ? tab->GetRealBKColor() : tab->GetRealDisableBKColor(), global);
    const COLORREF text = GetRGBColor(enabled ? tab->GetRealColor() : tab->GetRealDisableColor(), global);
    // The control paints with the returned brush after this call ends, so the brush can't be freed
    // here. It is kept in the member and freed on the next call or by the destructor.
    if (m_hBrush) DeleteObject(m_hBrush);
    m_hBrush = CreateSolidBrush(back);
    SetBkColor((HDC)wParam, back);
    SetTextColor((HDC)wParam, text);
    return (LRESULT)m_hBrush;
}

// At run time 1 tells Windows the background is done, so nothing is erased before painting and the
// strip does not flicker. In design mode 0 leaves it marked as still to be erased.
LRESULT Xe_TabWin32::OnEraseBkgndMsg(WPARAM, LPARAM) {
    return m_pOwnerTab && m_pOwnerTab->IsDesignTime() ? 0 : 1;
}
