// The component's life: the two creation phases, re-initialisation, reloading from
// a new element and destruction, and the operations whose base answers are fixed.
#include <xeport/mfc.h>
#include <xeport/user.h>
#include <xeport/userpaint.h>
#include <xeport/winmsg.h>

#include "XePlatformLib/Xe_Component.h"
#include "platform/Service/Component/Common/Xe_ComponentPrivate.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {
enum : int {
    XE_COMP_ERR_EMPTY_ID = XE_MSG_EMPTY_COMPONENT_ID,
    XE_COMP_ERR_DESTROY = XE_MSG_DESTROY_COMPONENT,
};
// Passed to OnMoveWindow as the old rectangle when there is no earlier position. A rectangle that
// is itself all zeros still compares as unchanged there.
const RECT kEmptyRect = {0, 0, 0, 0};
} // namespace

// ---- the script object's fixed answers

void Xe_Component::DestroyObject() {}

Xe_WString Xe_Component::GetID() const {
    return m_strID;
}

const WCHAR* Xe_Component::GetDefaultProp() const {
    return u"text";
}

int Xe_Component::GetItemCount() const {
    return 0;
}

LONG Xe_Component::GetItem(int, Xe_Variant&) {
    return 0;
}

LONG Xe_Component::GetItem(const Xe_WString&, Xe_Variant&) {
    return 0;
}

// Replaces whatever the caller's string held. A component whose id is Button1 gives
// "[Component:Button1]".
int Xe_Component::ConvToString(Xe_WString& text) const {
    text = u"[Component:";
    text += m_strID;
    text += u"]";
    return 1;
}

int Xe_Component::ConvToStream(Xe_Buffer&) const {
    return 0;
}

Xe_ExprObject* Xe_Component::GetChildContext(const Xe_WString&) {
    return nullptr;
}

// ---- hooks with fixed base answers

LONG Xe_Component::InitObject(Xe_Container* container, const Xe_WString& tagId) {
    m_pContainer = container;
    SetParent(container);
    m_strTagID = tagId;
    return 0;
}

LONG Xe_Component::FreeObject() {
    // The container pointer is cleared after this hook, so FreeComponent can still reach the
    // container.
    FreeComponent();
    m_pContainer = nullptr;
    return 0;
}

LONG Xe_Component::FreeComponent() {
    return 0;
}

LONG Xe_Component::OnInitComponent() {
    return -2;
}

// With a null window CreateComponent skips its window steps. At design time it also answers -1
// when the component style is window or container.
CWnd* Xe_Component::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int) {
    return nullptr;
}

LONG Xe_Component::OnAmbientPropertyChange(const Xe_WString& name, int flag, const Xe_VariantList*,
                                           const Xe_Variant&) {
    // A style change can affect both fonts, so "Style" refreshes the two of them, while "Font" and
    // "Fixedfont" refresh one each. The names match in any case, and the redraw below runs
    // whatever the name was.
    const int style = name.CompareNoCase(u"Style") == 0;
    if (style || name.CompareNoCase(u"Font") == 0) ChangeFont();
    if (style || name.CompareNoCase(u"Fixedfont") == 0) ChangeFixedFont();
    OnRedraw(flag);
    return 0;
}

// A nonzero answer here makes DestroyComponent report an error, but the rest of its cleanup still
// runs.
LONG Xe_Component::OnDestroyComponent() {
    return 0;
}

LONG Xe_Component::OnDefaultProperty() {
    return 0;
}

LONG Xe_Component::GetDefaultBorderValue(Xe_WString&) {
    return 0;
}

LONG Xe_Component::vfnReserved0(const Xe_WString&, void*) {
    return 0;
}

LONG Xe_Component::vfnReserved1(const Xe_WString&, void*) {
    return 0;
}

LONG Xe_Component::vfnReserved2(const Xe_WString&, void*) {
    return 0;
}

void Xe_Component::Reload() {}

