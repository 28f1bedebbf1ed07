// The form control: its identity, dispatch map, properties with their saving and
// restoring, the QuickTabs texts and picture, and its window's life.
#include "hosts/KestrovaX/KestrovaXCtrl.h"

#include <xeport/olectl.h>
#include <xeport/threadid.h>

#include <cstring>

#include "hosts/KestrovaX/KestrovaXApp.h"
#include "hosts/KestrovaX/KestrovaXControls.h"
#include "hosts/KestrovaX/KestrovaXIds.h"
#include "hosts/KestrovaX/KestrovaXResource.h"
#include "XePlatformLib/Xe_AxDispatch.h"
#include "XeBaseLib/Xe_Buffer.h"
#include "hosts/KestrovaX/Xe_KestrovaForm.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XeBaseLib/Xe_StrList.h"

namespace {

const char kSource[] = "KestrovaXCtl";
constexpr int kReturnValueFailed = (int)0x83b01202;

std::u16string U16(const Xe_WString& s) {
    return s.IsEmpty() ? std::u16string() : std::u16string((const WCHAR*)s, (size_t)s.GetLength());
}

Xe_WString Xe(const std::u16string& s) {
    return Xe_WString(s.c_str(), (int)s.size());
}

Xe_WString Xe(LPCOLESTR s) {
    return Xe_WString(s ? s : u"");
}

BOOL Truth(BOOL value) {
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
    return XeUpdateControlRegistry(*this, bRegister, IDS_KESTROVAX, IDB_KESTROVAX,
                                   kKestrovaXOleMisc);
}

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
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "Key", 1, GetKey, SetKey, VT_BSTR)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "StartXML", 2, GetStartXML, SetStartXML, VT_BSTR)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "InitURL", 3, GetInitURL, SetInitURL, VT_BSTR)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "ScriptPath", 4, GetScriptPath, SetScriptPath, VT_BSTR)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "HostHWnd", 5, GetHostHWnd, SetHostHWnd, VT_I4)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "ComponentPath", 6, GetComponentPath, SetComponentPath, VT_BSTR)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "Redraw", 7, GetRedrawFlag, SetRedrawFlag, VT_BOOL)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "ConnectRetry", 8, GetConnectRetry, SetConnectRetry, VT_I2)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "WaitTimeInterval", 9, GetWaitTimeInterval, SetWaitTimeInterval,
                    VT_I2)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "RealMode", 10, GetRealMode, SetRealMode, VT_BOOL)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "TraceMode", 11, GetTraceMode, SetTraceMode, VT_BOOL)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "RetValue", 12, GetRetValue, SetNotSupported, VT_VARIANT)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "SessionURL", 13, GetSessionURL, SetSessionURL, VT_BSTR)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "AutoSize", 14, GetAutoSize, SetAutoSize, VT_BOOL)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "SessionWindow", 15, GetSessionWindow, SetSessionWindow,
                    VT_BOOL)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "EnableScroll", 16, GetEnableScroll, SetEnableScroll, VT_BOOL)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "ID", 17, GetID, SetID, VT_BSTR)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "SiteKey", 18, GetSiteKey, SetSiteKey, VT_BSTR)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "WantAllKeys", 19, GetWantAllKeys, SetWantAllKeys, VT_BOOL)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "IEHandleFlag", 20, GetIEHandleFlag, SetIEHandleFlag, VT_BOOL)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "InitBKText", 21, GetInitBKText, SetInitBKText, VT_BSTR)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "IECloseFlag", 22, GetIECloseFlag, SetIECloseFlag, VT_BOOL)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "IERetValue", 23, GetIERetValue, SetIERetValue, VT_VARIANT)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "SDI", 24, GetNotSupported, SetSDI, VT_BOOL)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "IPlatformGlobal", 25, GetIPlatformGlobal, SetIPlatformGlobal,
                    VT_UNKNOWN)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "QuickTabsImage", 26, GetQuickTabsImage, SetQuickTabsImage,
                    VT_BSTR)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "QuickTabsImageLayout", 27, GetQuickTabsImageLayout,
                    SetQuickTabsImageLayout, VT_BSTR)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "QuickTabsText", 28, GetQuickTabsText, SetQuickTabsText,
                    VT_BSTR)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "QuickTabsTextAlign", 29, GetQuickTabsTextAlign,
                    SetQuickTabsTextAlign, VT_BSTR)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "QuickTabsTextFont", 30, GetQuickTabsTextFont,
                    SetQuickTabsTextFont, VT_BSTR)
