// The docking form bar: a sizing bar of the main frame that shows one form, starts
// it with the frame's settings and its description, answers the form's events and
// tells the form when the bar floats, docks or is shown or hidden.
#include <xeport/msgbox.h>
#include <xeport/userframe.h>
#include <xeport/oleauto.h>

#include <cstdio>

#include "XeHostFrame/MainFrame.h"
#include "XePlatformLib/Xe_AxDispatch.h"
#include "XeHostFrame/XeHostApp.h"
#include "XeHostFrame/XeHostWindows.h"
#include "hosts/HostFrame/XeWindowAlive.h"

namespace {

// All three values lie above WM_USER (1024), the range left to a window class for its own
// messages. The bar both receives kCloseRequest and passes it on to its frame.
constexpr UINT kCloseRequest = 1031;
constexpr UINT kShowRequest = 1034;
constexpr UINT kDialogGone = 1124;

// A null string becomes an empty one, so callers need no check of their own. Use the result only
// while s lives.
const WCHAR* Text(const Xe_WString& s) {
    const WCHAR* t = s;
    return t ? t : u"";
}

// A null first argument matches nothing. Case is ignored, so "LEFT" equals "left".
bool Is(const WCHAR* a, const WCHAR* b) {
    return a && Xe_WString(a).CompareNoCase(b) == 0;
}

// The event's arguments in the order of its declaration.
struct EventArgs {
    DISPPARAMS* params;
    VARIANT* At(UINT i) const {
        if (!params || i >= params->cArgs) return nullptr;
        // Automation stores arguments last to first: with three of them, At(0) reads rgvarg[2] and
        // At(2) reads rgvarg[0]. An index past the end gives null, which the readers and writers
        // below all accept.
        return &params->rgvarg[params->cArgs - 1 - i];
    }
    // Looks through one level of VARIANT reference. The readers use it; the writers test the
    // argument itself, because they need the reference to write through.
    static VARIANT* Deref(VARIANT* v) {
        return v && V_VT(v) == (VT_BYREF | VT_VARIANT) ? V_VARIANTREF(v) : v;
    }
    // Returns a copy, so the strings of the event stay with their owner. A missing argument, a
    // null string or a value that can't be converted gives an empty text.
    std::u16string TextAt(UINT i) const {
        VARIANT* v = Deref(At(i));
        if (!v) return {};
        if (V_VT(v) == VT_BSTR) return V_BSTR(v) ? std::u16string(V_BSTR(v)) : std::u16string();
        if (V_VT(v) == (VT_BYREF | VT_BSTR))
            return V_BSTRREF(v) && *V_BSTRREF(v) ? std::u16string(*V_BSTRREF(v)) : std::u16string();
        // Other types are converted into a temporary, whose string belongs to this method and is
        // freed once it is copied.
        VARIANT t;
        VariantInit(&t);
        std::u16string r;
        if (SUCCEEDED(VariantChangeType(&t, v, 0, VT_BSTR)) && V_BSTR(&t)) r = V_BSTR(&t);
        VariantClear(&t);
        return r;
    }
    // A missing or unconvertible argument gives 0. A BOOL by reference gives 1 for true, but one
    // passed by value goes through the conversion and gives -1, so callers should test for nonzero
    // and not compare with 1.
    LONG IntAt(UINT i) const {
        VARIANT* v = Deref(At(i));
        if (!v) return 0;
        if (V_VT(v) == (VT_BYREF | VT_I4)) return V_I4REF(v) ? *V_I4REF(v) : 0;
        if (V_VT(v) == (VT_BYREF | VT_BOOL)) return V_BOOLREF(v) && *V_BOOLREF(v) ? 1 : 0;
        VARIANT t;
        VariantInit(&t);
        LONG r = 0;
        if (SUCCEEDED(VariantChangeType(&t, v, 0, VT_I4))) r = V_I4(&t);
        return r;
    }
    // Writes through a by-reference argument of the event (BOOL*, I4*, BSTR*, VARIANT*).
    void SetFlag(UINT i, BOOL on) const {
        // Only BOOL* and I4* are written, and an argument of another type is left as it is.
        // VARIANT_TRUE is -1, which is why on isn't stored directly.
        VARIANT* v = At(i);
        if (!v) return;
        if (V_VT(v) == (VT_BYREF | VT_BOOL) && V_BOOLREF(v))
            *V_BOOLREF(v) = on ? VARIANT_TRUE : VARIANT_FALSE;
        else if (V_VT(v) == (VT_BYREF | VT_I4) && V_I4REF(v))
            *V_I4REF(v) = on ? 1 : 0;
    }
    void SetInt(UINT i, LONG value) const {
        VARIANT* v = At(i);
        if (!v) return;
        if (V_VT(v) == (VT_BYREF | VT_I4) && V_I4REF(v))
            *V_I4REF(v) = value;
        else if (V_VT(v) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(v)) {
            // The old content may own a string or an object, so it is released before the type and
            // value are overwritten.
            VariantClear(V_VARIANTREF(v));
            V_VT(V_VARIANTREF(v)) = VT_I4;
            V_I4(V_VARIANTREF(v)) = value;
        }
    }
    void SetText(UINT i, const WCHAR* text) const {
        VARIANT* v = At(i);
        if (!v) return;
        if (V_VT(v) == (VT_BYREF | VT_BSTR) && V_BSTRREF(v)) {
            // The variable owns its old string, so that is freed before the pointer is replaced.
            // The new string then belongs to whoever raised the event.
            SysFreeString(*V_BSTRREF(v));
            *V_BSTRREF(v) = SysAllocString(text);
        } else if (V_VT(v) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(v)) {
            VariantClear(V_VARIANTREF(v));
            V_VT(V_VARIANTREF(v)) = VT_BSTR;
            V_BSTR(V_VARIANTREF(v)) = SysAllocString(text);
        }
    }
};

Xe_WString Decimal(LONG n) {
    Xe_WString s;
    s.FormatA("%d", (int)n);
    return s;
}

} // namespace

