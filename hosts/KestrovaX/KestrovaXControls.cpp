// Identity, registration and creation of the module's controls and page.
#include "hosts/KestrovaX/KestrovaXControls.h"

#include <xeport/comreg.h>
#include <xeport/msgbox.h>
#include <xeport/olectl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>

#include "hosts/KestrovaX/KestrovaXApp.h"
#include "hosts/KestrovaX/KestrovaXIds.h"
#include "hosts/KestrovaX/KestrovaXResource.h"
#include "hosts/KestrovaX/XeAxDom.h"
#include "XePlatformLib/Xe_AxDispatch.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_ContainerList.h"
#include "XePlatformLib/Xe_ImageItem.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XePlatformLib/Xe_Registry.h"

BOOL XeUpdateControlRegistry(COleObjectFactory& factory, BOOL bRegister, UINT typeName, UINT bitmap,
                             DWORD misc) {
    return XeUpdateControlRegistryPerUser(factory, bRegister, typeName, bitmap, misc, LIBID_KESTROVAXLib,
                                          KESTROVAXLib_Major, KESTROVAXLib_Minor);
}

void XeSetUpControlModule() {
    if (CKestrovaXApp* app = CKestrovaXApp::Current()) app->InitModuleOnce();
}

IPictureDisp* XeBitmapPicture(HBITMAP bitmap) {
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.picType = PICTYPE_BITMAP;
    desc.bmp.hbitmap = bitmap;
    IPictureDisp* picture = nullptr;
    if (FAILED(OleCreatePictureIndirect(&desc, IID_IPictureDisp, FALSE, (void**)&picture))) return nullptr;
    return picture;
}

BOOL XePictureHandle(LPDISPATCH picture, HBITMAP& bitmap) {
    bitmap = nullptr;
    if (!picture) return FALSE;
    VARIANT handle;
    VariantInit(&handle);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    if (FAILED(picture->Invoke(DISPID_PICT_HANDLE, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_PROPERTYGET,
                               &none, &handle, nullptr, nullptr)))
        return FALSE;
    LONGLONG value = 0;
    BOOL read = TRUE;
    switch (V_VT(&handle)) {
    case VT_I4:
        value = V_I4(&handle);
        break;
    case VT_I2:
        value = V_I2(&handle);
        break;
    case VT_I8:
        value = handle.llVal;
        break;
    default:
        read = FALSE;
    }
    VariantClear(&handle);
    bitmap = (HBITMAP)(INT_PTR)value;
    return read;
}

// ---- the application control

namespace {

const char kPSource[] = "KestrovaPCtl";
const WCHAR kModuleName[] = u"Kestrova";

constexpr int kImageNotMade = (int)0x83b03040;
constexpr int kImageNotDeleted = (int)0x83b03041;
// The longest alert text shown whole.
constexpr int kAlertLimit = 4096;

enum : DISPID {
    kPLoadStarted = 1,
    kPLock = 2,
    kPAddLogView = 3,
    kPCommunication = 4,
    kPShowTitleBar = 5,
    kPLoadCompleted = 6,
    kPLoadMenu = 7,
    kPMDIInfo = 8,
    kPPlatformError = 9,
    kPShowStatusBar = 10,
    kPDockInfo = 11,
    kPNewWindow = 12,
    kPNewWindowEx = 13,
    kPJobCompleted = 14,
    kPOpen = 15,
    kPDialog = 16,
    kPExitApplication = 17,
    kPArrangeWindow = 18,
    kPEnableMenuItem = 19,
    kPGetPosition = 20,
    kPSetPosition = 21,
    kPSetWindowPosition = 22,
    kPGetPlatformInfo = 23,
    kPGetTitle = 24,
    kPSetTitle = 25,
    kPUserNotify = 26,
    kPChangedGlobalInfo = 27,
    kPBeforeExitApplication = 29,
    kPAddFrame = 30,
    kPAddFrameEx = 31,
};

const WCHAR* P(const Xe_WString& s) {
    return s.IsEmpty() ? u"" : (const WCHAR*)s;
}

Xe_WString PX(LPCOLESTR s) {
    return Xe_WString(s ? s : u"");
}

std::u16string PU(const Xe_WString& s) {
    return s.IsEmpty() ? std::u16string() : std::u16string((const WCHAR*)s, (size_t)s.GetLength());
}

Xe_WString ValueText(const Xe_Variant& value) {
    return value.ToString();
}

// The application's window events a host may raise by name.
int WindowEventOf(const Xe_WString& name) {
    static const struct {
        const char16_t* name;
        int id;
    } kEvents[] = {{u"OnCopyData", 99927}, {u"OnActivate", 99922}, {u"OnDeActivate", 99923},
                   {u"OnDetectLaunchingBrowser", 99929}, {u"OnSize", 99921}, {u"OnKeyDown", 99904},
                   {u"OnMove", 99924}};
    for (const auto& e : kEvents)
        if (name.CompareNoCase(e.name) == 0) return e.id;
    return -1;
}

constexpr int kOnKeyDown = 99904;

} // namespace