DISP_FUNCTION_ID(CKestrovaXCtrl, "DoRun", 31, DoRun, VT_EMPTY, VTS_NONE)
DISP_FUNCTION_ID(CKestrovaXCtrl, "SetGlobalVariableValue", 32, SetGlobalVariableValue, VT_BOOL,
                 VTS_BSTR VTS_BSTR)
DISP_FUNCTION_ID(CKestrovaXCtrl, "GetGlobalVariableValue", 33, GetGlobalVariableValue, VT_BSTR,
                 VTS_BSTR)
DISP_FUNCTION_ID(CKestrovaXCtrl, "GetSelectedURL", 34, GetSelectedURL, VT_BSTR, VTS_NONE)
DISP_FUNCTION_ID(CKestrovaXCtrl, "GetSelectedSource", 35, GetSelectedSource, VT_BSTR, VTS_NONE)
DISP_FUNCTION_ID(CKestrovaXCtrl, "Stop", 36, Stop, VT_EMPTY, VTS_NONE)
DISP_FUNCTION_ID(CKestrovaXCtrl, "Reload", 37, Reload, VT_EMPTY, VTS_NONE)
DISP_FUNCTION_ID(CKestrovaXCtrl, "SetVariable", 38, SetVariable, VT_I4, VTS_BSTR)
DISP_FUNCTION_ID(CKestrovaXCtrl, "GetFormNo", 39, GetFormNo, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CKestrovaXCtrl, "SetParentForm", 40, SetParentForm, VT_EMPTY, VTS_I4)
DISP_FUNCTION_ID(CKestrovaXCtrl, "AddChildForm", 41, AddChildForm, VT_EMPTY, VTS_I4)
DISP_FUNCTION_ID(CKestrovaXCtrl, "GetWidth", 42, GetWidth, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CKestrovaXCtrl, "GetHeight", 43, GetHeight, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CKestrovaXCtrl, "CallScript", 44, CallScript, VT_BOOL, VTS_BSTR)
DISP_FUNCTION_ID(CKestrovaXCtrl, "IsDestroyWindow", 45, IsDestroyWindow, VT_BOOL, VTS_NONE)
DISP_FUNCTION_ID(CKestrovaXCtrl, "Close", 46, Close, VT_BOOL, VTS_NONE)
DISP_FUNCTION_ID(CKestrovaXCtrl, "ResetPosition", 47, ResetPosition, VT_EMPTY, VTS_NONE)
DISP_FUNCTION_ID(CKestrovaXCtrl, "IsSessionSuccess", 48, IsSessionSuccess, VT_BOOL, VTS_NONE)
DISP_FUNCTION_ID(CKestrovaXCtrl, "CreateBitmap", 49, CreateBitmap, VT_DISPATCH, VTS_BSTR)
DISP_FUNCTION_ID(CKestrovaXCtrl, "DestroyBitmap", 50, DestroyBitmap, VT_BOOL, VTS_DISPATCH)
DISP_FUNCTION_ID(CKestrovaXCtrl, "GetIconPath", 51, GetIconPath, VT_BSTR, VTS_NONE)
DISP_FUNCTION_ID(CKestrovaXCtrl, "SetActivate", 52, SetActivate, VT_EMPTY, VTS_BOOL)
DISP_FUNCTION_ID(CKestrovaXCtrl, "GetColorValue", 53, GetColorValue, VT_I4, VTS_BSTR VTS_BOOL)
DISP_FUNCTION_ID(CKestrovaXCtrl, "Exit", 54, Exit, VT_BOOL, VTS_NONE)
DISP_FUNCTION_ID(CKestrovaXCtrl, "GetDialogClientAreaAdjustWidth", 55,
                 GetDialogClientAreaAdjustWidth, VT_I4, VTS_BOOL VTS_BOOL VTS_BOOL)
DISP_FUNCTION_ID(CKestrovaXCtrl, "GetDialogClientAreaAdjustHeight", 56,
                 GetDialogClientAreaAdjustHeight, VT_I4, VTS_BOOL VTS_BOOL VTS_BOOL)