IMPLEMENT_DYNAMIC(XeKestrovaXBar, CSizingControlBarG)

BEGIN_MESSAGE_MAP(XeKestrovaXBar, CSizingControlBarG)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_MESSAGE(WM_WINDOWPOSCHANGED, OnWindowPosChangedMessage)
ON_WM_SIZE()
ON_MESSAGE(WM_NCCALCSIZE, OnNcCalcSizeMessage)
ON_WM_RBUTTONDOWN()
XE_MSG_ROW(WM_SIZING, 0, 0, 0, return me_->Default();)
XE_MSG_ROW(WM_RBUTTONUP, 0, 0, 0, return me_->Default();)
ON_MESSAGE(kCloseRequest, OnCloseRequest)
ON_MESSAGE(kShowRequest, OnShowRequest)
ON_MESSAGE(kDialogGone, OnDialogGone)
END_MESSAGE_MAP()

XeKestrovaXBar::XeKestrovaXBar() = default;
XeKestrovaXBar::~XeKestrovaXBar() = default;

// Copies the values and keeps no link to d: a later change of the description reaches the bar only
// through another call.
void XeKestrovaXBar::TakeDescriptionShape(const XeDockBar& d) {
    m_nFixed = d.m_nFixed;
    m_bXButton = d.m_bXButton;
    m_nLEdge = d.m_nLEdge;
    m_nTEdge = d.m_nTEdge;
    m_nREdge = d.m_nREdge;
    m_nBEdge = d.m_nBEdge;
    m_bBorder = d.m_bBorder;
    m_nIndex = d.m_nIndex;
    m_nSubIndex = d.m_nSubIndex;
    m_bFixedSize = d.m_bFixedSize;
}

