// The pop-up div as a component: its creation as a hidden top-level window (or a plain
// form for a designer), its script members, the host services it refuses while it is
// up, its move and its end.
#include "components/XePopupDiv/Xe_PopupDiv.h"

#include "XePlatformLib/Xe_CacheMng.h"
#include "XePlatformLib/Xe_PlatformEventHandler.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

constexpr const char* kSource = "Xe_PopupDiv";

// The framework's general codes under the names this component uses. XE_POPUP_NESTED is returned
// when TrackPopup is called while the pop-up is up; XE_POPUP_REFUSED goes with each refusal text
// and is also what Open, NewWindow and NewWindowEx return then.
enum : int {
    XE_POPUP_BAD_ARGS = XE_MSG_BAD_ARGUMENT,
    XE_POPUP_UNBIND = XE_MSG_DESTROY_COMPONENT,
    XE_POPUP_NESTED = XE_MSG_METHOD_FAILED,
    XE_POPUP_REFUSED = XE_MSG_TWO_LINES,
};

// A null list counts as no arguments, so the script methods need no null check of their own.
int ArgCount(const Xe_VariantList* args) {
    return args ? args->Count() : 0;
}

// The value of an argument as an integer; 0 when it is missing.
int ArgInt(const Xe_VariantList* args, int index) {
    // The index is compared with the count before GetItem is called. TrackPopup(10, 20) therefore
    // yields 0 for indexes 2 and 3, the width and height.
    const Xe_Variant* v = index < ArgCount(args) ? args->GetItem(index) : nullptr;
    return v ? (int)v->ToInteger() : 0;
}

} // namespace

Xe_PopupDiv::Xe_PopupDiv() : m_pPopupWnd(nullptr) {}

Xe_PopupDiv::~Xe_PopupDiv() {
    ReleasePopupWindow();
}

void Xe_PopupDiv::ReleasePopupWindow() {
    if (!m_pPopupWnd) return;
    // The form window belongs to the pop-up window, not to the form.
    m_pFormWnd = nullptr;
    // The member is cleared before the window is destroyed, so a call that comes back into the
    // component meanwhile finds no pop-up: IsTracking answers 0 and a second release returns at
    // once.
    Xe_PopupDivWin32* window = m_pPopupWnd;
    m_pPopupWnd = nullptr;
    // A script run from the pop-up's loop can end the component while that loop is still on the
    // stack. Deleting the window object here would pull it from under its own running methods, so
    // it is orphaned and deletes itself when it has finished.
    if (window->IsBusy()) {
        window->Orphan();
        return;
    }
    window->DestroyPopupWindow();
    delete window;
}

int Xe_PopupDiv::IsTracking() const {
    return m_pPopupWnd && m_pPopupWnd->IsTracking() ? 1 : 0;
}

// ---- creation and end

LONG Xe_PopupDiv::OnCreateComponent(int controlId, HWND* window) {
    JoinParent();
    SetUseDefaultBind(0);
    SetComponentStyle(XE_COMSTYLE_CONTAINER);
    m_strOpenType = u"popupdiv";
    HWND handle = nullptr;
    // Both branches create only what is missing, so a second call reuses the existing object and
    // window.
    if (IsDesignTime()) {
        if (!m_pFormWnd) m_pFormWnd = new Xe_FormWin32(this, nullptr);
        handle = m_pFormWnd->GetSafeHwnd();
        if (!handle) handle = m_pFormWnd->Create(GetRect(), GetParentWnd(), (UINT)controlId);
    } else {
        if (!m_pPopupWnd) m_pPopupWnd = new Xe_PopupDivWin32(this);
        if (!m_pPopupWnd->GetSafeHwnd() &&
            !m_pPopupWnd->CreatePopupWindow(GetRect(), GetParentWnd()))
            return -1;
        // Borrowed from the pop-up window, whereas the designer's form window above is allocated
        // and owned here. That is why OnDestroyComponent deletes m_pFormWnd only at design time.
        m_pFormWnd = m_pPopupWnd->GetInnerForm();
        handle = m_pFormWnd ? m_pFormWnd->GetSafeHwnd() : nullptr;
    }
    // The caller gets the inner form's handle, not that of the top-level pop-up window. When the
    // pop-up window can't be created, the early return leaves the caller's variable untouched.
    if (window) *window = handle;
    set_ToolTipFont(nullptr, Xe_Variant(m_toolTipFontInfo.GetStr()));
    return handle ? 0 : -1;
}

