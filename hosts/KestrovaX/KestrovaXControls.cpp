// Identity, registration and creation of the module's controls and page.
#include "hosts/KestrovaX/KestrovaXControls.h"

#include <xeport/comreg.h>
#include <xeport/msgbox.h>
#include <xeport/olectl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>

#include "hosts/KestrovaX/KestrovaXApp.h"
#include "hosts/KestrovaX/KestrovaXInterfaces.h"
#include "hosts/KestrovaX/KestrovaXIds.h"
#include "hosts/KestrovaX/KestrovaXResource.h"
#include "hosts/KestrovaX/KestrovaXText.h"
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
#include "XeClassLib/Xe_MsgCodes.h"

// Connects the application control to the platform in both directions, with helpers for
// registration and for wrapping bitmaps as OLE pictures. Calls from the host name an application
// by its start XML; Application looks it up in the platform manager and makes the control its
// event handler, and the method then works on the result or answers with a neutral value when
// there is none. Notifications come back through that handler and are fired as events, whose
// by-reference arguments carry the host's answer. The destructor withdraws the handler, so the
// platform does not notify a dead control.
BOOL XeUpdateControlRegistry(COleObjectFactory& factory, BOOL bRegister, UINT typeName, UINT bitmap,
                             DWORD misc) {
    return XeUpdateControlRegistryPerUser(factory, bRegister, typeName, bitmap, misc, LIBID_KESTROVAXLib,
                                          KESTROVAXLib_Major, KESTROVAXLib_Minor);
}

// Without a module object nothing happens. Repeated calls cost nothing, because the module object
// keeps its own done flag.
void XeSetUpControlModule() {
    if (CKestrovaXApp* app = CKestrovaXApp::Current()) app->InitModuleOnce();
}

// The FALSE argument leaves the bitmap with its creator: releasing the picture does not delete it.
// The caller receives one reference to the picture, or null when none could be made.
IPictureDisp* XeBitmapPicture(HBITMAP bitmap) {
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.picType = PICTYPE_BITMAP;
    desc.bmp.hbitmap = bitmap;
    IPictureDisp* picture = nullptr;
    if (FAILED(OleCreatePictureIndirect(&desc, IID_IPictureDisp, FALSE, (void**)&picture))) return nullptr;
    return picture;
}

// Reads the handle through automation, so any picture object will do. The result is FALSE for a
// null picture, a failed read or an unexpected value type, and the handle is null in those cases.
// The picture's reference count is left alone.
BOOL XePictureHandle(LPDISPATCH picture, HBITMAP& bitmap) {
    bitmap = nullptr;
    if (!picture) return FALSE;
    VARIANT handle;
    VariantInit(&handle);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    if (FAILED(picture->Invoke(DISPID_PICT_HANDLE, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_PROPERTYGET,
                               &none, &handle, nullptr, nullptr)))
        return FALSE;
    // Wide enough for each accepted type. A 32-bit value is sign-extended on the way, as Windows
    // expects when it widens a handle, so -2 stays -2 in a 64-bit handle.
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

using kestrovax::W;
using namespace kestrovax::pevents;

namespace {

const char kPSource[] = "KestrovaPCtl";
const WCHAR kModuleName[] = u"Kestrova";

constexpr int kImageNotMade = XE_MSG_IMAGE_GET;
constexpr int kImageNotDeleted = XE_MSG_IMAGE_DELETE;
// The longest alert text shown whole.
constexpr int kAlertLimit = 4096;

// A host may pass a null string; it counts as empty from here on.
Xe_WString PX(LPCOLESTR s) {
    return Xe_WString(s ? s : u"");
}

// Copies by length, so the result does not depend on where the first terminator stands.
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

// The type library version and the status flags come from the same constants as the registration
// further up and down, so the object and its registry entry describe the same control.
IMPLEMENT_DYNCREATE(CKestrovaPCtrl, COleControl)
IMPLEMENT_OLECREATE_EX_ID(CKestrovaPCtrl, KESTROVAP_PROGID, CLSID_KestrovaP)
IMPLEMENT_OLETYPELIB(CKestrovaPCtrl, LIBID_KESTROVAXLib, KESTROVAXLib_Major, KESTROVAXLib_Minor)
IMPLEMENT_OLECTLTYPE(CKestrovaPCtrl, IDS_KESTROVAP, kKestrovaPOleMisc)

BEGIN_MESSAGE_MAP(CKestrovaPCtrl, COleControl)
ON_WM_CREATE()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CKestrovaPCtrl, COleControl)
#define XE_HOST_CLASS CKestrovaPCtrl
#define XE_ARG XE_HOST_VTS_P
XE_HOST_DISPATCH_MAP_ROWS(KESTROVAP_MEMBERS)
#undef XE_ARG
#undef XE_HOST_CLASS
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CKestrovaPCtrl, COleControl)
#define XE_ARG XE_HOST_VTS_P
XE_HOST_EVENT_MAP_ROWS(KESTROVAP_EVENTS)
XE_HOST_EVENT_MAP_STOCK(KESTROVAP_EVENTS)
#undef XE_ARG
END_EVENT_MAP()