DISP_FUNCTION_ID(CKestrovaXCtrl, "SetMDIStatus", 57, SetMDIStatus, VT_EMPTY, VTS_BSTR)
DISP_FUNCTION_ID(CKestrovaXCtrl, "CallEvent", 58, CallEvent, VT_EMPTY,
                 VTS_BSTR VTS_VARIANT VTS_PVARIANT)
DISP_FUNCTION_ID(CKestrovaXCtrl, "GetDescription", 59, GetDescription, VT_BSTR, VTS_NONE)
DISP_FUNCTION_ID(CKestrovaXCtrl, "ReservedMethod", 60, ReservedMethod, VT_I4,
                 VTS_BSTR VTS_VARIANT VTS_PVARIANT)
DISP_FUNCTION_ID(CKestrovaXCtrl, "SetFormOpenType", 61, SetFormOpenType, VT_EMPTY, VTS_BSTR)
DISP_PROPERTY_EX_ID(CKestrovaXCtrl, "ExeValue", 62, GetExeValue, SetExeValue, VT_BSTR)
DISP_FUNCTION_ID(CKestrovaXCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
DISP_STOCKPROP_READYSTATE()
DISP_STOCKPROP_HWND()
END_DISPATCH_MAP()

// The events in the order of their identifiers, the two stock ones last.
BEGIN_EVENT_MAP(CKestrovaXCtrl, COleControl)
EVENT_CUSTOM_ID("FormSize", 1, FireFormSize, VTS_DISPATCH VTS_I4 VTS_I4 VTS_PBOOL)
EVENT_CUSTOM_ID("ShowStatusBar", 2, FireShowStatusBar, VTS_DISPATCH VTS_BOOL)
EVENT_CUSTOM_ID("TitleChange", 3, FireTitleChange, VTS_DISPATCH VTS_BSTR)
EVENT_CUSTOM_ID("StatusTextChange", 4, FireStatusTextChange, VTS_DISPATCH VTS_BSTR)
EVENT_CUSTOM_ID("NewWindow", 5, FireNewWindow,
                VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_I4 VTS_I4 VTS_I4 VTS_I4
                    VTS_PBOOL VTS_PI4)
EVENT_CUSTOM_ID("Open", 6, FireOpen,
                VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_BSTR VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_PBOOL
                    VTS_PI4)
EVENT_CUSTOM_ID("Dialog", 7, FireDialog,
                VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_BSTR VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_PVARIANT
                    VTS_PBOOL)
EVENT_CUSTOM_ID("BeforeNavigate", 8, FireBeforeNavigate, VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_BSTR)
EVENT_CUSTOM_ID("Close", 9, FireClose, VTS_DISPATCH VTS_PBOOL)
EVENT_CUSTOM_ID("Lock", 10, FireLock, VTS_DISPATCH VTS_BOOL)
EVENT_CUSTOM_ID("NavigateComplete", 11, FireNavigateComplete,
                VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_BSTR)
EVENT_CUSTOM_ID("UnloadMenu", 12, FireUnloadMenu, VTS_DISPATCH)
EVENT_CUSTOM_ID("AddLogView", 13, FireAddLogView, VTS_DISPATCH VTS_BSTR)
EVENT_CUSTOM_ID("Communication", 14, FireCommunication, VTS_DISPATCH VTS_BOOL)
EVENT_CUSTOM_ID("ShowTitleBar", 15, FireShowTitleBar, VTS_DISPATCH VTS_BOOL)
EVENT_CUSTOM_ID("Initialize", 16, FireInitialize, VTS_PI4)
EVENT_CUSTOM_ID("Closing", 17, FireClosing, VTS_PBOOL)
EVENT_CUSTOM_ID("RButtonDown", 18, FireRButtonDown, VTS_DISPATCH VTS_I4 VTS_I4 VTS_I4)
EVENT_CUSTOM_ID("LoadCompleted", 19, FireLoadCompleted, VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_BSTR)
EVENT_CUSTOM_ID("LoadMenu", 20, FireLoadMenu, VTS_DISPATCH)
EVENT_CUSTOM_ID("FormMenu", 21, FireFormMenu, VTS_DISPATCH)
EVENT_CUSTOM_ID("CurrentPoint", 22, FireCurrentPoint, VTS_I4 VTS_I4)
EVENT_CUSTOM_ID("UserNotify", 23, FireUserNotify, VTS_I4 VTS_BSTR)
EVENT_CUSTOM_ID("MDIInfo", 24, FireMDIInfo, VTS_DISPATCH)
EVENT_CUSTOM_ID("PlatformError", 25, FirePlatformError, VTS_DISPATCH VTS_I4 VTS_BSTR)
EVENT_CUSTOM_ID("DockInfo", 26, FireDockInfo, VTS_DISPATCH)
EVENT_CUSTOM_ID("RButtonUp", 27, FireRButtonUp, VTS_DISPATCH VTS_I4 VTS_I4 VTS_I4)
EVENT_CUSTOM_ID("NewWindowEx", 28, FireNewWindowEx,
                VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_I4 VTS_I4
                    VTS_I4 VTS_I4 VTS_PBOOL VTS_PI4)
EVENT_CUSTOM_ID("Activate", 29, FireActivate, VTS_NONE)
EVENT_CUSTOM_ID("ExitApplication", 30, FireExitApplication, VTS_NONE)
EVENT_CUSTOM_ID("ArrangeWindow", 31, FireArrangeWindow, VTS_DISPATCH VTS_BSTR)
EVENT_CUSTOM_ID("Visible", 32, FireVisible, VTS_BOOL)
EVENT_CUSTOM_ID("EnableMenuItem", 33, FireEnableMenuItem, VTS_BSTR VTS_BOOL)
EVENT_CUSTOM_ID("GetPosition", 34, FireGetPosition, VTS_BSTR VTS_PI4)
EVENT_CUSTOM_ID("SetPosition", 35, FireSetPosition, VTS_BSTR VTS_I4)
EVENT_CUSTOM_ID("SetWindowPosition", 36, FireSetWindowPosition, VTS_I4 VTS_I4 VTS_I4 VTS_I4)
EVENT_CUSTOM_ID("GetPlatformInfo", 37, FireGetPlatformInfo, VTS_BSTR VTS_BSTR VTS_PBSTR)
EVENT_CUSTOM_ID("GetTitle", 38, FireGetTitle, VTS_PBSTR)
EVENT_CUSTOM_ID("SetTitle", 39, FireSetTitle, VTS_BSTR)
EVENT_CUSTOM_ID("ChangedGlobalInfo", 40, FireChangedGlobalInfo, VTS_BSTR VTS_BSTR)
EVENT_CUSTOM_ID("ReservedEvent", 41, FireReservedEvent, VTS_BSTR VTS_VARIANT VTS_PVARIANT)
EVENT_CUSTOM_ID("BeforeClose", 43, FireBeforeClose, VTS_PBOOL)
EVENT_CUSTOM_ID("BeforeExitApplication", 44, FireBeforeExitApplication, VTS_PBOOL)
EVENT_CUSTOM_ID("AddFrame", 45, FireAddFrame,
                VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_BSTR VTS_I4 VTS_I4
                    VTS_BSTR VTS_PBOOL VTS_PI4)
EVENT_CUSTOM_ID("AddFrameEx", 46, FireAddFrameEx,
                VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_I4 VTS_I4 VTS_I4 VTS_I4
                    VTS_BSTR VTS_I4 VTS_I4 VTS_BSTR VTS_PBOOL VTS_PI4)
EVENT_STOCK_READYSTATECHANGE()
EVENT_STOCK_MOUSEMOVE()
END_EVENT_MAP()

// ---- life

CKestrovaXCtrl::CKestrovaXCtrl() : m_strInitBKText(u"KestrovaX 3.2") {
    InitializeIIDs(&DIID__DKestrovaX, &DIID__DKestrovaXEvents);
}

CKestrovaXCtrl::~CKestrovaXCtrl() {
    // A control whose window never went the usual way still lets its form go.
    if (m_pForm || m_bWindowCounted) ReleaseForm();
    if (CKestrovaXApp* app = CKestrovaXApp::Current()) {
        const int at = app->m_lsControls.IndexOf(this);
        if (at >= 0) app->m_lsControls.Delete(at, 1);
    }
}

DWORD CKestrovaXCtrl::GetControlFlags() {
    return COleControl::GetControlFlags() | canOptimizeDraw;
}

IDispatch* CKestrovaXCtrl::Self() {
    return GetIDispatch(FALSE);
}

namespace {
constexpr DISPID kEvInitialize = 16;
} // namespace

int CKestrovaXCtrl::OnCreate(LPCREATESTRUCTW cs) {
    XeSetUpControlModule();
    if (COleControl::OnCreate(cs) == -1) return -1;
    if (CKestrovaXApp* app = CKestrovaXApp::Current(); app && !m_bWindowCounted) {
        // One hook for the module, on the thread of its first control window.
        if (!app->m_hMessageHook)
            app->m_hMessageHook =
                SetWindowsHookExW(WH_GETMESSAGE, MessageHook, app->m_hInstance, GetCurrentThreadId());
        ++app->m_nControlWindows;
        m_bWindowCounted = TRUE;
    }
    if (AmbientUserMode()) {
        // A host without a main window of its own gets the control's form for one, so
        // the framework's boxes and modal loops have an owner.
        if (CKestrovaXApp* app = CKestrovaXApp::Current();
            app && (!app->m_pMainWnd || !::IsWindow(app->m_pMainWnd->m_hWnd)))
            app->AttachMainWindow(m_hWnd);
        m_bCreated = TRUE;
        // The host may name its own window here; anything that names none is ignored.
        LONG hostWindow = 0;
        FireEvent(kEvInitialize, VTS_PI4, &hostWindow);
        const HWND named = (HWND)(INT_PTR)hostWindow;
        if (named && ::IsWindow(named)) m_hHostHWnd = named;
        OnActivateInPlace(TRUE, nullptr);
        if (m_bRunPending) DoRun();
    }
    return 0;
}

void CKestrovaXCtrl::OnDestroy() {
    ReleaseForm();
    OnActivateInPlace(FALSE, nullptr);
    CWnd::OnDestroy();
}

LRESULT CKestrovaXCtrl::OnReleaseForm(WPARAM, LPARAM) {
    ReleaseForm();
    return 0;
}

// ---- saving and restoring

// The QuickTabs values travel as text and go through their puts when they arrive; a
// save writes what they are now.
void CKestrovaXCtrl::DoPropExchange(CPropExchange* px) {
    ExchangeVersion(px, kKestrovaControlVersion, TRUE);
    COleControl::DoPropExchange(px);
    auto text = [&](LPCWSTR name, Xe_WString& member, LPCWSTR def) {
        std::u16string value = U16(member);
        PX_String(px, name, value, def);
        if (px->IsLoading()) member = Xe(value);
    };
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
    text(u"InitBKText", m_strInitBKText, u"KestrovaX 3.2");
    PX_Bool(px, u"EnableScroll", m_bEnableScroll, TRUE);

    m_quickTabs.Exchange(px);
}

Xe_WString CKestrovaXCtrl::DecodeSiteKey(const Xe_WString& siteKey) {
    const Xe_Buffer bytes = siteKey.DecodeBase64(0);
    const BYTE* p = bytes.GetPtr(0);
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
    return (LONG)(INT_PTR)m_hHostHWnd;
}

void CKestrovaXCtrl::SetHostHWnd(LONG value) {
    const HWND hwnd = (HWND)(INT_PTR)value;
    if (hwnd && ::IsWindow(hwnd)) m_hHostHWnd = hwnd;
    SetModifiedFlag();
}

std::u16string CKestrovaXCtrl::GetComponentPath() {
    return U16(m_strComponentPath);
}

void CKestrovaXCtrl::SetComponentPath(LPCOLESTR value) {
    Xe_WString path = Xe(value);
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
    if (IsInHtmlDocument()) return nullptr;
    return SysAllocStringLen(m_strExeValue.IsEmpty() ? u"" : (const WCHAR*)m_strExeValue,
                             (UINT)m_strExeValue.GetLength());
}

void CKestrovaXCtrl::SetExeValue(LPCOLESTR value) {
    if (IsInHtmlDocument()) return;
    m_strExeValue = Xe(value);
    SetModifiedFlag();
}