IMPLEMENT_DYNCREATE(CKestrovaPCtrl, COleControl)
IMPLEMENT_OLECREATE_EX_ID(CKestrovaPCtrl, KESTROVAP_PROGID, CLSID_KestrovaP)
IMPLEMENT_OLETYPELIB(CKestrovaPCtrl, LIBID_KESTROVAXLib, KESTROVAXLib_Major, KESTROVAXLib_Minor)
IMPLEMENT_OLECTLTYPE(CKestrovaPCtrl, IDS_KESTROVAP, kKestrovaPOleMisc)

BEGIN_MESSAGE_MAP(CKestrovaPCtrl, COleControl)
ON_WM_CREATE()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CKestrovaPCtrl, COleControl)
DISP_FUNCTION_ID(CKestrovaPCtrl, "GetConnectionGroupInfo", 1, GetConnectionGroupInfo, VT_DISPATCH, VTS_BSTR)
DISP_FUNCTION_ID(CKestrovaPCtrl, "CreateBitmap", 2, CreateBitmap, VT_DISPATCH, VTS_BSTR VTS_BSTR)
DISP_FUNCTION_ID(CKestrovaPCtrl, "DestroyBitmap", 3, DestroyBitmap, VT_BOOL, VTS_BSTR VTS_DISPATCH)
DISP_FUNCTION_ID(CKestrovaPCtrl, "GetMenu", 4, GetMenu, VT_DISPATCH, VTS_BSTR)
DISP_FUNCTION_ID(CKestrovaPCtrl, "CallScript", 5, CallScript, VT_BOOL, VTS_BSTR VTS_BSTR)
DISP_FUNCTION_ID(CKestrovaPCtrl, "AddChildForm", 6, AddChildForm, VT_EMPTY, VTS_BSTR VTS_I4)
DISP_FUNCTION_ID(CKestrovaPCtrl, "GetColorValue", 7, GetColorValue, VT_I4, VTS_BSTR VTS_BSTR VTS_BOOL)
DISP_FUNCTION_ID(CKestrovaPCtrl, "InitSession", 8, InitSession, VT_EMPTY, VTS_BSTR VTS_I4)
DISP_FUNCTION_ID(CKestrovaPCtrl, "Exit", 9, Exit, VT_BOOL, VTS_BSTR)
DISP_FUNCTION_ID(CKestrovaPCtrl, "CloseSession", 10, CloseSession, VT_EMPTY, VTS_BSTR)
DISP_FUNCTION_ID(CKestrovaPCtrl, "IsLoadedPlatformGlobal", 11, IsLoadedPlatformGlobal, VT_BOOL,
                 VTS_BSTR VTS_BSTR)
DISP_FUNCTION_ID(CKestrovaPCtrl, "GetStartXML", 12, GetStartXML, VT_BSTR, VTS_BSTR)
DISP_FUNCTION_ID(CKestrovaPCtrl, "SetGlobalVariableValue", 13, SetGlobalVariableValue, VT_BOOL,
                 VTS_BSTR VTS_BSTR VTS_BSTR)
DISP_FUNCTION_ID(CKestrovaPCtrl, "GetGlobalVariableValue", 14, GetGlobalVariableValue, VT_BSTR,
                 VTS_BSTR VTS_BSTR)
DISP_FUNCTION_ID(CKestrovaPCtrl, "BeforeExit", 15, BeforeExit, VT_BOOL, VTS_BSTR)
DISP_FUNCTION_ID(CKestrovaPCtrl, "CallEvent", 16, CallEvent, VT_EMPTY, VTS_BSTR VTS_BSTR VTS_VARIANT)
DISP_FUNCTION_ID(CKestrovaPCtrl, "ReservedMethod", 17, ReservedMethod, VT_I4,
                 VTS_BSTR VTS_VARIANT VTS_PVARIANT)