CKestrovaPCtrl::CKestrovaPCtrl() : Xe_HostEventForwarder(*this, AppControlEvents(), kPSource) {
    // The base class needs both identifiers to answer for the dispatch interface and to connect
    // event sinks.
    InitializeIIDs(&DIID__DKestrovaP, &DIID__DKestrovaPEvents);
}

CKestrovaPCtrl::~CKestrovaPCtrl() {
    // Application hands this control to the platform as a plain pointer; it has to be withdrawn
    // before the object goes.
    if (Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng()) manager->SetRemoveEventHandler(this);
}

DWORD CKestrovaPCtrl::GetControlFlags() {
    // Adds to the base flags the permission to be activated without a window of its own.
    return COleControl::GetControlFlags() | windowlessActivate;
}

void CKestrovaPCtrl::DoPropExchange(CPropExchange* px) {
    // The version goes first because the base class reads and writes its stock properties
    // according to it.
    ExchangeVersion(px, kKestrovaControlVersion);
    COleControl::DoPropExchange(px);
}

void CKestrovaPCtrl::OnDraw(HDC dc, const RECT& bounds, const RECT&) {
    // A copy, because the bounds are constant and DrawTextW takes a rectangle it may change. The
    // whole area is painted whatever part is invalid.
    RECT r = bounds;
    ::FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
    SetBkColor(dc, GetSysColor(COLOR_MENU));
    DrawTextW(dc, u"Kestrova PlatformX 3.2", -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_CENTER | DT_VCENTER);
}

int CKestrovaPCtrl::OnCreate(LPCREATESTRUCTW cs) {
    // Runs ahead of the base class, so settings and platform manager are ready before the window
    // goes on being created.
    XeSetUpControlModule();
    return COleControl::OnCreate(cs);
}

BOOL CKestrovaPCtrl::CKestrovaPCtrlFactory::UpdateRegistry(BOOL bRegister) {
    return XeUpdateControlRegistry(*this, bRegister, IDS_KESTROVAP, IDB_KESTROVAP, kKestrovaPOleMisc);
}

// The way to the application for nearly all methods below. The start XML and this control's
// identity select it, and each successful lookup sets the event handler again. Null when there is
// no manager or no match, which callers have to check.
Xe_PlatformGlobal* CKestrovaPCtrl::Application(LPCOLESTR startXML) {
    Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng();
    Xe_PlatformGlobal* global = manager ? manager->GetPlatformGlobal(PX(startXML), Identity()) : nullptr;
    if (global) global->SetEventHandler(this);
    return global;
}

// The text stored in the user's registry comes first; the running platform is asked only when that
// is empty and the caller allows it. Empty when neither knows the key.
Xe_WString CKestrovaPCtrl::StartXMLOfKey(const Xe_WString& key, bool askRunning) {
    Xe_WString text;
    CRegistry registry;
    const Xe_WString path = Xe_WString(KESTROVA_SETTINGS_KEY) + key;
    if (registry.OpenKey(CRegistry::currentUser, W(path))) registry.GetValue(u"StartXML", text);
    if (text.IsEmpty() && askRunning)
        if (Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng()) manager->GetStartXML(key, text, nullptr);
    return text;
}

// Errors travel through the application's own error event, so without an application they are
// dropped. Callers pass their own line number, which makes the message point at the place of
// failure.
void CKestrovaPCtrl::RaiseError(Xe_PlatformGlobal* global, int code, const Xe_WString& argument, int line) {
    if (!global) return;
    Xe_Result result;
    result.AddMsg(code, kPSource, line, W(argument), (const WCHAR*)nullptr);
    global->FireOnError(Xe_WString(kModuleName), result);
}

// ---- methods

