// The form control: its identity, dispatch map, properties with their saving and
// restoring, the QuickTabs texts and picture, and its window's life.
#include "hosts/KestrovaX/KestrovaXCtrl.h"

#include <xeport/olectl.h>
#include <xeport/threadid.h>

#include <cstring>

#include "hosts/KestrovaX/KestrovaXApp.h"
#include "hosts/KestrovaX/KestrovaXControls.h"
#include "hosts/KestrovaX/KestrovaXInterfaces.h"
#include "hosts/KestrovaX/KestrovaXIds.h"
#include "hosts/KestrovaX/KestrovaXResource.h"
#include "XePlatformLib/Xe_AxDispatch.h"
#include "XeBaseLib/Xe_Buffer.h"
#include "hosts/KestrovaX/Xe_KestrovaForm.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XeClassLib/Xe_MsgCodes.h"

using namespace kestrovax::xevents;

namespace {

// The source name that goes into this control's error reports: the constructor hands it to the
// event forwarder, and GetRetValue puts it in the report it raises.
const char kSource[] = "KestrovaXCtl";
constexpr int kReturnValueFailed = XE_MSG_DIALOG_RETURN_VALUE;

std::u16string U16(const Xe_WString& s) {
    // Copied by length rather than up to a terminator; an empty string is answered without
    // touching its buffer.
    return s.IsEmpty() ? std::u16string() : std::u16string((const WCHAR*)s, (size_t)s.GetLength());
}

Xe_WString Xe(const std::u16string& s) {
    return Xe_WString(s.c_str(), (int)s.size());
}

Xe_WString Xe(LPCOLESTR s) {
    // A null argument counts as an empty string, so the text puts below need no null check of
    // their own.
    return Xe_WString(s ? s : u"");
}

BOOL Truth(BOOL value) {
    // Automation hosts pass -1 for true where this code keeps 1. With the member at 1, a put of -1
    // becomes 1 here and compares equal, so SetRedrawFlag sees no change and doesn't start the
    // platform again.
    return value ? TRUE : FALSE;
}

} // namespace

IMPLEMENT_DYNCREATE(CKestrovaXCtrl, COleControl)
IMPLEMENT_OLECREATE_EX_ID(CKestrovaXCtrl, KESTROVAX_PROGID, CLSID_KestrovaX)
IMPLEMENT_OLETYPELIB(CKestrovaXCtrl, LIBID_KESTROVAXLib, KESTROVAXLib_Major, KESTROVAXLib_Minor)
IMPLEMENT_OLECTLTYPE(CKestrovaXCtrl, IDS_KESTROVAX, kKestrovaXOleMisc)

BEGIN_PROPPAGEIDS(CKestrovaXCtrl, 1)
PROPPAGEID(CLSID_KestrovaXPropPage)
END_PROPPAGEIDS(CKestrovaXCtrl)

BOOL CKestrovaXCtrl::CKestrovaXCtrlFactory::UpdateRegistry(BOOL bRegister) {
    // The type name and the status flags are the ones given to IMPLEMENT_OLECTLTYPE above. Change
    // them in both places, or the registry and the running control will report different things.
    return XeUpdateControlRegistry(*this, bRegister, IDS_KESTROVAX, IDB_KESTROVAX,
                                   kKestrovaXOleMisc);
}

// The ON_MESSAGE rows give their handlers the raw WPARAM and LPARAM, while the ON_WM_ rows unpack
// them into typed arguments, so a handler's signature has to change along with its row. Messages
// without a row go on to COleControl.
BEGIN_MESSAGE_MAP(CKestrovaXCtrl, COleControl)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_MESSAGE(XE_WM_KESTROVAX_RELEASEFORM, OnReleaseForm)
ON_MESSAGE(WM_CLOSE, OnToDefaultProc)
ON_MESSAGE(WM_COPYDATA, OnToDefaultProc)
ON_MESSAGE(WM_WINDOWPOSCHANGING, OnToDefaultProc)
ON_MESSAGE(WM_WINDOWPOSCHANGED, OnWindowPosChanged)
ON_WM_SETFOCUS()
ON_WM_GETDLGCODE()
ON_WM_SHOWWINDOW()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CKestrovaXCtrl, COleControl)
#define XE_HOST_CLASS CKestrovaXCtrl
#define XE_ARG XE_HOST_VTS_P
XE_HOST_DISPATCH_MAP_ROWS(KESTROVAX_MEMBERS)
#undef XE_ARG
#undef XE_HOST_CLASS
END_DISPATCH_MAP()