LONG Xe_PopupDiv::OnDestroyComponent() {
    if (m_pContainer) m_pContainer->UnRegisterChildContainer(this);
    m_nLoadState = XE_CONTAINER_CLOSING;
    LONG unbind = 0;
    if (GetUseDefaultBind()) {
        unbind = Xe_Component::DeleteBind();
        if (unbind != 0) Tell(XE_POPUP_UNBIND, GetID());
    }
    Xe_PlatformGlobal* global = GetPlatformGlobal();
    // The component may itself be the global object, in which case the cache is left alone.
    // Otherwise the cache's work for this form is stopped before its components are destroyed.
    if (global && static_cast<Xe_Container*>(global) != this && Xe_Object::IsValid(global)) {
        global->GetCacheMng()->Stop(this, 0);
        global->GetCacheMng()->KillThread(this);
    }
    DestroyComponentAll();
    Xe_Component::DestroyFont();
    // Asked once and kept, so that destroying the window and deleting its object below take the
    // same branch.
    const int design = IsDesignTime();
    if (design) {
        if (m_pFormWnd) m_pFormWnd->Destroy();
    } else if (m_pPopupWnd) {
        m_pPopupWnd->DestroyPopupWindow();
    }
    if (unbind < 0) Tell(XE_POPUP_UNBIND, GetID());
    DestroyDragDrop();
    if (design) {
        delete m_pFormWnd;
        m_pFormWnd = nullptr;
    }
    // Unless the window is busy, this calls DestroyPopupWindow a second time after the call above,
    // so that method must accept a window that is already gone.
    ReleasePopupWindow();
    // The component's window went with them; the form that holds the component may still
    // ask for it.
    m_pFormWnd = nullptr;
    m_pWnd = nullptr;
    return unbind;
}

LONG Xe_PopupDiv::OnDefaultProperty() {
    // The base runs first so that the two tab settings below have the last word.
    const LONG result = Xe_Div::OnDefaultProperty();
    // A pop-up takes no part in its parent's tab order.
    SetTabIndex(-1);
    m_bTabStop = 0;
    return result;
}

