// The application control's events (control 1001) as the frame answers them: the
// trace log, start-up progress, menus and fonts, descriptions, errors, positions,
// titles and platform information.
#include <xeport/mfcdisp.h>

#include <cstdio>

#include "MainFrame.h"
#include "XeHostApp.h"
#include "Xe_SystemHelpers.h"

namespace {

constexpr UINT kAppControlId = 1001;

// Desktop composition attributes and the policy that keeps the frame's caption
// drawn by the program.
constexpr DWORD kNcRenderingEnabled = 1, kNcRenderingPolicy = 2, kNcRenderingDisabled = 1;

// The event's arguments in their declared order (the dispatch parameters hold them
// last first), by value or by reference.
struct Args {
    explicit Args(const DISPPARAMS* p) : params(p) {}
    VARIANT* At(UINT i) const {
        return params && i < params->cArgs ? &params->rgvarg[params->cArgs - 1 - i] : nullptr;
    }
    Xe_WString Text(UINT i) const {
        VARIANT* v = At(i);
        if (!v) return Xe_WString();
        if (V_VT(v) == VT_BSTR) return Xe_WString(V_BSTR(v) ? V_BSTR(v) : u"");
        if (V_VT(v) == (VT_BSTR | VT_BYREF) && V_BSTRREF(v) && *V_BSTRREF(v))
            return Xe_WString(*V_BSTRREF(v));
        return Xe_WString();
    }
    LONG Number(UINT i) const {
        VARIANT* v = At(i);
        if (!v) return 0;
        VARIANT n;
        VariantInit(&n);
        if (FAILED(VariantChangeType(&n, v, 0, VT_I4))) return 0;
        return V_I4(&n);
    }
    BOOL Flag(UINT i) const { return Number(i) != 0; }
    IDispatch* Dispatch(UINT i) const {
        VARIANT* v = At(i);
        return v && V_VT(v) == VT_DISPATCH ? V_DISPATCH(v) : nullptr;
    }
    LONG* LongRef(UINT i) const {
        VARIANT* v = At(i);
        return v && V_VT(v) == (VT_I4 | VT_BYREF) ? V_I4REF(v) : nullptr;
    }
    BSTR* TextRef(UINT i) const {
        VARIANT* v = At(i);
        return v && V_VT(v) == (VT_BSTR | VT_BYREF) ? V_BSTRREF(v) : nullptr;
    }
    const DISPPARAMS* params;
};

void SetText(BSTR* out, const WCHAR* text) {
    if (!out) return;
    SysFreeString(*out);
    *out = SysAllocString(text ? text : u"");
}

// The host's handled flag of a request, given by reference.
void SetHandled(VARIANT* flag) {
    if (!flag) return;
    if (V_VT(flag) == (VT_BOOL | VT_BYREF) && V_BOOLREF(flag)) *V_BOOLREF(flag) = VARIANT_TRUE;
    if (V_VT(flag) == (VT_I4 | VT_BYREF) && V_I4REF(flag)) *V_I4REF(flag) = 1;
}

// The element of an event, its reference now the driver's as well.
void Keep(CXeAxDomDriver& driver, IDispatch* element) {
    if (element) element->AddRef();
    driver.AttachDispatch(element, TRUE);
}

} // namespace