LPDISPATCH CKestrovaPCtrl::GetConnectionGroupInfo(LPCOLESTR startXML) {
    Xe_PlatformGlobal* global = Application(startXML);
    if (!global) return nullptr;
    for (int i = 0, n = global->m_startDocument.Count(); i < n; ++i) {
        // The first element with this tag wins, in whatever case it is written. The wrapper's
        // creation reference passes to the caller.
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
    // A missing image list and an image that cannot be made take the same way: an error event and
    // null.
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

// Counterpart of CreateBitmap, for the same application. A null picture counts as done. Otherwise
// one reference to the picture is dropped on each way out, including those that return FALSE, so
// the caller must not count on that reference afterwards.
BOOL CKestrovaPCtrl::DestroyBitmap(LPCOLESTR startXML, LPDISPATCH picture) {
    if (!picture) return TRUE;
    HBITMAP bitmap = nullptr;
    if (!XePictureHandle(picture, bitmap)) {
        picture->Release();
        return FALSE;
    }
    // A picture with a null handle has nothing to give back, so the application is not even looked
    // up and the answer is TRUE.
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
    // Unlike GetConnectionGroupInfo this does not answer null without an application: the host
    // gets a wrapper around no element.
    return CXeAxDom::Create(global ? global->m_pMenu : nullptr)->GetDispatch();
}

BOOL CKestrovaPCtrl::CallScript(LPCOLESTR startXML, LPCOLESTR expression) {
    if (Xe_PlatformGlobal* global = Application(startXML)) {
        // The script's value is dropped, and the TRUE below does not depend on it or on the
        // application being found.
        Xe_Variant value;
        global->CallScript(PX(expression), value);
    }
    return TRUE;
}

void CKestrovaPCtrl::AddChildForm(LPCOLESTR startXML, LONG number) {
    Xe_PlatformGlobal* global = Application(startXML);
    Xe_Container* child = XeContainerFromNumber(number);
    // The number comes from outside, so the object behind it is checked before anything is written
    // to it.
    if (!global || !child || !Xe_Object::IsValid(child)) return;
    child->SetParentCtx(global);
    child->SetOwnerContainer(global);
    // A form that is already listed gets its parent and owner renewed but is not added a second
    // time.
    if (global->GetWindowList().FindContainer(child) >= 0) return;
    global->GetWindowList().Add(child);
    if (global->m_hostForms.FindContainer(child) < 0) global->m_hostForms.Add(child);
}

LONG CKestrovaPCtrl::GetColorValue(LPCOLESTR startXML, LPCOLESTR color, BOOL rgb) {
    Xe_PlatformGlobal* global = Application(startXML);
    // The leading "::" picks the free function; without it the name would mean this method. A null
    // application is passed on, so colours can be asked for without one.
    return ::GetColorValue(color ? color : u"", rgb ? 1 : 0, global);
}

void CKestrovaPCtrl::InitSession(LPCOLESTR startXML, LONG flag) {
    if (Xe_PlatformGlobal* global = Application(startXML)) global->InitSession((int)flag);
}

BOOL CKestrovaPCtrl::Exit(LPCOLESTR startXML) {
    Xe_PlatformGlobal* global = Application(startXML);
    // FALSE covers both a missing application and an exit that did not go through.
    return global && global->Exit() ? TRUE : FALSE;
}

void CKestrovaPCtrl::CloseSession(LPCOLESTR startXML) {
    if (Xe_PlatformGlobal* global = Application(startXML)) global->CloseSession();
}

BOOL CKestrovaPCtrl::IsLoadedPlatformGlobal(LPCOLESTR key, LPCOLESTR startXML) {
    Xe_WString text = PX(startXML);
    // A given start XML wins; the key is used only when it is empty.
    if (text.IsEmpty()) text = StartXMLOfKey(PX(key), true);
    Xe_PlatformGlobal* global = Application(W(text));
    if (!global || !global->IsReady()) return FALSE;
    // The question has an effect: each call that finds a ready application fires its load event
    // again.
    global->FireLoadPlatformGlobal();
    return TRUE;
}

std::u16string CKestrovaPCtrl::GetStartXML(LPCOLESTR key) {
    return PU(StartXMLOfKey(PX(key), true));
}

BOOL CKestrovaPCtrl::SetGlobalVariableValue(LPCOLESTR startXML, LPCOLESTR id, LPCOLESTR value) {
    // The value is stored as text whatever it looks like, and the method answers TRUE even when no
    // application was found.
    if (Xe_PlatformGlobal* global = Application(startXML)) global->SetCtxVar(PX(id), Xe_Variant(PX(value)), 1);
    return TRUE;
}

std::u16string CKestrovaPCtrl::GetGlobalVariableValue(LPCOLESTR startXML, LPCOLESTR id) {
    Xe_PlatformGlobal* global = Application(startXML);
    Xe_Variant value;
    // A failed lookup and an empty variable both come out as "", so the host cannot tell them
    // apart.
    if (!global || global->GetCtxVar(PX(id), nullptr, &value) != 0) return std::u16string();
    return PU(value.ToString());
}

BOOL CKestrovaPCtrl::BeforeExit(LPCOLESTR startXML) {
    Xe_PlatformGlobal* global = Application(startXML);
    return global && global->BeforeExit() ? TRUE : FALSE;
}

// Lets the host raise one of the window events in the table by name, with its arguments as an
// array. Anything that does not convert to an array, and any unknown name, ends the call silently.
void CKestrovaPCtrl::CallEvent(LPCOLESTR startXML, LPCOLESTR eventName, const VARIANT& args) {
    Xe_PlatformGlobal* global = Application(startXML);
    if (!global) return;
    VARIANT copy;
    VariantInit(&copy);
    // Script hosts often pass variants by reference; this copy resolves the reference and belongs
    // to this method, which clears it after the conversion.
    if (FAILED(VariantCopyInd(&copy, &args))) return;
    Xe_Variant value;
    ComVariantToXeVariant(global, nullptr, copy, value);
    VariantClear(&copy);
    // Only a list of arguments raises anything.
    if (value.vt != XE_VAR_ARRAY || !value.GetConstArray()) return;
    const int id = WindowEventOf(PX(eventName));
    if (id < 0) return;
    // The converted array is read-only, so the list is copied before its first entry can change.
    Xe_VariantList list = *value.GetConstArray();
    // For a key event the first argument becomes the application object: a list of (x, 13) is sent
    // on as (application, 13). An empty list is left empty.
    if (id == kOnKeyDown && list.Count() > 0) {
        Xe_Variant self;
        self.SetObject(global, global, global);
        list.Set(0, self, 0);
    }
    Xe_Variant result;
    const LONG code = global->FireGlobalEvent(id, &list, &result);
    // The handler may have ended the application, so it is checked again before the error is
    // raised on it.
    if (code < 0 && Xe_Object::IsValid(global)) {
        Xe_Result error;
        error.AddMsg((int)code, kPSource, __LINE__, (const WCHAR*)nullptr);
        global->FireOnError(Xe_WString(kModuleName), error);
    }
}

LONG CKestrovaPCtrl::ReservedMethod(LPCOLESTR, const VARIANT&, VARIANT*) {
    // The answer is a failure code in the return value; the result argument is not written.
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

// A wait the platform asks for shows at once; otherwise the thread's wait count rises
// for the time of the transfer.
void CKestrovaPCtrl::OnCommunication(int start, int waitRequest) {
    // The host hears of both the start and the end of a transfer before the cursor changes.
    FireEvent(kPCommunication, kPCommunicationVts, Self(), (BOOL)start);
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

void CKestrovaPCtrl::OnClose(Xe_Form*) {}

// The flag stays as the platform set it, and the host gets no event for it.
void CKestrovaPCtrl::OnClosing(int*) {}

LONG CKestrovaPCtrl::OnCapture(int) {
    return 0;
}

void CKestrovaPCtrl::OnFormSize(Xe_Form*, int, int, int) {}

void CKestrovaPCtrl::OnLoadMenu(const Xe_DOMElement* menu, Xe_WString url, Xe_WString fullUrl, Xe_WString font) {
    CXeAxDom* dom = CXeAxDom::Create(menu);
    FireEvent(kPLoadMenu, kPLoadMenuVts, dom->GetDispatch(), W(url), W(fullUrl), W(font));
    // The wrapper lives for the event only; a host that wants to keep the menu has to take its own
    // reference.
    dom->GetDispatch()->Release();
}

void CKestrovaPCtrl::OnFormMenu(const Xe_DOMElement*) {}

void CKestrovaPCtrl::OnUnloadMenu() {}

// Runs the host's dialog and brings back its value. Unhandled gives 1, handled with an empty
// answer leaves the result untouched, and any other answer is converted. The event passes left and
// top before width and height, the reverse of the order of the parameters here.
void CKestrovaPCtrl::OnDialog(Xe_Form* form, Xe_WString url, Xe_WString argument, int width, int height,
                              Xe_WString openStyle, int left, int top, Xe_Variant& result) {
    VARIANT answer;
    VariantInit(&answer);
    BOOL handled = FALSE;
    FireEvent(kPDialog, kPDialogVts, Self(), W(url), W(argument), W(openStyle), (LONG)left,
              (LONG)top, (LONG)width, (LONG)height, &answer, &handled);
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
    FireEvent(kPOpen, kPOpenVts, Self(), W(url), W(argument), W(openStyle), (LONG)left, (LONG)top,
              (LONG)width, (LONG)height, &handled, &answer);
    // The host's number counts only if it says it handled the event; otherwise the result is 1.
    // The return value is 0 either way.
    result = handled ? answer : (LONG)1;
    return 0;
}

LONG CKestrovaPCtrl::OnNewWindow(Xe_Form*, Xe_WString windowId, Xe_WString url, Xe_WString argument, int width,
                                 int height, Xe_WString openStyle, int left, int top, Xe_Variant& result) {
    BOOL handled = FALSE;
    LONG answer = 0;
    FireEvent(kPNewWindow, kPNewWindowVts, Self(), W(windowId), W(url), W(argument), W(openStyle),
              (LONG)left, (LONG)top, (LONG)width, (LONG)height, &handled, &answer);
    result = answer;
    // Here the return value tells whether the host took over, 0 or -1, and the result holds its
    // answer, 0 if it gave none.
    return handled ? 0 : -1;
}

LONG CKestrovaPCtrl::OnGetPlatformInfo(const Xe_Variant& type, const Xe_Variant& subType, Xe_Variant& result) {
    BSTR answer = nullptr;
    FireEvent(kPGetPlatformInfo, kPGetPlatformInfoVts, W(ValueText(type)), W(ValueText(subType)),
              &answer);
    result = Xe_WString(answer ? (const WCHAR*)answer : u"");
    // The string was allocated for this method by the host, which leaves freeing it here. Null is
    // allowed and was read as "" above.
    SysFreeString(answer);
    return 1;
}

LONG CKestrovaPCtrl::OnCallEvent(XE_SENDMSG& message, Xe_Container* container) {
    // The application's own script calls come from the application itself.
    Xe_PlatformGlobal* global = container ? container->GetPlatformGlobal() : nullptr;
    // The container may itself be the application. The cast of a null pointer gives null, so a
    // missing container ends in -1.
    if (!global) global = dynamic_cast<Xe_PlatformGlobal*>(container);
    return global ? global->FireCallbackEvent(message) : -1;
}

LONG CKestrovaPCtrl::OnAlert(Xe_WString, Xe_WString message) {
    Xe_WString text = message;
    // A text of 5000 characters is shown as its first 4096 and three dots.
    if (text.GetLength() > kAlertLimit) text = text.Left(kAlertLimit) + u"...";
    MessageBoxW(::GetActiveWindow(), W(text), nullptr, MB_ICONINFORMATION);
    return 0;
}

LONG CKestrovaPCtrl::OnConfirm(Xe_WString, Xe_WString message, Xe_Variant& result) {
    const int answer =
        MessageBoxW(::GetActiveWindow(), W(message), nullptr, MB_ICONINFORMATION | MB_OKCANCEL);
    // The user's choice goes into the result, 1 for OK and 0 for Cancel; the return value stays 0
    // for both.
    result = (LONG)(answer == IDOK ? 1 : 0);
    return 0;
}

void CKestrovaPCtrl::OnBeforeClose(int*) {}

void CKestrovaPCtrl::OnBeforeExitApplication(int* flag) {
    // Starts as TRUE, so a host that does not handle the event lets the application exit. The
    // event is fired even when the platform passes no flag.
    BOOL allowed = TRUE;
    FireEvent(kPBeforeExitApplication, kPBeforeExitApplicationVts, &allowed);
    if (flag) *flag = allowed ? 1 : 0;
}

// ---- the property page

IMPLEMENT_DYNCREATE(CKestrovaXPropPage, COlePropertyPage)
IMPLEMENT_OLECREATE_EX_ID(CKestrovaXPropPage, KESTROVAX_PPG_PROGID, CLSID_KestrovaXPropPage)

CKestrovaXPropPage::CKestrovaXPropPage() : COlePropertyPage(IDD_PROPPAGE_KESTROVAX, IDS_KESTROVAX_PPG_CAPTION) {}

// Both directions work on the current user's registration, like that of the controls, so
// registering needs no machine-wide entry.
BOOL CKestrovaXPropPage::CKestrovaXPropPageFactory::UpdateRegistry(BOOL bRegister) {
    if (!bRegister) return XeOleUnregisterClassPerUser(GetClassID(), nullptr);
    return XeOleRegisterPropertyPageClassPerUser(GetModule(), GetClassID(), IDS_KESTROVAX_PPG, 0);
}