LONG Xe_PopupDiv::_MoveWindow(int left, int top, int width, int height) {
    // The sums are made in 64 bits because a signed int overflow is undefined. Left 100 and width
    // 200 give right 300.
    m_rect = RECT{left, top, (int)((long long)left + width), (int)((long long)top + height)};
    if (IsDesignTime()) {
        Xe_Form::_MoveWindow(left, top, width, height);
    } else if (m_pPopupWnd && m_pPopupWnd->GetSafeHwnd() && m_pFormWnd) {
        // Hidden it keeps its place until TrackPopup puts it somewhere; shown it moves.
        if (m_pPopupWnd->IsTracking()) {
            m_pPopupWnd->SetWindowPos(nullptr, left, top, width, height,
                                      SWP_NOZORDER | SWP_NOACTIVATE);
            m_pPopupWnd->RedrawWindow();
        } else {
            // SWP_NOMOVE makes the two zeros meaningless: only the size changes.
            m_pPopupWnd->SetWindowPos(nullptr, 0, 0, width, height,
                                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        }
        // The form window fills the pop-up from its corner, whether shown or hidden.
        m_pFormWnd->MoveWindow(0, 0, width, height);
        // The event carries the requested position even when the hidden window has kept its place.
        if (!IsInit()) {
            Xe_VariantList args;
            args.Add(Xe_Variant((LONG)left));
            args.Add(Xe_Variant((LONG)top));
            FireEvent(XE_EVENT_ONMOVE, &args, nullptr);
        }
    }
    ResizeScroll();
    return 0;
}

// ---- tracking

LONG Xe_PopupDiv::FireOnDropDown() {
    return FireEvent(XE_COM_EVENT_ONDROPDOWN, nullptr, nullptr);
}

LONG Xe_PopupDiv::FireOnActivate() {
    return FireEvent(XE_EVENT_ONACTIVATE, nullptr, nullptr);
}

LONG Xe_PopupDiv::FireOnCloseUp(const Xe_Variant& value, int selected) {
    Xe_VariantList args;
    args.Add(value);
    args.Add(Xe_Variant((LONG)selected));
    return FireEvent(XE_COM_EVENT_ONCLOSEUP, &args, nullptr);
}

LONG Xe_PopupDiv::TrackPopup(int x, int y, int width, int height) {
    // The forms under the pop-up fire no activation events while it is up.
    Xe_Container* parent = m_pContainer;
    // The earlier state is kept instead of assuming 1, so a parent whose activate events were
    // already off stays that way afterwards.
    const int before = parent ? parent->IsActivateEventEnabled() : 1;
    if (parent) parent->EnableActivateEvent(0);
    LONG result = -1;
    if (m_pPopupWnd) {
        // Cleared so that a value from an earlier showing is not returned when this one closes
        // without any.
        m_returnValue.Clear();
        result = m_pPopupWnd->TrackPopup(x, y, width, height);
    }
    // A script of the pop-up may have ended the forms meanwhile.
    if (parent && Xe_Object::IsValid(parent)) parent->EnableActivateEvent(before);
    // From the end of the loop on only locals are used, because the component may have been
    // destroyed in it.
    return result;
}

LONG Xe_PopupDiv::method_TrackPopup(const Xe_VariantList* args, Xe_Variant& result) {
    const int count = ArgCount(args);
    if (count < 2 || count > 4)
        return Report(XE_POPUP_BAD_ARGS, GetID(), u"TrackPopup(nXPos,nYPos)");
    if (IsTracking()) {
        // A script inside the pop-up asked: told whatever the log mode.
        Tell(XE_POPUP_REFUSED, u"Cannot Use TrackPopup in PopupDiv!", true);
        return XE_POPUP_NESTED;
    }
    Xe_PlatformGlobal* global = m_pContainer ? m_pContainer->GetPlatformGlobal() : nullptr;
    Xe_PlatformEventHandler* host = global ? global->GetEventHandler() : nullptr;
    if (host) host->OnLock(1);
    const LONG code =
        TrackPopup(ArgInt(args, 0), ArgInt(args, 1), ArgInt(args, 2), ArgInt(args, 3));
    // The global object is checked before it is dereferenced, and only the handler that was locked
    // is unlocked.
    if (host && Xe_Object::IsValid(global) && global->GetEventHandler() == host) host->OnLock(0);
    // ClosePopup(5) inside the pop-up stores 5 in m_returnValue before the loop can return here,
    // so the script's TrackPopup yields 5. If the component is gone, the result is left as it was.
    if (Xe_Object::IsValid(this)) result = m_returnValue;
    return code;
}

LONG Xe_PopupDiv::method_IsPopup(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) >= 1) return Report(XE_POPUP_BAD_ARGS, GetID(), u"IsPopup()");
    result = (LONG)IsTracking();
    return 0;
}

LONG Xe_PopupDiv::method_ClosePopup(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) >= 2) return Report(XE_POPUP_BAD_ARGS, GetID(), u"ClosePopup([RetVar])");
    // Without an argument the value is an empty variant.
    const Xe_Variant value = ArgCount(args) ? *args->GetItem(0) : Xe_Variant();
    if (!m_pPopupWnd) {
        result = (LONG)0;
        return 0;
    }
    m_pPopupWnd->RequestClose(value);
    // The answer is 1 whenever the window object exists, even if the pop-up was not showing.
    result = (LONG)1;
    // The OnCloseUp handler may have ended the form.
    if (Xe_Object::IsValid(this)) m_returnValue = value;
    return 0;
}