// The events in the order of their identifiers, the two stock ones last.
BEGIN_EVENT_MAP(CKestrovaXCtrl, COleControl)
#define XE_ARG XE_HOST_VTS_P
XE_HOST_EVENT_MAP_ROWS(KESTROVAX_EVENTS)
XE_HOST_EVENT_MAP_STOCK(KESTROVAX_EVENTS)
#undef XE_ARG
END_EVENT_MAP()

// ---- life

CKestrovaXCtrl::CKestrovaXCtrl()
    : Xe_HostEventForwarder(*this, FormControlEvents(), kSource), m_strInitBKText(u"KestrovaX 3.2") {
    // Names the dispatch interface and the event interface the base class answers for. A host's
    // sink connects through the second, so both have to be set before the control is handed out.
    InitializeIIDs(&DIID__DKestrovaX, &DIID__DKestrovaXEvents);
}

CKestrovaXCtrl::~CKestrovaXCtrl() {
    // A control whose window never went the usual way still lets its form go.
    if (m_pForm || m_bWindowCounted) ReleaseForm();
    // The list finds a control by its pointer, so the entry has to go before the object does, or
    // the list would keep a dangling one. The application object may already be gone, and a
    // control that isn't in the list is no error.
    if (CKestrovaXApp* app = CKestrovaXApp::Current()) {
        const int at = app->m_lsControls.IndexOf(this);
        if (at >= 0) app->m_lsControls.Delete(at, 1);
    }
}

DWORD CKestrovaXCtrl::GetControlFlags() {
    // With canOptimizeDraw the drawing code may leave its pens, brushes and fonts selected in the
    // device context when the container restores them itself.
    return COleControl::GetControlFlags() | canOptimizeDraw;
}

IDispatch* CKestrovaXCtrl::Self() {
    // FALSE means no reference is added: the pointer is borrowed and the receiver must not release
    // it.
    return GetIDispatch(FALSE);
}

// Set-up runs in a fixed order: the module, the window, the count of control windows, then, only
// in a running host, the Initialize event, activation and a waiting run. At design time it stops
// after the count.
int CKestrovaXCtrl::OnCreate(LPCREATESTRUCTW cs) {
    XeSetUpControlModule();
    // A failed window leaves before anything is counted or hooked, so there is nothing to undo.
    if (COleControl::OnCreate(cs) == -1) return -1;
    if (CKestrovaXApp* app = CKestrovaXApp::Current(); app && !m_bWindowCounted) {
        // One hook for the module, on the thread of its first control window.
        if (!app->m_hMessageHook)
            app->m_hMessageHook =
                SetWindowsHookExW(WH_GETMESSAGE, MessageHook, app->m_hInstance, GetCurrentThreadId());
        ++app->m_nControlWindows;
        // The flag keeps one control from being counted twice, and it makes the destructor call
        // ReleaseForm even when no form was made.
        m_bWindowCounted = TRUE;
    }
    if (AmbientUserMode()) {
        // A host without a main window of its own gets the control's form for one, so
        // the framework's boxes and modal loops have an owner.
        if (CKestrovaXApp* app = CKestrovaXApp::Current();
            app && (!app->m_pMainWnd || !::IsWindow(app->m_pMainWnd->m_hWnd)))
            app->AttachMainWindow(m_hWnd);
        // Set before the event fires, because the host may set properties in its handler: RealMode
        // and TraceMode reach the platform at once only when this flag is up.
        m_bCreated = TRUE;
        // The host may name its own window here; anything that names none is ignored.
        LONG hostWindow = 0;
        FireEvent(kEvInitialize, kEvInitializeVts, &hostWindow);
        const HWND named = (HWND)(INT_PTR)hostWindow;
        if (named && ::IsWindow(named)) m_hHostHWnd = named;
        OnActivateInPlace(TRUE, nullptr);
        // A waiting run comes last, when the host window is known and the control is active in
        // place.
        if (m_bRunPending) DoRun();
    }
    return 0;
}