DISP_FUNCTION_ID(CKestrovaPCtrl, "GetPlatformOleControl", 18, GetPlatformOleControl, VT_UNKNOWN, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CKestrovaPCtrl, COleControl)
EVENT_CUSTOM_ID("LoadStarted", 1, FireLoadStarted, VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_BSTR)
EVENT_CUSTOM_ID("Lock", 2, FireLock, VTS_DISPATCH VTS_BOOL)
EVENT_CUSTOM_ID("AddLogView", 3, FireAddLogView, VTS_DISPATCH VTS_BSTR)
EVENT_CUSTOM_ID("Communication", 4, FireCommunication, VTS_DISPATCH VTS_BOOL)
EVENT_CUSTOM_ID("ShowTitleBar", 5, FireShowTitleBar, VTS_DISPATCH VTS_BOOL)
EVENT_CUSTOM_ID("LoadCompleted", 6, FireLoadCompleted, VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_BSTR)
EVENT_CUSTOM_ID("LoadMenu", 7, FireLoadMenu, VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_BSTR)
EVENT_CUSTOM_ID("MDIInfo", 8, FireMDIInfo, VTS_DISPATCH)
EVENT_CUSTOM_ID("PlatformError", 9, FirePlatformError, VTS_DISPATCH VTS_I4 VTS_BSTR)
EVENT_CUSTOM_ID("ShowStatusBar", 10, FireShowStatusBar, VTS_DISPATCH VTS_BOOL)
EVENT_CUSTOM_ID("DockInfo", 11, FireDockInfo, VTS_DISPATCH)
EVENT_CUSTOM_ID("NewWindow", 12, FireNewWindow,
                VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_I4 VTS_I4 VTS_I4 VTS_I4
                    VTS_PBOOL VTS_PI4)
EVENT_CUSTOM_ID("NewWindowEx", 13, FireNewWindowEx,
                VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_I4 VTS_I4
                    VTS_I4 VTS_I4 VTS_PBOOL VTS_PI4)
EVENT_CUSTOM_ID("JobCompleted", 14, FireJobCompleted, VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_BSTR)
EVENT_CUSTOM_ID("Open", 15, FireOpen,
                VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_BSTR VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_PBOOL
                    VTS_PI4)
EVENT_CUSTOM_ID("Dialog", 16, FireDialog,
                VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_BSTR VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_PVARIANT
                    VTS_PBOOL)
EVENT_CUSTOM_ID("ExitApplication", 17, FireExitApplication, VTS_NONE)
EVENT_CUSTOM_ID("ArrangeWindow", 18, FireArrangeWindow, VTS_DISPATCH VTS_BSTR)
EVENT_CUSTOM_ID("EnableMenuItem", 19, FireEnableMenuItem, VTS_BSTR VTS_BOOL)
EVENT_CUSTOM_ID("GetPosition", 20, FireGetPosition, VTS_BSTR VTS_PI4)
EVENT_CUSTOM_ID("SetPosition", 21, FireSetPosition, VTS_BSTR VTS_I4)
EVENT_CUSTOM_ID("SetWindowPosition", 22, FireSetWindowPosition, VTS_I4 VTS_I4 VTS_I4 VTS_I4)
EVENT_CUSTOM_ID("GetPlatformInfo", 23, FireGetPlatformInfo, VTS_BSTR VTS_BSTR VTS_PBSTR)
EVENT_CUSTOM_ID("GetTitle", 24, FireGetTitle, VTS_PBSTR)
EVENT_CUSTOM_ID("SetTitle", 25, FireSetTitle, VTS_BSTR)
EVENT_CUSTOM_ID("UserNotify", 26, FireUserNotify, VTS_I4 VTS_BSTR)
EVENT_CUSTOM_ID("ChangedGlobalInfo", 27, FireChangedGlobalInfo, VTS_BSTR VTS_BSTR)
EVENT_CUSTOM_ID("ReservedEvent", 28, FireReservedEvent, VTS_BSTR VTS_VARIANT VTS_PVARIANT)
EVENT_CUSTOM_ID("BeforeExitApplication", 29, FireBeforeExitApplication, VTS_PBOOL)
EVENT_CUSTOM_ID("AddFrame", 30, FireAddFrame,
                VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_BSTR VTS_I4 VTS_I4
                    VTS_BSTR VTS_PBOOL VTS_PI4)
EVENT_CUSTOM_ID("AddFrameEx", 31, FireAddFrameEx,
                VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_I4 VTS_I4 VTS_I4 VTS_I4
                    VTS_BSTR VTS_I4 VTS_I4 VTS_BSTR VTS_PBOOL VTS_PI4)
END_EVENT_MAP()

CKestrovaPCtrl::CKestrovaPCtrl() {
    InitializeIIDs(&DIID__DKestrovaP, &DIID__DKestrovaPEvents);
}

CKestrovaPCtrl::~CKestrovaPCtrl() {
    if (Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng()) manager->SetRemoveEventHandler(this);
}

DWORD CKestrovaPCtrl::GetControlFlags() {
    return COleControl::GetControlFlags() | windowlessActivate;
}