BOOL CMainFrame::OnAppControlEvent(const AFX_EVENT& event) {
    const Args a(event.m_pDispParams);
    switch (event.m_dispid) {
    case 3:
        OnAddLogView(a.Text(1));
        return TRUE;
    case 4:
        OnCommunication(a.Flag(1));
        return TRUE;
    case 5:
        OnShowTitleBar(a.Flag(1));
        return TRUE;
    case 6:
        OnLoadCompleted(a.Text(1));
        return TRUE;
    case 7:
        OnLoadMenu(a.Dispatch(0), a.Text(1), a.Text(2), a.Text(3));
        return TRUE;
    case 8:
        OnMDIInfo(a.Dispatch(0));
        return TRUE;
    case 9:
        OnPlatformError(a.Number(1), a.Text(2));
        return TRUE;
    case 10:
        OnShowStatusBar(a.Flag(1));
        return TRUE;
    case 11:
        Keep(m_dockInfo, a.Dispatch(0));
        return TRUE;
    case 14:
        OnJobCompleted(a.Text(1));
        return TRUE;
    case 17:
        OnExitApplication();
        return TRUE;
    case 18:
        ArrangeWindow(a.Text(1));
        return TRUE;
    case 20:
        if (LONG* value = a.LongRef(1)) {
            int position = (int)*value;
            if (GetPosition(a.Text(0), position)) *value = position;
        }
        return TRUE;
    case 21:
        SetPosition(a.Text(0), (int)a.Number(1));
        return TRUE;
    case 22:
        OnSetWindowPosition(a.Number(0), a.Number(1), a.Number(2), a.Number(3));
        return TRUE;
    case 23:
        SetText(a.TextRef(2), GetPlatformInfo(a.Text(0), a.Text(1)));
        return TRUE;
    case 24:
        if (!m_strTitle.empty()) SetText(a.TextRef(0), m_strTitle.c_str());
        return TRUE;
    case 25:
        OnSetTitle(a.Text(0));
        return TRUE;
    case 27:
        OnChangedGlobalInfo(a.Text(0), a.Text(1));
        return TRUE;
    case 30:
    case 31: {
        const bool ex = event.m_dispid == 31;
        const LONG result =
            ex ? AddFrameEx(a.Text(1), a.Text(2), a.Text(3), a.Text(4), a.Number(5), a.Number(6),
                            a.Number(7), a.Number(8), a.Text(9), a.Number(10), a.Number(11),
                            a.Text(12))
               : AddFrame(a.Text(1), a.Text(2), a.Number(3), a.Number(4), a.Number(5), a.Number(6),
                          a.Text(7), a.Number(8), a.Number(9), a.Text(10));
        SetHandled(a.At(ex ? 13 : 11));
        if (LONG* out = a.LongRef(ex ? 14 : 12)) *out = result;
        return TRUE;
    }
    case 1:  // LoadStarted
    case 2:  // Lock
    case 26: // UserNotify
    case 29: // BeforeExitApplication: the flag stays as the control gave it
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CMainFrame::IsAppControlEvent(UINT id, int code) {
    return id == kAppControlId && code == CN_EVENT;
}

void CMainFrame::OnAddLogView(const WCHAR* message) {
    WriteTraceLog(message);
}

void CMainFrame::OnLoadCompleted(const WCHAR* requestId) {
    if (!m_bCreated && Xe_WString(requestId ? requestId : u"").CompareNoCase(u"PellMain") == 0)
        m_bMainLoaded = 1;
}

void CMainFrame::OnMDIInfo(IDispatch* element) {
    // The descriptions are read once, at creation.
    if (!m_bCreated) Keep(m_mdiInfo, element);
}

void CMainFrame::OnLoadMenu(IDispatch* element, const WCHAR* startXml, const WCHAR* url,
                            const WCHAR* font) {
    const Xe_WString start(startXml ? startXml : u""), address(url ? url : u"");
    // Another application's own menu, loaded for its start document, is not ours.
    if (!m_strStartXML.IsEmpty() && start.CompareNoCase(m_strStartXML) != 0 &&
        start.CompareNoCase(address) == 0)
        return;
    Keep(m_menuElement, element);
    ApplyFont(font);
    if (!m_bCreated) return;
    InstallMenu(nullptr);
    if (::IsWindow(m_menuBar.m_hWnd)) m_menuBar.ShowWindow(m_menu.GetHandle() ? SW_SHOW : SW_HIDE);
    if (CKestrovaSView* view = GetActiveSView())
        for (int i = 0; i < view->m_children.Count(); ++i)
            if (XeChild* c = view->m_children.GetItem(i);
                c && c->m_pWnd && ::IsWindow(c->m_pWnd->m_hWnd))
                ::SendMessageW(c->m_pWnd->m_hWnd, 0x409, 0, 0);
}

void CMainFrame::OnJobCompleted(const WCHAR* requestId) {
    if (IsAfterVista() && m_bShowSubTitleButton &&
        (!m_menuElement.m_lpDispatch || m_menuElement.GetElementCount() <= 0)) {
        // The child's caption buttons are drawn into a caption the program paints.
        BOOL rendered = FALSE;
        if (SUCCEEDED(m_dwm.DwmGetWindowAttribute(m_hWnd, kNcRenderingEnabled, &rendered,
                                                  sizeof rendered)) &&
            rendered) {
            const DWORD policy = kNcRenderingDisabled;
            m_dwm.DwmSetWindowAttribute(m_hWnd, kNcRenderingPolicy, &policy, sizeof policy);
        }
    }
    if (m_bCreated || Xe_WString(requestId ? requestId : u"").CompareNoCase(u"PellMain") != 0)
        return;
    if (::IsWindow(m_startDialog.m_hWnd)) m_startDialog.EndDialog(IDOK);
    m_bMainJobCompleted = 1;
}

void CMainFrame::OnPlatformError(LONG code, const WCHAR* message) {
    char number[16];
    std::snprintf(number, sizeof number, "0x%X", (unsigned)code);
    Xe_WString text = GetResourceMessage(Xe_WString(number));
    if (text.IsEmpty()) text = message ? message : u"";
    WriteTraceLog(text);
    // Until the start document has loaded, an error ends the start.
    if (!m_bMainLoaded && ::IsWindow(m_startDialog.m_hWnd))
        ::PostMessageW(m_startDialog.m_hWnd, 0x407, (WPARAM)-2, 0);
}

void CMainFrame::OnSetWindowPosition(LONG left, LONG top, LONG width, LONG height) {
    ModifyStyle(WS_MAXIMIZE, 0);
    ::SetWindowPos(m_hWnd, HWND_TOP, left, top, width, height, SWP_FRAMECHANGED);
}

void CMainFrame::OnSetTitle(const WCHAR* title) {
    m_strTitle = title ? title : u"";
    if (m_bMDI)
        ComposeTitle(title, 1);
    else
        SetWindowText(title ? title : u"");
}