LONG Xe_Component::SetContents(const Xe_WString&) {
    return 0;
}

LONG Xe_Component::SetContents(const Xe_DOMElement*) {
    return 0;
}

// Null tells SaveXML that there is no contents document to write.
const Xe_XmlDOM* Xe_Component::GetContents() {
    return nullptr;
}

LONG Xe_Component::GetContents(Xe_WString&) {
    return 0;
}

LONG Xe_Component::GetCommandList(Xe_CodeStrList&) {
    return -2;
}

LONG Xe_Component::SetCommand(const Xe_WString&, const Xe_VariantList*) {
    return -2;
}

LONG Xe_Component::SetPersistData(const Xe_WString*) {
    return 0;
}

Xe_WString Xe_Component::GetPersistData() {
    return Xe_WString();
}

LONG Xe_Component::EditPersistData(HWND) {
    return -2;
}

LONG Xe_Component::OnDownLoadCompleted() {
    return 0;
}

LONG Xe_Component::CheckCanStartScript() {
    return 0;
}

LONG Xe_Component::CanStartScript() {
    return 1;
}

// Null means that there is no window yet, or none at all, so the callers here test the handle
// before using it.
HWND Xe_Component::GetHandle() {
    return m_pWnd ? m_pWnd->GetSafeHwnd() : nullptr;
}

RECT Xe_Component::GetRelateRect() {
    return GetRect();
}

RECT Xe_Component::GetAbsoluteRect() {
    return m_rect;
}

int Xe_Component::GetTabIndex() {
    return m_nTabIndex;
}

void Xe_Component::SetTabIndex(int index) {
    m_nTabIndex = index;
}

void Xe_Component::GetWorkArea(SIZE& size) {
    size.cx = GetWidth();
    size.cy = GetHeight();
}

RECT Xe_Component::GetRect() {
    return m_rect;
}

// Stores the rectangle and nothing more: neither the window nor the container hears of it.
// MoveWindow is the call that tells both.
void Xe_Component::SetRect(const RECT& rect) {
    m_rect = rect;
}

HWND Xe_Component::GetParentWnd() {
    return m_pContainer ? m_pContainer->GetHandle() : nullptr;
}

HFONT Xe_Component::GetFont() {
    return m_hFont;
}

int Xe_Component::GetBindEditable() {
    return m_bBindEditable;
}

LONG Xe_Component::CopyClipboard() {
    return 0;
}