void CKestrovaPCtrl::DoPropExchange(CPropExchange* px) {
    ExchangeVersion(px, kKestrovaControlVersion);
    COleControl::DoPropExchange(px);
}

void CKestrovaPCtrl::OnDraw(HDC dc, const RECT& bounds, const RECT&) {
    RECT r = bounds;
    ::FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
    SetBkColor(dc, GetSysColor(COLOR_MENU));
    DrawTextW(dc, u"Kestrova PlatformX 3.2", -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_CENTER | DT_VCENTER);
}

int CKestrovaPCtrl::OnCreate(LPCREATESTRUCTW cs) {
    XeSetUpControlModule();
    return COleControl::OnCreate(cs);
}

BOOL CKestrovaPCtrl::CKestrovaPCtrlFactory::UpdateRegistry(BOOL bRegister) {
    return XeUpdateControlRegistry(*this, bRegister, IDS_KESTROVAP, IDB_KESTROVAP, kKestrovaPOleMisc);
}

Xe_PlatformGlobal* CKestrovaPCtrl::Application(LPCOLESTR startXML) {
    Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng();
    Xe_PlatformGlobal* global = manager ? manager->GetPlatformGlobal(PX(startXML), Identity()) : nullptr;
    if (global) global->SetEventHandler(this);
    return global;
}

Xe_WString CKestrovaPCtrl::StartXMLOfKey(const Xe_WString& key, bool askRunning) {
    Xe_WString text;
    CRegistry registry;
    const Xe_WString path = Xe_WString(KESTROVA_SETTINGS_KEY) + key;
    if (registry.OpenKey(CRegistry::currentUser, P(path))) registry.GetValue(u"StartXML", text);
    if (text.IsEmpty() && askRunning)
        if (Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng()) manager->GetStartXML(key, text, nullptr);
    return text;
}

void CKestrovaPCtrl::RaiseError(Xe_PlatformGlobal* global, int code, const Xe_WString& argument, int line) {
    if (!global) return;
    Xe_Result result;
    result.AddMsg(code, kPSource, line, P(argument), (const WCHAR*)nullptr);
    global->FireOnError(Xe_WString(kModuleName), result);
}

// ---- methods

LPDISPATCH CKestrovaPCtrl::GetConnectionGroupInfo(LPCOLESTR startXML) {
    Xe_PlatformGlobal* global = Application(startXML);
    if (!global) return nullptr;
    for (int i = 0, n = global->m_startDocument.Count(); i < n; ++i) {
        const Xe_DOMElement* node = global->m_startDocument.GetItem(i);
        if (node && node->GetTag().CompareNoCase(u"ConnectGroup") == 0)
            return CXeAxDom::Create(node)->GetDispatch();
    }
    return nullptr;
}

LPDISPATCH CKestrovaPCtrl::CreateBitmap(LPCOLESTR startXML, LPCOLESTR imageId) {
    Xe_PlatformGlobal* global = Application(startXML);
    if (!global) return nullptr;
    Xe_ImageItemList* images = global->GetImageList();
    const HBITMAP bitmap = images ? images->CreateBitmap(PX(imageId)) : nullptr;
    if (!bitmap) {
        RaiseError(global, kImageNotMade, PX(imageId), __LINE__);
        return nullptr;
    }
    IPictureDisp* picture = XeBitmapPicture(bitmap);
    // Nobody would give the bitmap back.
    if (!picture) images->DestroyBitmap(bitmap);
    return picture;
}

BOOL CKestrovaPCtrl::DestroyBitmap(LPCOLESTR startXML, LPDISPATCH picture) {
    if (!picture) return TRUE;
    HBITMAP bitmap = nullptr;
    if (!XePictureHandle(picture, bitmap)) {
        picture->Release();
        return FALSE;
    }
    if (bitmap) {
        Xe_PlatformGlobal* global = Application(startXML);
        Xe_ImageItemList* images = global ? global->GetImageList() : nullptr;
        if (!images || !images->DestroyBitmap(bitmap)) {
            RaiseError(global, kImageNotDeleted, Xe_WString(u"DestroyBitmap"), __LINE__);
            picture->Release();
            return FALSE;
        }
    }
    picture->Release();
    return TRUE;
}

LPDISPATCH CKestrovaPCtrl::GetMenu(LPCOLESTR startXML) {
    Xe_PlatformGlobal* global = Application(startXML);
    return CXeAxDom::Create(global ? global->m_pMenu : nullptr)->GetDispatch();
}

BOOL CKestrovaPCtrl::CallScript(LPCOLESTR startXML, LPCOLESTR expression) {
    if (Xe_PlatformGlobal* global = Application(startXML)) {
        Xe_Variant value;
        global->CallScript(PX(expression), value);
    }
    return TRUE;
}