LONG Xe_PopupDiv::get_ReturnValue(const Xe_VariantList*, Xe_Variant& result) {
    // The value stays readable after the pop-up has closed, until the next TrackPopup clears it.
    result = m_returnValue;
    return 0;
}

// ---- host services while the pop-up is up

void Xe_PopupDiv::Tell(int code, const Xe_WString& text, bool always) {
    // Outside system-log mode a message is dropped silently unless the caller insists.
    if (!always && !IsSystemLogMode()) return;
    Xe_Result result;
    // The line reported is this one for each caller; the code and text tell the cases apart.
    result.AddMsg(code, kSource, __LINE__, (const WCHAR*)text, (const WCHAR*)nullptr);
    OnSystemError(result);
}

void Xe_PopupDiv::Refuse(const WCHAR* text) {
    Tell(XE_POPUP_REFUSED, Xe_WString(text));
}

void Xe_PopupDiv::Alert(const Xe_WString& message) {
    if (IsTracking()) return Refuse(u"Cannot Use Alert in PopupDiv!");
    Xe_Div::Alert(message);
}

// A refusal leaves the result untouched, as it does in Dialog.
void Xe_PopupDiv::Confirm(const Xe_WString& message, Xe_Variant& result) {
    if (IsTracking()) return Refuse(u"Cannot Use Confirm in PopupDiv!");
    Xe_Div::Confirm(message, result);
}

void Xe_PopupDiv::Dialog(const Xe_WString& url, const Xe_WString& argument, int width, int height,
                         const Xe_WString& openStyle, int left, int top, Xe_Variant& result) {
    if (IsTracking()) return Refuse(u"Cannot Use Dialog in PopupDiv!");
    Xe_Div::Dialog(url, argument, width, height, openStyle, left, top, result);
}

LONG Xe_PopupDiv::Open(const Xe_WString& url, const Xe_WString& argument, int width, int height,
                       const Xe_WString& openStyle, int left, int top, Xe_Variant& result) {
    if (IsTracking()) {
        Refuse(u"Cannot Use Open in PopupDiv!");
        return XE_POPUP_REFUSED;
    }
    return Xe_Div::Open(url, argument, width, height, openStyle, left, top, result);
}

LONG Xe_PopupDiv::NewWindow(const Xe_WString& id, const Xe_WString& url, const Xe_WString& argument,
                            int width, int height, const Xe_WString& openStyle, int left, int top,
                            Xe_Variant& result) {
    if (IsTracking()) {
        Refuse(u"Cannot Use NewWindow in PopupDiv!");
        return XE_POPUP_REFUSED;
    }
    return Xe_Div::NewWindow(id, url, argument, width, height, openStyle, left, top, result);
}

LONG Xe_PopupDiv::NewWindowEx(const Xe_WString& id, const Xe_WString& startUrl,
                              const Xe_WString& sessionUrl, const Xe_WString& url,
                              const Xe_WString& argument, int width, int height,
                              const Xe_WString& openStyle, int left, int top, Xe_Variant& result) {
    if (IsTracking()) {
        Refuse(u"Cannot Use NewWindowEx in PopupDiv!");
        return XE_POPUP_REFUSED;
    }
    return Xe_Div::NewWindowEx(id, startUrl, sessionUrl, url, argument, width, height, openStyle,
                               left, top, result);
}

LONG Xe_PopupDiv::Close(const Xe_Variant& returnValue) {
    // The pop-up is closed with an empty value; returnValue goes only to the base's Close.
    if (IsTracking()) m_pPopupWnd->RequestClose(Xe_Variant());
    // RequestClose runs the OnCloseUp handler, which may destroy this object, so no member may be
    // touched before this check.
    if (!Xe_Object::IsValid(this)) return 0;
    return Xe_Div::Close(returnValue);
}

int Xe_PopupDiv::Exit() {
    if (IsTracking()) m_pPopupWnd->RequestClose(Xe_Variant());
    // The same check as in Close, but an object that has gone answers 1 here.
    if (!Xe_Object::IsValid(this)) return 1;
    return Xe_Div::Exit();
}