BOOL XeKestrovaXBar::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    // The form control's events are the bar's only business; it takes no command
    // and hands none to its frame.
    if (nCode == CN_EVENT && nID == 1000 && pExtra && !pHandlerInfo) {
        // 1000 is the id OnCreate gives the form control. A non-null pHandlerInfo only asks
        // whether a handler exists, so nothing may run for it. Notifications of a kind other than
        // a plain event go on to the base.
        auto* event = static_cast<AFX_EVENT*>(pExtra);
        if (event->m_eventKind == AFX_EVENT::event) return OnFormEvent(event);
    }
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Tells the form of a change by calling one of its event functions with a single array argument.
// Code 13 sends two elements, "visible" and the value; 11 and 12 send one empty element and ignore
// the value. Another code, or a control that doesn't exist yet, ends the call quietly.
void XeKestrovaXBar::FireStateChange(int code, int value) {
    LPCWSTR name = code == 11   ? u"OnFloat"
                   : code == 12 ? u"OnDock"
                   : code == 13 ? u"OnUiStateChanged"
                                : nullptr;
    if (!name || !m_formControl.GetControlUnknown()) return;
    const ULONG count = code == 13 ? 2 : 1;
    SAFEARRAY* items = SafeArrayCreateVector(VT_VARIANT, 0, count);
    if (!items) return;
    if (code == 13) {
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = VT_BSTR;
        V_BSTR(&v) = SysAllocString(u"visible");
        LONG at = 0;
        SafeArrayPutElement(items, &at, &v);
        // SafeArrayPutElement stored a copy of the string, so this one is freed before v is used
        // again for the number.
        VariantClear(&v);
        V_VT(&v) = VT_I4;
        V_I4(&v) = value;
        at = 1;
        SafeArrayPutElement(items, &at, &v);
    }
    VARIANT argument;
    VariantInit(&argument);
    V_VT(&argument) = VT_ARRAY | VT_VARIANT;
    // From here the array belongs to argument, and the VariantClear at the end frees it, also
    // after a failed call.
    V_ARRAY(&argument) = items;
    try {
        m_formControl.CallEvent(name, argument, nullptr);
    } catch (const COleDispatchException&) {
        // The form's answer is not used, nor its failure.
    }
    VariantClear(&argument);
}

// ---- creation and destruction

int XeKestrovaXBar::OnCreate(LPCREATESTRUCTW cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    if (m_pFrame && m_pFrame->m_bRTL) ModifyStyleEx(WS_EX_NOINHERITLAYOUT, WS_EX_LAYOUTRTL);
    // The edge bits in kEdges are cleared and kSizeChild is set; the other style bits stay as they
    // were.
    m_dwSCBStyle = (m_dwSCBStyle & ~kEdges) | kSizeChild;
    RECT area{};
    if (HWND parent = ::GetParent(m_hWnd)) ::GetClientRect(parent, &area);
    if (!m_formControl.CreateControl(CKestrovaX::kClassId, u"", WS_CHILD, area, this, 1000)) {
        ::MessageBoxW(m_hWnd,
                      u"Fail to Create Kestrova Control!\n please Register KestrovaX330U.ocx",
                      nullptr, MB_OK);
        ::PostQuitMessage(-1);
        // Returning -1 makes the creation of the bar's window fail, and the quit message posted
        // before it ends the message loop, so the application doesn't run on without the control.
        return -1;
    }
    m_formControl.SetInitBKText(u"");
    // A bar without a description, or without a frame just below, still counts as created, but its
    // form is not started.
    if (!m_pDescription) return 0;
    m_formControl.SetRealMode(TRUE);
    if (!m_pFrame) return 0;
    const XeDockBar& d = *m_pDescription;
    m_formControl.SetKey(Text(m_pFrame->m_strKey));
    m_formControl.SetSiteKey(Text(m_pFrame->m_strSiteKey));
    m_formControl.SetID(Text(d.m_strId));
    if (!m_pFrame->m_strComponentPath.IsEmpty())
        m_formControl.SetComponentPath(Text(m_pFrame->m_strComponentPath));
    // The description's own start document wins over the one held by the frame. If both are empty,
    // none is set.
    if (!d.m_strStartXML.IsEmpty())
        m_formControl.SetStartXML(Text(d.m_strStartXML));
    else if (!m_pFrame->m_strCmdStartXML.IsEmpty())
        m_formControl.SetStartXML(Text(m_pFrame->m_strCmdStartXML));
    if (!d.m_strInitURL.IsEmpty()) m_formControl.SetInitURL(Text(d.m_strInitURL));
    // Session and scrolling are only ever switched off here; otherwise the control keeps its own
    // default.
    if (!d.m_bSession) m_formControl.SetSessionWindow(FALSE);
    if (!d.m_bScroll) m_formControl.SetEnableScroll(FALSE);
    m_formControl.SetAutoSize(FALSE);
    m_formControl.SetIPlatformGlobal(m_pFrame->m_pPlatform);
    // The keys, documents and switches come before this call so that the form starts with them. A
    // new start setting belongs above it.
    m_formControl.DoRun();
    m_formControl.SetFormOpenType(u"dockbar");
    return 0;
}