void CKestrovaPCtrl::AddChildForm(LPCOLESTR startXML, LONG number) {
    Xe_PlatformGlobal* global = Application(startXML);
    Xe_Container* child = XeContainerFromNumber(number);
    if (!global || !child || !Xe_Object::IsValid(child)) return;
    child->SetParentCtx(global);
    child->SetOwnerContainer(global);
    if (global->GetWindowList().FindContainer(child) >= 0) return;
    global->GetWindowList().Add(child);
    if (global->m_hostForms.FindContainer(child) < 0) global->m_hostForms.Add(child);
}

LONG CKestrovaPCtrl::GetColorValue(LPCOLESTR startXML, LPCOLESTR color, BOOL rgb) {
    Xe_PlatformGlobal* global = Application(startXML);
    return ::GetColorValue(color ? color : u"", rgb ? 1 : 0, global);
}

void CKestrovaPCtrl::InitSession(LPCOLESTR startXML, LONG flag) {
    if (Xe_PlatformGlobal* global = Application(startXML)) global->InitSession((int)flag);
}

BOOL CKestrovaPCtrl::Exit(LPCOLESTR startXML) {
    Xe_PlatformGlobal* global = Application(startXML);
    return global && global->Exit() ? TRUE : FALSE;
}

void CKestrovaPCtrl::CloseSession(LPCOLESTR startXML) {
    if (Xe_PlatformGlobal* global = Application(startXML)) global->CloseSession();
}

BOOL CKestrovaPCtrl::IsLoadedPlatformGlobal(LPCOLESTR key, LPCOLESTR startXML) {
    Xe_WString text = PX(startXML);
    if (text.IsEmpty()) text = StartXMLOfKey(PX(key), true);
    Xe_PlatformGlobal* global = Application(P(text));
    if (!global || !global->IsReady()) return FALSE;
    global->FireLoadPlatformGlobal();
    return TRUE;
}

std::u16string CKestrovaPCtrl::GetStartXML(LPCOLESTR key) {
    return PU(StartXMLOfKey(PX(key), true));
}

BOOL CKestrovaPCtrl::SetGlobalVariableValue(LPCOLESTR startXML, LPCOLESTR id, LPCOLESTR value) {
    if (Xe_PlatformGlobal* global = Application(startXML)) global->SetCtxVar(PX(id), Xe_Variant(PX(value)), 1);
    return TRUE;
}

std::u16string CKestrovaPCtrl::GetGlobalVariableValue(LPCOLESTR startXML, LPCOLESTR id) {
    Xe_PlatformGlobal* global = Application(startXML);
    Xe_Variant value;
    if (!global || global->GetCtxVar(PX(id), nullptr, &value) != 0) return std::u16string();
    return PU(value.ToString());
}

BOOL CKestrovaPCtrl::BeforeExit(LPCOLESTR startXML) {
    Xe_PlatformGlobal* global = Application(startXML);
    return global && global->BeforeExit() ? TRUE : FALSE;
}

void CKestrovaPCtrl::CallEvent(LPCOLESTR startXML, LPCOLESTR eventName, const VARIANT& args) {
    Xe_PlatformGlobal* global = Application(startXML);
    if (!global) return;
    VARIANT copy;
    VariantInit(&copy);
    if (FAILED(VariantCopyInd(&copy, &args))) return;
    Xe_Variant value;
    ComVariantToXeVariant(global, nullptr, copy, value);
    VariantClear(&copy);
    // Only a list of arguments raises anything.
    if (value.vt != XE_VAR_ARRAY || !value.GetConstArray()) return;
    const int id = WindowEventOf(PX(eventName));
    if (id < 0) return;
    Xe_VariantList list = *value.GetConstArray();
    if (id == kOnKeyDown && list.Count() > 0) {
        Xe_Variant self;
        self.SetObject(global, global, global);
        list.Set(0, self, 0);
    }
    Xe_Variant result;
    const LONG code = global->FireGlobalEvent(id, &list, &result);
    if (code < 0 && Xe_Object::IsValid(global)) {
        Xe_Result error;
        error.AddMsg((int)code, kPSource, __LINE__, (const WCHAR*)nullptr);
        global->FireOnError(Xe_WString(kModuleName), error);
    }
}

LONG CKestrovaPCtrl::ReservedMethod(LPCOLESTR, const VARIANT&, VARIANT*) {
    return (LONG)E_NOTIMPL;
}

// The host keeps what it is handed as an automation result, so the identity goes out
// with a reference of its own.
LPUNKNOWN CKestrovaPCtrl::GetPlatformOleControl() {
    IUnknown* self = GetControllingUnknown();
    self->AddRef();
    return self;
}