void CKestrovaXCtrl::OnDestroy() {
    // The form goes first, while the control's window still exists, and in-place activation ends
    // after it.
    ReleaseForm();
    OnActivateInPlace(FALSE, nullptr);
    CWnd::OnDestroy();
}

LRESULT CKestrovaXCtrl::OnReleaseForm(WPARAM, LPARAM) {
    // Lets the form go but keeps the window. OnDestroy will call ReleaseForm again later, so that
    // method has to cope with a control that has no form left.
    ReleaseForm();
    return 0;
}

// ---- saving and restoring

// The QuickTabs values travel as text and go through their puts when they arrive; a
// save writes what they are now.
void CKestrovaXCtrl::DoPropExchange(CPropExchange* px) {
    // The version comes first, ahead of the values it describes. TRUE makes a save write the
    // current version even when an older one was loaded.
    ExchangeVersion(px, kKestrovaControlVersion, TRUE);
    COleControl::DoPropExchange(px);
    // PX_String works on a standard string, so the member is copied out and written back only on
    // loading. The write goes straight to the member: what a put does besides, such as resolving
    // the macros in ComponentPath, doesn't happen here.
    auto text = [&](LPCWSTR name, Xe_WString& member, LPCWSTR def) {
        std::u16string value = U16(member);
        PX_String(px, name, value, def);
        if (px->IsLoading()) member = Xe(value);
    };
    // A stream holds these values by position, without their names, so reordering, removing or
    // inserting a line makes streams saved earlier load wrongly unless the version tells the
    // layouts apart.
    PX_Bool(px, u"Redraw", m_bRedraw, TRUE);
    text(u"Key", m_strKey, u"");
    text(u"ScriptPath", m_strScriptPath, u"");
    text(u"ComponentPath", m_strComponentPath, u"");
    text(u"StartXML", m_strStartXML, u"");
    text(u"InitURL", m_strInitURL, u"");
    text(u"SessionURL", m_strSessionURL, u"");
    PX_Bool(px, u"TraceMode", m_bTraceMode, FALSE);
    PX_Bool(px, u"RealMode", m_bRealMode, TRUE);
    PX_Bool(px, u"AutoSize", m_bAutoSize, TRUE);
    PX_Short(px, u"WaitTimeInterval", m_nWaitTimeInterval, -1);
    PX_Short(px, u"ConnectRetry", m_nConnectRetry, -1);
    text(u"SiteKey", m_strSiteKey, u"");
    PX_Bool(px, u"WantAllKeys", m_bWantAllKeys, FALSE);
    PX_Bool(px, u"IECloseFlag", m_bIECloseFlag, FALSE);
    // The default repeats the constructor's initial text. Change both together, or the text will
    // differ before and after loading a set that lacks the property.
    text(u"InitBKText", m_strInitBKText, u"KestrovaX 3.2");
    PX_Bool(px, u"EnableScroll", m_bEnableScroll, TRUE);

    m_quickTabs.Exchange(px);
}

// The key is Base64 over UTF-16 text, low byte first, ending at the first zero unit or at the end
// of the data. The bytes 41 00 42 00 00 00 43 00 give "AB": the third unit is zero, so the last is
// not read.
Xe_WString CKestrovaXCtrl::DecodeSiteKey(const Xe_WString& siteKey) {
    const Xe_Buffer bytes = siteKey.DecodeBase64(0);
    const BYTE* p = bytes.GetPtr(0);
    // Whole units only: an odd last byte is dropped, so 5 bytes give 2 units.
    const int units = bytes.GetLength() / 2;
    Xe_WString name;
    for (int i = 0; p && i < units; ++i) {
        const WCHAR c = (WCHAR)(p[2 * i] | (p[2 * i + 1] << 8));
        if (!c) break;
        name += c;
    }
    return name;
}