void XeKestrovaXBar::OnDestroy() {
    // Runs from the end because a dialog being destroyed may report back through OnDialogGone,
    // which deletes its entry during the loop. Removing entry i leaves the lower ones in place.
    for (int i = m_dialogWindows.Count() - 1; i >= 0; --i) {
        auto h = (HWND)m_dialogWindows.Items(i);
        if (::IsWindow(h)) ::DestroyWindow(h);
    }
    m_dialogWindows.Clear();
    // The form goes after the dialogs because PrepareDialog gave them a pointer to it as their
    // opener.
    if (m_formControl.m_hWnd) m_formControl.DestroyWindow();
}

// ---- messages

LRESULT XeKestrovaXBar::OnCloseRequest(WPARAM, LPARAM) {
    // Without a frame of its own the bar turns to the application's main window. The request is
    // posted, so the frame acts on it after the current message is done.
    CWnd* frame = m_pFrame ? static_cast<CWnd*>(m_pFrame) : AfxGetMainWnd();
    if (frame && frame->m_hWnd) frame->PostMessage(kCloseRequest, (WPARAM)(INT_PTR)-2, 0);
    return 0;
}

LRESULT XeKestrovaXBar::OnShowRequest(WPARAM wParam, LPARAM) {
    // Only the notification is sent: the window's visibility doesn't change here, so the caller
    // has to show or hide the bar itself.
    SendMessage(WM_SHOWWINDOW, wParam, 0);
    return 0;
}

LRESULT XeKestrovaXBar::OnDialogGone(WPARAM, LPARAM lParam) {
    // Searches again after each deletion, so a handle that was added twice is removed completely.
    // The handle is only compared as a value, as its window may already be gone.
    for (int i = m_dialogWindows.IndexOf((void*)lParam); i >= 0;
         i = m_dialogWindows.IndexOf((void*)lParam))
        m_dialogWindows.Delete(i, 1);
    return 0;
}

// Stretches the form over the whole client area. It returns at once while the control has no
// window, since size messages can arrive before OnCreate has made it.
void XeKestrovaXBar::FitForm() {
    if (!m_formControl.m_hWnd || !::IsWindow(m_formControl.m_hWnd)) return;
    RECT c;
    GetClientRect(&c);
    m_formControl.MoveWindow(0, 0, c.right, c.bottom, FALSE);
    m_formControl.ResetPosition();
    // A wParam of 1 asks the frame to repaint its whole non-client area.
    if (m_pFrame && m_pFrame->m_hWnd) m_pFrame->SendMessage(WM_NCPAINT, 1, 0);
}

LRESULT XeKestrovaXBar::OnWindowPosChangedMessage(WPARAM, LPARAM) {
    // Windows finishes the change first, so FitForm sees the final size. Default may itself send
    // WM_SIZE, in which case FitForm runs twice for one change, with the same outcome.
    const LRESULT r = Default();
    FitForm();
    return r;
}

void XeKestrovaXBar::OnSize(UINT type, int cx, int cy) {
    CSizingControlBarG::OnSize(type, cx, cy);
    FitForm();
}

LRESULT XeKestrovaXBar::OnNcCalcSizeMessage(WPARAM wParam, LPARAM lParam) {
    // Without Border the bar has no frame of its own: no edges, gripper or caption.
    if (m_bBorder) return CSizingControlBarG::OnNcCalcSize(wParam, lParam);
    return Default();
}

void XeKestrovaXBar::OnRButtonDown(UINT, POINT point) {
    // The message carries client coordinates, while the menu needs a point on the screen.
    ClientToScreen(&point);
    ShowFrameMenu(point);
    if (::IsWindow(m_hWnd)) Default();
}

void XeKestrovaXBar::ShowFrameMenu(POINT screen) {
    if (!m_pFrame || !::IsWindow(m_pFrame->m_hWnd)) return;
    // The menu keeps clear of the bar (the exclusion rectangle is on the screen).
    RECT bar{};
    // Both corners are mapped in one call as two points, which lets Windows keep left and right in
    // order if the bar is mirrored, as OnCreate makes it for a right-to-left frame.
    GetClientRect(&bar);
    ::MapWindowPoints(m_hWnd, nullptr, (POINT*)&bar, 2);
    m_pFrame->ShowDockBarMenu(this, screen.x, screen.y, &bar);
}

// ---- positions