// ---- the platform's notifications

void CKestrovaPCtrl::OnBeforeNavigate(Xe_WString kind, Xe_WString url, Xe_WString resolvedUrl) {
    FireEvent(kPLoadStarted, VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_BSTR, Self(), P(kind), P(url), P(resolvedUrl));
}

void CKestrovaPCtrl::OnLoadCompleted(Xe_WString kind, Xe_WString url, Xe_WString resolvedUrl) {
    FireEvent(kPLoadCompleted, VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_BSTR, Self(), P(kind), P(url),
              P(resolvedUrl));
}

void CKestrovaPCtrl::OnNavigateComplete(Xe_WString kind, Xe_WString url, Xe_WString resolvedUrl) {
    FireEvent(kPJobCompleted, VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_BSTR, Self(), P(kind), P(url),
              P(resolvedUrl));
}

void CKestrovaPCtrl::OnLoadFail(Xe_WString, Xe_WString, Xe_Result result) {
    if (result.Count() == 0) result.AddMsg(result.GetLastCode(), kPSource, __LINE__, (const WCHAR*)nullptr);
    Xe_WString text;
    Xe_MsgView view;
    view.GetMsgStr(XeGetLocaleCP(), text, &result, 2, u':', 0, 0);
    OnError(result.GetLastCode(), text);
}

// A wait the platform asks for shows at once; otherwise the thread's wait count rises
// for the time of the transfer.
void CKestrovaPCtrl::OnCommunication(int start, int waitRequest) {
    FireEvent(kPCommunication, VTS_DISPATCH VTS_BOOL, Self(), (BOOL)start);
    const HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    if (start) {
        if (waitRequest == 1) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
            return;
        }
        ::SetCursor(arrow);
        BeginWaitCursor();
        return;
    }
    ::SetCursor(arrow);
    EndWaitCursor();
    if (waitRequest == 1) ::SetCursor(arrow);
}

void CKestrovaPCtrl::OnLock(int lock) {
    FireEvent(kPLock, VTS_DISPATCH VTS_BOOL, Self(), (BOOL)lock);
}

void CKestrovaPCtrl::OnClose(Xe_Form*) {}

void CKestrovaPCtrl::OnClosing(int*) {}

void CKestrovaPCtrl::OnExitApplication() {
    FireEvent(kPExitApplication, VTS_NONE);
}

void CKestrovaPCtrl::OnError(int code, Xe_WString message) {
    FireEvent(kPPlatformError, VTS_DISPATCH VTS_I4 VTS_BSTR, Self(), (LONG)code, P(message));
}

void CKestrovaPCtrl::OnAddLog(Xe_WString text, int) {
    FireEvent(kPAddLogView, VTS_DISPATCH VTS_BSTR, Self(), P(text));
}

LONG CKestrovaPCtrl::OnCapture(int) {
    return 0;
}

void CKestrovaPCtrl::OnShowStatusBar(int show) {
    FireEvent(kPShowStatusBar, VTS_DISPATCH VTS_BOOL, Self(), (BOOL)show);
}

void CKestrovaPCtrl::OnShowTitleBar(int show) {
    FireEvent(kPShowTitleBar, VTS_DISPATCH VTS_BOOL, Self(), (BOOL)show);
}

void CKestrovaPCtrl::OnFormSize(Xe_Form*, int, int, int) {}

void CKestrovaPCtrl::FireElement(DISPID event, const Xe_DOMElement* element) {
    CXeAxDom* dom = CXeAxDom::Create(element);
    FireEvent(event, VTS_DISPATCH, dom->GetDispatch());
    dom->GetDispatch()->Release();
}

void CKestrovaPCtrl::OnLoadMenu(const Xe_DOMElement* menu, Xe_WString url, Xe_WString fullUrl, Xe_WString font) {
    CXeAxDom* dom = CXeAxDom::Create(menu);
    FireEvent(kPLoadMenu, VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_BSTR, dom->GetDispatch(), P(url), P(fullUrl),
              P(font));
    dom->GetDispatch()->Release();
}

void CKestrovaPCtrl::OnFormMenu(const Xe_DOMElement*) {}

void CKestrovaPCtrl::OnMDIInfo(const Xe_DOMElement* info) {
    FireElement(kPMDIInfo, info);
}

void CKestrovaPCtrl::OnDockInfo(const Xe_DOMElement* dockBars) {
    FireElement(kPDockInfo, dockBars);
}

void CKestrovaPCtrl::OnUnloadMenu() {}