// ---- properties

std::u16string CKestrovaXCtrl::GetKey() {
    return U16(m_strKey);
}

void CKestrovaXCtrl::SetKey(LPCOLESTR value) {
    m_strKey = Xe(value);
    SetModifiedFlag();
}

std::u16string CKestrovaXCtrl::GetStartXML() {
    return U16(m_strStartXML);
}

void CKestrovaXCtrl::SetStartXML(LPCOLESTR value) {
    m_strStartXML = Xe(value);
    SetModifiedFlag();
}

std::u16string CKestrovaXCtrl::GetInitURL() {
    return U16(m_strInitURL);
}

void CKestrovaXCtrl::SetInitURL(LPCOLESTR value) {
    m_strInitURL = Xe(value);
    SetModifiedFlag();
}

std::u16string CKestrovaXCtrl::GetScriptPath() {
    return U16(m_strScriptPath);
}

void CKestrovaXCtrl::SetScriptPath(LPCOLESTR value) {
    m_strScriptPath = Xe(value);
    SetModifiedFlag();
}

LONG CKestrovaXCtrl::GetHostHWnd() {
    // A window handle has only 32 significant bits even in a 64-bit process, so it fits a LONG,
    // and the cast through INT_PTR in the put widens it back to the same handle.
    return (LONG)(INT_PTR)m_hHostHWnd;
}

void CKestrovaXCtrl::SetHostHWnd(LONG value) {
    const HWND hwnd = (HWND)(INT_PTR)value;
    // Zero or a handle that is no window is ignored without an error, and the earlier host window
    // stays.
    if (hwnd && ::IsWindow(hwnd)) m_hHostHWnd = hwnd;
    SetModifiedFlag();
}

std::u16string CKestrovaXCtrl::GetComponentPath() {
    return U16(m_strComponentPath);
}

void CKestrovaXCtrl::SetComponentPath(LPCOLESTR value) {
    Xe_WString path = Xe(value);
    // The macros are resolved before storing, so the get and a save answer the resolved path, not
    // the text that was put.
    ResolvePathMacro(path);
    m_strComponentPath = path;
    SetModifiedFlag();
}

BOOL CKestrovaXCtrl::GetRedrawFlag() {
    return m_bRedraw;
}

void CKestrovaXCtrl::SetRedrawFlag(BOOL value) {
    if (Truth(value) != Truth(m_bRedraw)) {
        m_bRedraw = Truth(value);
        // Only a change from off to on starts the platform; putting TRUE again, or turning the
        // flag off, starts nothing.
        if (m_bRedraw) StartPlatform(FALSE);
    }
    SetModifiedFlag();
}

short CKestrovaXCtrl::GetConnectRetry() {
    return m_nConnectRetry;
}

void CKestrovaXCtrl::SetConnectRetry(short value) {
    m_nConnectRetry = value;
    SetModifiedFlag();
}

short CKestrovaXCtrl::GetWaitTimeInterval() {
    return m_nWaitTimeInterval;
}

void CKestrovaXCtrl::SetWaitTimeInterval(short value) {
    m_nWaitTimeInterval = value;
    SetModifiedFlag();
}

BOOL CKestrovaXCtrl::GetRealMode() {
    return m_bRealMode;
}

void CKestrovaXCtrl::SetRealMode(BOOL value) {
    m_bRealMode = Truth(value);
    // The leading :: reaches the platform's function; without it the method would call itself
    // without end. Before the window is created the value is only kept in the member.
    if (m_bCreated) ::SetRealMode(m_bRealMode);
    SetModifiedFlag();
}

BOOL CKestrovaXCtrl::GetTraceMode() {
    return m_bTraceMode;
}