BOOL XeKestrovaXBar::PositionRect(RECT* rect) const {
    // The coordinates depend on the state: a floating bar gives the screen rectangle of its mini
    // frame, a docked one gives its own window relative to the main frame's client area. FALSE
    // means floating without a frame, and rect is then untouched.
    if (IsFloating()) {
        CSCBMiniDockFrameWnd* frame = GetFloatingFrame();
        if (!frame) return FALSE;
        ::GetWindowRect(frame->m_hWnd, rect);
        return TRUE;
    }
    ::GetWindowRect(m_hWnd, rect);
    if (HWND main = m_pFrame ? m_pFrame->m_hWnd : ::GetParent(m_hWnd))
        ::MapWindowPoints(nullptr, main, (LPPOINT)rect, 2);
    return TRUE;
}

// Returns FALSE only for an unknown name and then leaves value alone. A known name without a
// rectangle gives 0 and still TRUE.
BOOL XeKestrovaXBar::GetPosition(const WCHAR* name, LONG* value) {
    RECT r{};
    const BOOL known = PositionRect(&r);
    // In the order of the names below. A rectangle of 100, 50, 400, 250 gives width 300 and height
    // 200.
    const LONG parts[] = {r.left, r.top, r.right, r.bottom, r.right - r.left, r.bottom - r.top};
    const WCHAR* names[] = {u"left", u"top", u"right", u"bottom", u"width", u"height"};
    for (int i = 0; i < 6; ++i)
        if (Is(name, names[i])) {
            *value = known ? parts[i] : 0;
            return TRUE;
        }
    return FALSE;
}

// The coordinates are those of PositionRect. Left and top count only while the bar floats; a
// docked bar takes just the size, and its place is left to the layout.
void XeKestrovaXBar::SetWindowPosition(LONG left, LONG top, LONG width, LONG height) {
    if (IsFloating()) {
        CSCBMiniDockFrameWnd* frame = GetFloatingFrame();
        if (!frame) return;
        // Taken before the move, because the size change is worked out from it.
        RECT old;
        ::GetWindowRect(frame->m_hWnd, &old);
        frame->MoveWindow(left, top, width, height);
        // Adds the difference instead of storing the new size, since the frame is larger than the
        // bar by its borders: a frame going from 300 to 340 wide adds 40 to cx.
        m_szHorz.cx += width - (old.right - old.left);
        m_szHorz.cy += height - (old.bottom - old.top);
    } else if (IsHorzDocked()) {
        // The bars of the row all get the same size, not just this one.
        for (CSizingControlBar* b : RowBars()) b->m_szHorz = SIZE{width, height};
    } else if (IsVertDocked()) {
        for (CSizingControlBar* b : RowBars()) b->m_szVert = SIZE{width, height};
    }
    RefitFrame();
}

void XeKestrovaXBar::RefitFrame() {
    if (!m_pFrame || !m_pFrame->m_hWnd) return;
    // The layout is settled before the active child is fitted, because the child takes the room
    // that the bars leave.
    m_pFrame->RecalcLayout(TRUE);
    // The bar's new size takes room from, or gives it to, the child over the view.
    m_pFrame->FitActiveChild();
}