void CKestrovaPCtrl::OnDialog(Xe_Form* form, Xe_WString url, Xe_WString argument, int width, int height,
                              Xe_WString openStyle, int left, int top, Xe_Variant& result) {
    VARIANT answer;
    VariantInit(&answer);
    BOOL handled = FALSE;
    FireEvent(kPDialog,
              VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_BSTR VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_PVARIANT VTS_PBOOL,
              Self(), P(url), P(argument), P(openStyle), (LONG)left, (LONG)top, (LONG)width, (LONG)height,
              &answer, &handled);
    if (!handled)
        result = (LONG)1;
    else if (V_VT(&answer) != VT_EMPTY)
        ComVariantToXeVariant(form, nullptr, answer, result);
    VariantClear(&answer);
}

LONG CKestrovaPCtrl::OnOpen(Xe_Form*, Xe_WString url, Xe_WString argument, int width, int height,
                            Xe_WString openStyle, int left, int top, Xe_Variant& result) {
    BOOL handled = FALSE;
    LONG answer = 0;
    FireEvent(kPOpen, VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_BSTR VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_PBOOL VTS_PI4,
              Self(), P(url), P(argument), P(openStyle), (LONG)left, (LONG)top, (LONG)width, (LONG)height,
              &handled, &answer);
    result = handled ? answer : (LONG)1;
    return 0;
}

LONG CKestrovaPCtrl::OnNewWindow(Xe_Form*, Xe_WString windowId, Xe_WString url, Xe_WString argument, int width,
                                 int height, Xe_WString openStyle, int left, int top, Xe_Variant& result) {
    BOOL handled = FALSE;
    LONG answer = 0;
    FireEvent(kPNewWindow,
              VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_PBOOL VTS_PI4,
              Self(), P(windowId), P(url), P(argument), P(openStyle), (LONG)left, (LONG)top, (LONG)width,
              (LONG)height, &handled, &answer);
    result = answer;
    return handled ? 0 : -1;
}

LONG CKestrovaPCtrl::OnNewWindowEx(Xe_Form*, Xe_WString windowId, Xe_WString startUrl, Xe_WString sessionUrl,
                                   Xe_WString url, Xe_WString argument, int width, int height,
                                   Xe_WString openStyle, int left, int top, Xe_Variant& result) {
    BOOL handled = FALSE;
    LONG answer = 0;
    FireEvent(kPNewWindowEx,
              VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_I4 VTS_I4 VTS_I4 VTS_I4
                  VTS_PBOOL VTS_PI4,
              Self(), P(windowId), P(startUrl), P(sessionUrl), P(url), P(argument), P(openStyle), (LONG)left,
              (LONG)top, (LONG)width, (LONG)height, &handled, &answer);
    result = answer;
    return handled ? 0 : -1;
}

LONG CKestrovaPCtrl::OnArrangeWindow(Xe_Form*, Xe_WString arrangeStyle) {
    FireEvent(kPArrangeWindow, VTS_DISPATCH VTS_BSTR, Self(), P(arrangeStyle));
    return 0;
}

void CKestrovaPCtrl::OnEnableMenuItem(Xe_Form*, Xe_WString itemId, int enabled) {
    FireEvent(kPEnableMenuItem, VTS_BSTR VTS_BOOL, P(itemId), (BOOL)enabled);
}

LONG CKestrovaPCtrl::OnGetPosition(Xe_WString name) {
    LONG value = 0;
    FireEvent(kPGetPosition, VTS_BSTR VTS_PI4, P(name), &value);
    return value;
}

void CKestrovaPCtrl::OnSetPosition(Xe_WString name, int value) {
    FireEvent(kPSetPosition, VTS_BSTR VTS_I4, P(name), (LONG)value);
}

void CKestrovaPCtrl::OnGetTitle(Xe_Variant& result) {
    BSTR title = nullptr;
    FireEvent(kPGetTitle, VTS_PBSTR, &title);
    result = Xe_WString(title ? (const WCHAR*)title : u"");
    SysFreeString(title);
}

void CKestrovaPCtrl::OnSetTitle(Xe_WString title) {
    FireEvent(kPSetTitle, VTS_BSTR, P(title));
}

LONG CKestrovaPCtrl::OnSetWindowPosition(int left, int top, int width, int height) {
    FireEvent(kPSetWindowPosition, VTS_I4 VTS_I4 VTS_I4 VTS_I4, (LONG)left, (LONG)top, (LONG)width, (LONG)height);
    return 1;
}

LONG CKestrovaPCtrl::OnGetPlatformInfo(const Xe_Variant& type, const Xe_Variant& subType, Xe_Variant& result) {
    BSTR answer = nullptr;
    FireEvent(kPGetPlatformInfo, VTS_BSTR VTS_BSTR VTS_PBSTR, P(ValueText(type)), P(ValueText(subType)), &answer);
    result = Xe_WString(answer ? (const WCHAR*)answer : u"");
    SysFreeString(answer);
    return 1;
}