LONG Xe_Component::OnApplyData(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Component::ReservedMethod(const Xe_WString&, void*, void*) {
    return -2;
}

// ---- the dataset notifications the base leaves alone

LONG Xe_Component::OnFail(const Xe_WString&, int, const Xe_WString&) {
    return 0;
}

LONG Xe_Component::CanColumnChange(const Xe_WString&, const Xe_WString&, const Xe_Variant&,
                                   const Xe_Variant&, int) {
    return 0;
}

LONG Xe_Component::CanRowPosChange(const Xe_WString&, int, int) {
    return 0;
}

LONG Xe_Component::OnRowInserted(const Xe_WString&, int, int) {
    return 0;
}

LONG Xe_Component::OnRowDeleting(const Xe_WString&, int, int) {
    return 0;
}

LONG Xe_Component::OnRowDeleted(const Xe_WString&, int, int) {
    return 0;
}

// ---- creation and life

LONG Xe_Component::SetID(const Xe_WString& id) {
    // An empty id is refused and the previous id stays in place.
    if (id.IsEmpty()) return Report(XE_COMP_ERR_EMPTY_ID);
    m_strID = id;
    return 0;
}

LONG Xe_Component::CreateComponent(const Xe_WString& id, const Xe_NamedStrList* attributes,
                                   const Xe_DOMElement* element, int controlId, int design) {
    // A refused id does not stop creation. Its code is kept and returned at the end, unless the
    // missing window check answers -1 first.
    LONG result = SetID(id);
    // Control id 10 gives tab index 1, and ids below 9 give a negative index, which ReqCache does
    // not save. It is set before the attributes load, so that a value they set is the one that
    // stays.
    m_nTabIndex = controlId - 9;
    if (attributes) LoadProperty(attributes);
    // Stored after the attributes have loaded, so the setters LoadProperty runs still see the
    // earlier value. It has to be in place before OnMoveWindow below, which chooses its
    // design-time path by it.
    m_bDesignTime = design;
    CWnd* window = OnCreateComponent(attributes, element, controlId);
    HWND hwnd = window ? window->GetSafeHwnd() : nullptr;
    if (hwnd) {
        ApplyLayoutRtl(hwnd);
        if (m_bDesignTime) {
            // At design time OnMoveWindow places the window even while m_bInit is set, so the form
            // designer sees it at once. At run time placing and showing wait for the later phases.
            OnMoveWindow(m_rect, kEmptyRect);
            ShowWindow(hwnd, SW_SHOW);
        }
        // Moving and showing a window sends it messages, and their handlers may destroy it, so the
        // handle is tested again before the z-order changes.
        if (IsWindow(hwnd)) {
            SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            if (!m_strToolTip.IsEmpty() && m_pContainer)
                m_pContainer->AddToolTip(window, m_strToolTip, 0);
        }
    }
    if ((m_bDragMode || m_bDropMode) && hwnd) InitDragDrop(hwnd, this);
    // Missing a window is a failure here for the two styles that own one. Windowless and
    // non-visual components pass with a null window.
    if (m_bDesignTime && !window &&
        (m_nComponentStyle == XE_COMSTYLE_WINDOW || m_nComponentStyle == XE_COMSTYLE_CONTAINER))
        return -1;
    return result;
}

LONG Xe_Component::CreateComponent(CWnd* window) {
    HWND hwnd = window ? window->GetSafeHwnd() : nullptr;
    if (hwnd && IsWindow(hwnd)) {
        // A window made inside a scrolled parent is placed in the scrolled view.
        HWND parent = GetParent(hwnd);
        // The stored rectangle is in form coordinates and the window is placed in the scrolled
        // view. With left 100 and a horizontal scroll of 30 the window goes to 70, while m_rect
        // keeps 100.
        int dx = parent ? GetScrollPos(parent, SB_HORZ) : 0;
        int dy = parent ? GetScrollPos(parent, SB_VERT) : 0;
        if (dx || dy) {
            RECT r = GetRect();
            ::MoveWindow(hwnd, r.left - dx, r.top - dy, r.right - r.left, r.bottom - r.top, TRUE);
        }
    }
    // Ends the initial phase. Until now SetLeft and its siblings just stored their values and
    // OnMoveWindow left the run-time window alone; from here on they move it.
    m_bInit = 0;
    // A window that is already stored is kept. ResetProperty relies on this when it passes m_pWnd
    // back in.
    if (!m_pWnd) m_pWnd = window;
    if ((m_nComponentStyle == XE_COMSTYLE_WINDOW || m_nComponentStyle == XE_COMSTYLE_CONTAINER) &&
        m_bRedraw) {
        if (!m_hFont) MakeFont();
        if (hwnd && IsWindow(hwnd)) SendMessageW(hwnd, WM_SETFONT, (WPARAM)m_hFont, 1);
    }
    return 0;
}

LONG Xe_Component::InitComponent() {
    // At run time this does nothing while m_bInit is set, so CreateComponent(CWnd*) must have run
    // before for the window to be placed.
    OnMoveWindow(GetRect(), kEmptyRect);
    if (!m_hFont && m_pContainer) m_hFont = m_pContainer->GetFont();
    if (HWND hwnd = GetHandle()) {
        SendMessageW(hwnd, WM_SETFONT, (WPARAM)m_hFont, 1);
        ShowWindow(hwnd, m_bVisible ? SW_SHOW : SW_HIDE);
        EnableWindow(hwnd, m_bEnable);
        SetWindowTextW(hwnd, m_strText);
    }
    // The answer is dropped on purpose of the flow here: the base hook returns -2, which would
    // otherwise make a plain component's initialisation look failed.
    OnInitComponent();
    return 0;
}

LONG Xe_Component::ResetProperty(const Xe_DOMElement* element) {
    if (HWND hwnd = GetHandle()) ShowWindow(hwnd, SW_SHOW);
    m_eventList.Clear();
    DestroyFont();
    m_strText.Empty();
    m_strToolTip.Empty();
    m_strID.Empty();
    m_bEnable = 1;
    m_bVisible = 1;
    m_rect = kEmptyRect;
    // Only the four main colours go back to unset; the others keep their values.
    for (int kind : {XE_CK_COLOR, XE_CK_BK, XE_CK_DISABLE, XE_CK_DISABLEBK}) {
        // The slot is needed because the three arrays are ordered differently. XE_CK_BK, kind 3,
        // is index 1 in all of them, while XE_CK_DISABLE is 5 among the values and flags but 6
        // among the expressions.
        const Xe_ComponentColorSlot& slot = XeColorSlot(kind);
        m_colors[slot.value] = (DWORD)-1;
        m_bColorSet[slot.set] = 0;
        m_colorExprs[slot.expr].Clear();
    }
    if (!m_strDatasetID.IsEmpty() && !m_strColumn.IsEmpty()) {
        m_strDatasetID.Empty();
        m_strColumn.Empty();
    }
    m_bRedraw = 1;
    m_bDefault = 0;
    m_bEscape = 0;
    m_strBorder = u"SUNKEN";
    m_nBorder = 3;
    m_pLayoutBlock[0] = 0;
    // Puts the component back into the initial phase, so the position attributes loaded next store
    // their values without moving the window once for each.
    m_bInit = 1;
    LONG result = 0;
    if (element && element->GetAttrList()) result = LoadProperty(element->GetAttrList());
    if (element && element->IsHaveChild()) SetContents(element->GetChildItem(0));
    // Repeats the second creation phase on the existing window. It clears m_bInit, without which
    // the MoveWindow below would not reach a run-time window.
    if (m_pWnd) result = CreateComponent(m_pWnd);
    MoveWindow(m_rect.left, m_rect.top, GetWidth(), GetHeight());
    return result;
}

LONG Xe_Component::DestroyComponent() {
    // The tool tip is removed before OnDestroyComponent runs, while the window it belongs to still
    // has a handle.
    if (GetHandle() && !m_strToolTip.IsEmpty() && m_pContainer)
        m_pContainer->DeleteToolTip(m_pWnd, 0);
    if ((m_bDragMode || m_bDropMode) && m_pDropTarget) DestroyDragDrop();
    LONG result = OnDestroyComponent();
    if (m_pContainer && Xe_Object::IsValid(m_pContainer)) {
        // A failed unbind fails the destroy as a failed hook does.
        if (m_bUseDefaultBind) {
            if (LONG unbound = DeleteBind()) result = unbound;
        }
        // Whatever bound it, no record may outlive the component.
        m_pContainer->DropVariableBinds(this);
    }
    // Reporting does not end the destruction: the drag bitmap and the font are still released, and
    // the caller gets the hook's or the unbind's code.
    if (result) Report(XE_COMP_ERR_DESTROY, m_strID);
    if (m_pContainer && m_hDragBitmap) m_pContainer->DestroyBitmap(m_hDragBitmap);
    // Cleared so that a second destroy does not hand the same bitmap back to the container again.
    m_hDragBitmap = nullptr;
    DestroyFont();
    return result;
}

void Xe_Component::SetPIDBitmap(HBITMAP bitmap) {
    // Design pictures are kept only when the platform simulates a form designer.
    if (IsRealMode() != 1) m_hDesignBitmap = bitmap;
}