// Changes one value of the current rectangle and applies the result. An unknown name, or a
// floating bar without a frame, changes nothing.
void XeKestrovaXBar::SetPosition(const WCHAR* name, LONG value) {
    RECT r{};
    if (!PositionRect(&r)) return;
    const LONG width = r.right - r.left, height = r.bottom - r.top;
    // Left and top move the bar and keep its size; right and bottom hold the opposite edge and
    // resize it. With left 100 and right 400, "left" 150 gives 150 to 450, while "right" 450 gives
    // 100 to 450.
    if (Is(name, u"left")) {
        r.left = value;
        r.right = value + width;
    } else if (Is(name, u"top")) {
        r.top = value;
        r.bottom = value + height;
    } else if (Is(name, u"right")) {
        r.right = value;
    } else if (Is(name, u"bottom")) {
        r.bottom = value;
    } else if (Is(name, u"width")) {
        r.right = r.left + value;
    } else if (Is(name, u"height")) {
        r.bottom = r.top + value;
    } else {
        return;
    }
    // Along the row an edge concerns this bar alone, so only its own docked size is stored. The
    // other cases go through SetWindowPosition, which sizes the whole row when docked.
    const bool alongHorz = IsHorzDocked() && (Is(name, u"left") || Is(name, u"right"));
    const bool alongVert = IsVertDocked() && (Is(name, u"top") || Is(name, u"bottom"));
    if (alongHorz || alongVert) {
        (alongHorz ? m_szHorz : m_szVert) = SIZE{r.right - r.left, r.bottom - r.top};
        RefitFrame();
        return;
    }
    SetWindowPosition(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Answers by name, first from the bar's live state and sizes, then from its description. Numbers
// come back as decimal text, switches among them, and an unknown name gives an empty text.
Xe_WString XeKestrovaXBar::GetPlatformInfo(const WCHAR* type) {
    if (Is(type, u"Align")) return GetDockSideName();
    if (Is(type, u"Index")) return Decimal(GetRowIndex());
    if (Is(type, u"SubIndex")) return Decimal(GetRowPosition());
    if (Is(type, u"XButton")) return Decimal(m_bXButton);
    if (Is(type, u"Visible")) return Decimal(IsVisible() ? 1 : 0);
    if (Is(type, u"Float")) return Decimal(IsFloating() ? 1 : 0);
    const struct {
        const WCHAR* name;
        LONG value;
    } sizes[] = {{u"Horzcx", m_szHorz.cx}, {u"Horzcy", m_szHorz.cy},   {u"Vertcx", m_szVert.cx},
                 {u"Vertcy", m_szVert.cy}, {u"Floatcx", m_szFloat.cx}, {u"Floatcy", m_szFloat.cy}};
    for (const auto& s : sizes)
        if (Is(type, s.name)) return Decimal(s.value);
    // The names below exist only in the description, so a bar without one answers them like
    // unknown names.
    if (!m_pDescription) return Xe_WString();
    const XeDockBar& d = *m_pDescription;
    if (Is(type, u"Text")) return d.m_strText;
    const struct {
        const WCHAR* name;
        int value;
    } settings[] = {{u"Fixed", d.m_nFixed},   {u"Session", d.m_bSession},
                    {u"Scroll", d.m_bScroll}, {u"AddMenu", d.m_bAddMenu},
                    {u"Border", d.m_bBorder}, {u"LEdge", d.m_nLEdge},
                    {u"TEdge", d.m_nTEdge},   {u"REdge", d.m_nREdge},
                    {u"BEdge", d.m_nBEdge},   {u"FixedSize", d.m_bFixedSize}};
    for (const auto& s : settings)
        if (Is(type, s.name)) return Decimal(s.value);
    return Xe_WString();
}

// ---- the form's events

BOOL XeKestrovaXBar::OnFormEvent(AFX_EVENT* event) {
    // Wraps the event's arguments without copying them, so it serves only while the event is being
    // handled. TRUE from this method means handled, and OnCmdMsg returns it unchanged.
    const EventArgs a{event->m_pDispParams};
    switch (event->m_dispid) {
    case 3:    // TitleChange
    case 39: { // SetTitle
        // TitleChange carries the title as its second argument, SetTitle as its first.
        const std::u16string title = a.TextAt(event->m_dispid == 3 ? 1 : 0);
        // Kept in the description as well, where GetTitle and the "Text" query read it. A floating
        // bar's mini frame has a caption of its own and is set separately.
        if (m_pDescription) m_pDescription->m_strText = Xe_WString(title.c_str());
        SetWindowText(title.c_str());
        if (CSCBMiniDockFrameWnd* frame = GetFloatingFrame()) frame->SetWindowText(title.c_str());
        return TRUE;
    }
    case 9: // Close
        a.SetFlag(1, FALSE);
        if (!m_pFrame) return TRUE;
        // With MDI the bar gets WM_CLOSE at once, inside the event. Otherwise the request is
        // posted, so the form's event has returned before OnCloseRequest passes it to the frame.
        if (m_pFrame->m_bMDI)
            SendMessage(WM_CLOSE);
        else
            PostMessage(kCloseRequest, (WPARAM)(INT_PTR)-2, 0);
        return TRUE;
    case 11: // NavigateComplete
        if (m_pFrame)
            m_pFrame->m_appControl.AddChildForm(m_formControl.GetStartXML().c_str(),
                                                m_formControl.GetFormNo());
        // The form has loaded, so the bar now takes the visibility its description asks for. If
        // hidden, the request with 0 after ShowDockBar sends the bar the matching WM_SHOWWINDOW.
        if (m_pDescription && m_pDescription->m_bVisible) {
            m_formControl.ShowWindow(SW_SHOW);
            ShowWindow(SW_SHOW);
        } else {
            if (m_pFrame) m_pFrame->ShowDockBar(this, FALSE, TRUE);
            SendMessage(kShowRequest, 0, 0);
        }
        m_bFormStarted = 1;
        return TRUE;
    case 13: // AddLogView
        if (m_pFrame) WriteTraceLog(a.TextAt(1).c_str());
        return TRUE;
    case 16: // Initialize
        // Window handles carry only 32 significant bits, also in a 64-bit process, so the cast to
        // LONG loses nothing.
        a.SetInt(0, (LONG)(UINT_PTR)m_hWnd);
        return TRUE;
    case 25: { // PlatformError
        if (!m_pFrame) return TRUE;
        Xe_WString code;
        // The error number becomes a key for the message table: 26 gives "0x1A". If the frame has
        // no text for it, the event's own description is logged.
        code.FormatA("0x%X", (unsigned)a.IntAt(1));
        Xe_WString text = m_pFrame->GetResourceMessage(Text(code));
        if (text.IsEmpty()) text = Xe_WString(a.TextAt(2).c_str());
        WriteTraceLog(Text(text));
        return TRUE;
    }
    case 30: // ExitApplication
        PostMessage(kCloseRequest, (WPARAM)(INT_PTR)-2, 0);
        return TRUE;
    case 32: { // Visible
        const BOOL show = a.IntAt(0) != 0;
        // Acts on the bar named by the description and keeps the check mark of its menu item in
        // step with it.
        if (m_pFrame && m_pDescription && m_pDescription->m_pBar) {
            m_pFrame->ShowDockBar(m_pDescription->m_pBar, show, FALSE);
            m_pFrame->m_dockContextMenu.CheckItem((UINT)m_pDescription->m_nMenuID,
                                                  show ? MF_CHECKED : MF_UNCHECKED);
        }
        return TRUE;
    }
    case 34: { // GetPosition
        // Starts from the caller's value and writes back only for a known name, so an unknown one
        // leaves the argument as it was.
        LONG value = a.IntAt(1);
        if (GetPosition(a.TextAt(0).c_str(), &value)) a.SetInt(1, value);
        return TRUE;
    }
    case 35: // SetPosition
        SetPosition(a.TextAt(0).c_str(), a.IntAt(1));
        return TRUE;
    case 36: // SetWindowPosition
        SetWindowPosition(a.IntAt(0), a.IntAt(1), a.IntAt(2), a.IntAt(3));
        return TRUE;
    case 37: // GetPlatformInfo
        // The temporary string lives to the end of this statement, by which time SetText has made
        // its own copy.
        a.SetText(2, Text(GetPlatformInfo(a.TextAt(0).c_str())));
        return TRUE;
    case 38: // GetTitle
        if (m_pDescription) a.SetText(0, Text(m_pDescription->m_strText));
        return TRUE;
    case 42: { // LButtonDown
        // WS_CAPTION is made of two bits, so both must be present: a frame with just a border
        // still counts as having no caption. A frame with a caption can be dragged by it and needs
        // no help.
        if (!m_pFrame || !m_pFrame->m_hWnd || (m_pFrame->GetStyle() & WS_CAPTION) == WS_CAPTION)
            return TRUE;
        POINT p{a.IntAt(2), a.IntAt(3)};
        ClientToScreen(&p);
        // Makes Windows treat the press as one on the title bar, so the frame can be dragged by
        // the form.
        m_pFrame->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(p.x, p.y));
        return TRUE;
    }
    case 31: // ArrangeWindow
        if (m_pFrame) m_pFrame->ArrangeWindow(a.TextAt(1).c_str());
        return TRUE;
    case 45: // AddFrame
    case 46: // AddFrameEx
        CMainFrame::AddFrameOfEvent(m_pFrame, event->m_pDispParams, event->m_dispid == 46);
        return TRUE;
    case 18: { // RButtonDown, at a point of the form control
        // The point is relative to the form's window; the bar's own window stands in if the form
        // has none.
        POINT p{a.IntAt(2), a.IntAt(3)};
        ::ClientToScreen(::IsWindow(m_formControl.m_hWnd) ? m_formControl.m_hWnd : m_hWnd, &p);
        ShowFrameMenu(p);
        return TRUE;
    }
    case 5:  // NewWindow
    case 28: // NewWindowEx
        CMainFrame::NewWindowOfEvent(m_pFrame, event->m_pDispParams, event->m_dispid == 28);
        return TRUE;
    case 6: // Open
        OpenDialog(event);
        return TRUE;
    case 7: // Dialog
        RunDialog(event);
        return TRUE;
    case 1:
    case 2:
    case 4:
    case 8:
    case 10:
    case 12:
    case 14:
    case 15:
    case 17:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 26:
    case 27:
    case 40:
    case 44:
    case -606:
    case -609:
        return TRUE; // sunk, nothing to do
    // FALSE reports the event as not handled.
    default:
        return FALSE;
    }
}

// Fills the dialog from the event before its window is made. OpenDialog and RunDialog share it, as
// the arguments it reads, 1 to 7, have the same places in both events.
void XeKestrovaXBar::PrepareDialog(Xe_PlatformDialog& dialog, AFX_EVENT* event, BOOL modal) {
    const EventArgs a{event->m_pDispParams};
    dialog.m_pFrame = m_pFrame;
    dialog.m_strURL = Xe_WString(a.TextAt(1).c_str());
    if (VARIANT* argument = EventArgs::Deref(a.At(2)))
        ComVariantToXeVariant(nullptr, nullptr, *argument, dialog.m_argument);
    dialog.m_bModal = modal ? 1 : 0;
    // The same text serves twice: "false" or "0" as a whole clears the close flag, anything else,
    // even an empty text, sets it; then ParseOptions reads it as options.
    const std::u16string style = a.TextAt(3);
    dialog.m_bCloseFlag = !(Is(style.c_str(), u"false") || Is(style.c_str(), u"0"));
    dialog.m_nLeft = a.IntAt(4);
    dialog.m_nTop = a.IntAt(5);
    dialog.m_nWidth = a.IntAt(6);
    dialog.m_nHeight = a.IntAt(7);
    dialog.m_pOpener = &m_formControl;
    // The bar has no start document of its own: any the options name is another
    // application's, whose form must not talk back to this one.
    dialog.m_strStartXMLOption = Xe_WString();
    // The start document field is emptied before this call and tested after it, so only a name
    // found in these options takes the opener away.
    dialog.ParseOptions(style.c_str());
    if (!dialog.m_strStartXMLOption.IsEmpty()) dialog.m_pOpener = nullptr;
}

void XeKestrovaXBar::OpenDialog(AFX_EVENT* event) {
    const EventArgs a{event->m_pDispParams};
    a.SetFlag(8, TRUE);
    // Its own once its window exists; it reports its end to the bar.
    auto* dialog = new Xe_PlatformDialog(this);
    PrepareDialog(*dialog, event, FALSE);
    // PrepareDialog has to run first because m_bTaskbar is read here. Without an owner the dialog
    // can have its own taskbar button; with the bar as owner it stays above it.
    if (!dialog->Create(133, dialog->m_bTaskbar ? nullptr : this)) {
        delete dialog; // the result stays as it was
        return;
    }
    // The caller receives the handle of the form inside the dialog, not that of the dialog, while
    // the list keeps the dialog's own so that OnDestroy can close it.
    a.SetInt(9, (LONG)(UINT_PTR)dialog->m_formControl.m_hWnd);
    m_dialogWindows.Add(dialog->m_hWnd);
    dialog->ShowWindow(SW_SHOW);
}

void XeKestrovaXBar::RunDialog(AFX_EVENT* event) {
    const EventArgs a{event->m_pDispParams};
    a.SetFlag(9, TRUE); // after the result variable
    // The bar may be destroyed, and deleted, while the dialog runs: afterwards only
    // its handle and the handle map tell whether it still lives.
    const HWND self = m_hWnd;
    // A local object: it outlives its window, so its return value can still be read after DoModal.
    Xe_PlatformDialog dialog(this);
    PrepareDialog(dialog, event, TRUE);
    dialog.DoModal(); // a result of -2 asks nothing more of the bar
    // No member may be used between DoModal and this check, not even m_hWnd, which is why the
    // handle was saved beforehand.
    if (!XeStillAlive(self, this)) return;
    // The result is written only through a by-reference argument, and only while the frame's
    // window still exists; otherwise the caller's variable stays unchanged.
    if (VARIANT* out = a.At(8);
        out && (V_VT(out) & VT_BYREF) && m_pFrame && ::IsWindow(m_pFrame->m_hWnd))
        XeVariantToRefComVariant(nullptr, &dialog.m_retValue, *out);
}