void CKestrovaPCtrl::OnUserNotify(int id, const WCHAR* message) {
    FireEvent(kPUserNotify, VTS_I4 VTS_BSTR, (LONG)id, message ? message : u"");
}

LONG CKestrovaPCtrl::OnCallEvent(XE_SENDMSG& message, Xe_Container* container) {
    // The application's own script calls come from the application itself.
    Xe_PlatformGlobal* global = container ? container->GetPlatformGlobal() : nullptr;
    if (!global) global = dynamic_cast<Xe_PlatformGlobal*>(container);
    return global ? global->FireCallbackEvent(message) : -1;
}

LONG CKestrovaPCtrl::OnAlert(Xe_WString, Xe_WString message) {
    Xe_WString text = message;
    if (text.GetLength() > kAlertLimit) text = text.Left(kAlertLimit) + u"...";
    MessageBoxW(::GetActiveWindow(), P(text), nullptr, MB_ICONINFORMATION);
    return 0;
}

LONG CKestrovaPCtrl::OnConfirm(Xe_WString, Xe_WString message, Xe_Variant& result) {
    const int answer = MessageBoxW(::GetActiveWindow(), P(message), nullptr, MB_ICONINFORMATION | MB_OKCANCEL);
    result = (LONG)(answer == IDOK ? 1 : 0);
    return 0;
}

void CKestrovaPCtrl::OnChangedGlobalInfo(Xe_WString kind, Xe_WString value) {
    FireEvent(kPChangedGlobalInfo, VTS_BSTR VTS_BSTR, P(kind), P(value));
}

void CKestrovaPCtrl::OnBeforeClose(int*) {}

void CKestrovaPCtrl::OnBeforeExitApplication(int* flag) {
    BOOL allowed = TRUE;
    FireEvent(kPBeforeExitApplication, VTS_PBOOL, &allowed);
    if (flag) *flag = allowed ? 1 : 0;
}

LONG CKestrovaPCtrl::OnAddFrame(Xe_Form*, Xe_WString frameId, Xe_WString initialUrl, int left, int top, int width,
                                int height, Xe_WString align, int index, int subIndex, Xe_WString style,
                                Xe_Variant& result) {
    BOOL handled = FALSE;
    LONG answer = 0;
    FireEvent(kPAddFrame,
              VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_BSTR VTS_I4 VTS_I4 VTS_BSTR VTS_PBOOL
                  VTS_PI4,
              Self(), P(frameId), P(initialUrl), (LONG)left, (LONG)top, (LONG)width, (LONG)height, P(align),
              (LONG)index, (LONG)subIndex, P(style), &handled, &answer);
    result = answer;
    return handled ? 0 : -1;
}

LONG CKestrovaPCtrl::OnAddFrameEx(Xe_Form*, Xe_WString frameId, Xe_WString startUrl, Xe_WString sessionUrl,
                                  Xe_WString initialUrl, int left, int top, int width, int height,
                                  Xe_WString align, int index, int subIndex, Xe_WString style,
                                  Xe_Variant& result) {
    BOOL handled = FALSE;
    LONG answer = 0;
    FireEvent(kPAddFrameEx,
              VTS_DISPATCH VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_BSTR VTS_I4 VTS_I4
                  VTS_BSTR VTS_PBOOL VTS_PI4,
              Self(), P(frameId), P(startUrl), P(sessionUrl), P(initialUrl), (LONG)left, (LONG)top, (LONG)width,
              (LONG)height, P(align), (LONG)index, (LONG)subIndex, P(style), &handled, &answer);
    result = answer;
    return handled ? 0 : -1;
}

// ---- the property page

IMPLEMENT_DYNCREATE(CKestrovaXPropPage, COlePropertyPage)
IMPLEMENT_OLECREATE_EX_ID(CKestrovaXPropPage, KESTROVAX_PPG_PROGID, CLSID_KestrovaXPropPage)

CKestrovaXPropPage::CKestrovaXPropPage() : COlePropertyPage(IDD_PROPPAGE_KESTROVAX, IDS_KESTROVAX_PPG_CAPTION) {}

BOOL CKestrovaXPropPage::CKestrovaXPropPageFactory::UpdateRegistry(BOOL bRegister) {
    if (!bRegister) return XeOleUnregisterClassPerUser(GetClassID(), nullptr);
    return XeOleRegisterPropertyPageClassPerUser(GetModule(), GetClassID(), IDS_KESTROVAX_PPG, 0);
}