void CKestrovaXCtrl::SetTraceMode(BOOL value) {
    m_bTraceMode = Truth(value);
    if (m_bCreated) GetPlatformGlobalMng()->m_nTraceMode = m_bTraceMode;
    SetModifiedFlag();
}

// Answers the form's close result as a copy the caller must clear. Without a form, or when the
// copy fails, the answer is an empty variant; a failed copy is also reported through the form's
// error event.
VARIANT CKestrovaXCtrl::GetRetValue() {
    VARIANT out;
    VariantInit(&out);
    if (!m_pForm) return out;
    VARIANT value;
    VariantInit(&value);
    XeVariantToComVariant(nullptr, m_pForm->m_closeResult, value);
    if (FAILED(VariantCopy(&out, &value))) {
        VariantInit(&out);
        Xe_Result report;
        report.AddMsg(kReturnValueFailed, kSource, __LINE__, (const WCHAR*)nullptr);
        m_pForm->FireOnError(Xe_WString(u"Kestrova"), report);
    }
    // The converted value belongs to this method, so it is cleared on both paths, whether or not
    // the copy succeeded.
    VariantClear(&value);
    return out;
}

std::u16string CKestrovaXCtrl::GetSessionURL() {
    return U16(m_strSessionURL);
}

void CKestrovaXCtrl::SetSessionURL(LPCOLESTR value) {
    m_strSessionURL = Xe(value);
    if (m_bCreated && m_bRedraw) SetModifiedFlag();
}

BOOL CKestrovaXCtrl::GetAutoSize() {
    return m_bAutoSize;
}

void CKestrovaXCtrl::SetAutoSize(BOOL value) {
    m_bAutoSize = Truth(value);
    SetModifiedFlag();
}

BOOL CKestrovaXCtrl::GetSessionWindow() {
    return m_bSessionWindow;
}

void CKestrovaXCtrl::SetSessionWindow(BOOL value) {
    m_bSessionWindow = Truth(value);
    SetModifiedFlag();
}

BOOL CKestrovaXCtrl::GetEnableScroll() {
    return m_bEnableScroll;
}

void CKestrovaXCtrl::SetEnableScroll(BOOL value) {
    if (Truth(value) != Truth(m_bEnableScroll)) {
        m_bEnableScroll = Truth(value);
        // A running form takes the change at once; without a form the value just waits in the
        // member.
        if (m_pForm) m_pForm->set_Scroll(nullptr, Xe_Variant((LONG)m_bEnableScroll));
    }
    SetModifiedFlag();
}

std::u16string CKestrovaXCtrl::GetID() {
    return U16(m_strID);
}

void CKestrovaXCtrl::SetID(LPCOLESTR value) {
    m_strID = Xe(value);
    if (m_pForm) m_pForm->SetFixID(m_strID);
    SetModifiedFlag();
}

std::u16string CKestrovaXCtrl::GetSiteKey() {
    return U16(m_strSiteKey);
}

void CKestrovaXCtrl::SetSiteKey(LPCOLESTR value) {
    m_strSiteKey = Xe(value);
    // The site name is derived from the key here, and only from a key that isn't empty.
    if (!m_strSiteKey.IsEmpty()) m_strSiteName = DecodeSiteKey(m_strSiteKey);
    SetModifiedFlag();
}

BOOL CKestrovaXCtrl::GetWantAllKeys() {
    return m_bWantAllKeys;
}

void CKestrovaXCtrl::SetWantAllKeys(BOOL value) {
    m_bWantAllKeys = Truth(value);
    SetModifiedFlag();
}

BOOL CKestrovaXCtrl::GetIEHandleFlag() {
    return m_bIEHandleFlag;
}

void CKestrovaXCtrl::SetIEHandleFlag(BOOL value) {
    m_bIEHandleFlag = Truth(value);
    SetModifiedFlag();
}

std::u16string CKestrovaXCtrl::GetInitBKText() {
    return U16(m_strInitBKText);
}

void CKestrovaXCtrl::SetInitBKText(LPCOLESTR value) {
    m_strInitBKText = Xe(value);
    SetModifiedFlag();
}

BOOL CKestrovaXCtrl::GetIECloseFlag() {
    return m_bIECloseFlag;
}

void CKestrovaXCtrl::SetIECloseFlag(BOOL value) {
    m_bIECloseFlag = Truth(value);
    SetModifiedFlag();
}

VARIANT CKestrovaXCtrl::GetIERetValue() {
    VARIANT out;
    VariantInit(&out);
    // Converted anew on each get from the platform's own variant type, so the caller gets a
    // variant of its own to clear.
    XeVariantToComVariant(nullptr, m_varIERetValue, out);
    return out;
}

void CKestrovaXCtrl::SetIERetValue(const VARIANT& value) {
    ComVariantToXeVariant(m_pForm, nullptr, value, m_varIERetValue);
    SetModifiedFlag();
}

void CKestrovaXCtrl::SetSDI(BOOL value) {
    m_bSDI = Truth(value);
    SetModifiedFlag();
}

// The caller releases what a get answers, so the token goes out with a reference of
// its own; the control keeps the value only, for comparing.
LPUNKNOWN CKestrovaXCtrl::GetIPlatformGlobal() {
    auto* token = static_cast<IUnknown*>(m_pOwnerToken);
    if (token) token->AddRef();
    return token;
}

void CKestrovaXCtrl::SetIPlatformGlobal(LPUNKNOWN value) {
    m_pOwnerToken = value;
    SetModifiedFlag();
}

std::u16string CKestrovaXCtrl::GetQuickTabsImage() {
    // The control keeps no copy of the QuickTabs values: m_quickTabs holds them and its Exchange
    // saves them, so a change to how their text is read or written belongs there.
    return U16(m_quickTabs.GetImagePath());
}

void CKestrovaXCtrl::SetQuickTabsImage(LPCOLESTR value) {
    m_quickTabs.SetImagePath(Xe(value));
}

std::u16string CKestrovaXCtrl::GetQuickTabsImageLayout() {
    return U16(m_quickTabs.GetLayoutText());
}

void CKestrovaXCtrl::SetQuickTabsImageLayout(LPCOLESTR value) {
    m_quickTabs.SetLayout(Xe(value));
}

std::u16string CKestrovaXCtrl::GetQuickTabsText() {
    return U16(m_quickTabs.GetText());
}

void CKestrovaXCtrl::SetQuickTabsText(LPCOLESTR value) {
    m_quickTabs.SetText(Xe(value));
}

std::u16string CKestrovaXCtrl::GetQuickTabsTextAlign() {
    return U16(m_quickTabs.GetAlignText());
}

void CKestrovaXCtrl::SetQuickTabsTextAlign(LPCOLESTR value) {
    m_quickTabs.SetAlign(Xe(value));
}

std::u16string CKestrovaXCtrl::GetQuickTabsTextFont() {
    return U16(m_quickTabs.GetFontText());
}

void CKestrovaXCtrl::SetQuickTabsTextFont(LPCOLESTR value) {
    m_quickTabs.SetFont(Xe(value));
}

// A page never learns the value a program handed over, and cannot set one.
BSTR CKestrovaXCtrl::GetExeValue() {
    // A null BSTR counts as an empty string in COM, so a page sees the same as when no value was
    // set.
    if (IsInHtmlDocument()) return nullptr;
    // Allocated by length, with the caller to free it; an empty value gives a string of length
    // zero rather than null.
    return SysAllocStringLen(m_strExeValue.IsEmpty() ? u"" : (const WCHAR*)m_strExeValue,
                             (UINT)m_strExeValue.GetLength());
}

void CKestrovaXCtrl::SetExeValue(LPCOLESTR value) {
    // The put is dropped silently: the page gets no error and the earlier value stays.
    if (IsInHtmlDocument()) return;
    m_strExeValue = Xe(value);
    SetModifiedFlag();
}
