// The multi-window host control: identity, dispatch map, properties and their
// saving, DoRun and the methods that reach the main frame and its application
// control, painting and the active child's caption.
#include "hosts/KestrovaMX330/KestrovaSXCtrl.h"

#include <xeport/comreg.h>
#include <xeport/olectl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/wingdi.h>

#include "XeClassLib/Xe_MessageList.h"
#include "XeHostFrame/MainFrame.h"
#include "XeHostFrame/XeControlDrivers.h"
#include "XePlatformLib/Xe_AxDispatch.h"
#include "XePlatformLib/Xe_FontInfo.h"
#include "hosts/KestrovaMX330/ActiveXDocTemplates.h"
#include "hosts/KestrovaMX330/ActiveXFrameClasses.h"
#include "hosts/KestrovaMX330/KestrovaMXApp.h"
#include "hosts/KestrovaMX330/KestrovaMXIds.h"
#include "hosts/KestrovaMX330/KestrovaMXResource.h"

namespace {

// Must equal the number of PlatformError in the type library's event interface, as sinks tell
// events apart by number alone.
constexpr DISPID kEvPlatformError = 8;
// Single line, no prefix; centred both ways for the background text.
constexpr UINT kBackgroundText = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
// Used twice, as the constructor's starting text and as the default in DoPropExchange, so a
// control without a saved text shows the same as a new one.
const char16_t kDefaultBackgroundText[] = u"KestrovaMX 3.3u";

// Copies by length; an empty string is answered without its buffer being touched.
std::u16string U16(const Xe_WString& s) {
    return s.IsEmpty() ? std::u16string() : std::u16string((const WCHAR*)s, (size_t)s.GetLength());
}

// By COM custom a null BSTR is an empty string, so a null from the page is stored as empty text.
Xe_WString Xe(LPCOLESTR s) {
    return Xe_WString(s ? s : u"");
}

// The same rule as Xe for calls that take a bare pointer: callees below get a string, never null.
// No copy is made, so the result is good only as long as the argument.
const WCHAR* W(LPCOLESTR s) {
    return s ? s : u"";
}

// A decimal size from the page: empty, null or no number reads 0.
int Number(LPCOLESTR s) {
    return XeWtoi(s);
}

} // namespace

// The macros in this block tie the class to its ProgID, class id, library and status bits. The
// library id and version given here have to be those the library is built and registered with, or
// its type information is not found.
IMPLEMENT_DYNCREATE(CKestrovaSXCtrl, CActiveXOleControl)
IMPLEMENT_OLECREATE_EX_ID(CKestrovaSXCtrl, KESTROVAMX_PROGID, CLSID_KestrovaMX)
IMPLEMENT_OLETYPELIB(CKestrovaSXCtrl, LIBID_KestrovaMXLib, kKestrovaMXLibMajor, kKestrovaMXLibMinor)
IMPLEMENT_OLECTLTYPE(CKestrovaSXCtrl, IDS_KESTROVAMX, kKestrovaMXOleMisc)

BEGIN_PROPPAGEIDS(CKestrovaSXCtrl, 1)
PROPPAGEID(CLSID_KestrovaMXPropPage)
END_PROPPAGEIDS(CKestrovaSXCtrl)

BOOL CKestrovaSXCtrl::CKestrovaSXCtrlFactory::UpdateRegistry(BOOL bRegister) {
    // Reached through AfxOleUpdateRegistryAll from the module's two registration entry points. The
    // status bits are the same constant as in IMPLEMENT_OLECTLTYPE, so a container reads the same
    // from the registry as from the live control.
    return XeUpdateControlRegistryPerUser(*this, bRegister, IDS_KESTROVAMX, IDB_KESTROVAMX,
                                          kKestrovaMXOleMisc, LIBID_KestrovaMXLib, kKestrovaMXLibMajor,
                                          kKestrovaMXLibMinor);
}

// Handlers are found through this map and not as virtual functions: without the entry WM_CREATE
// would go straight to the base's OnCreate and m_bWindowCreated would stay 0. WindowProc is
// virtual and needs no entry.
BEGIN_MESSAGE_MAP(CKestrovaSXCtrl, CActiveXOleControl)
ON_WM_CREATE()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CKestrovaSXCtrl, CActiveXOleControl)
DISP_PROPERTY_EX_ID(CKestrovaSXCtrl, "Key", 1, GetKey, SetKey, VT_BSTR)
DISP_PROPERTY_EX_ID(CKestrovaSXCtrl, "ScriptPath", 2, GetScriptPath, SetScriptPath, VT_BSTR)
DISP_PROPERTY_EX_ID(CKestrovaSXCtrl, "ComponentPath", 3, GetComponentPath, SetComponentPath, VT_BSTR)
DISP_PROPERTY_EX_ID(CKestrovaSXCtrl, "StartXML", 4, GetStartXML, SetStartXML, VT_BSTR)
DISP_PROPERTY_EX_ID(CKestrovaSXCtrl, "InitURL", 5, GetInitURL, SetInitURL, VT_BSTR)
DISP_PROPERTY_EX_ID(CKestrovaSXCtrl, "StartImage", 6, GetStartImage, SetStartImage, VT_BSTR)
DISP_PROPERTY_EX_ID(CKestrovaSXCtrl, "SiteKey", 7, GetSiteKey, SetSiteKey, VT_BSTR)
DISP_PROPERTY_EX_ID(CKestrovaSXCtrl, "IEHandleFlag", 8, GetIEHandleFlag, SetIEHandleFlag, VT_BOOL)
DISP_PROPERTY_EX_ID(CKestrovaSXCtrl, "InitBKText", 9, GetInitBKText, SetInitBKText, VT_BSTR)
DISP_PROPERTY_EX_ID(CKestrovaSXCtrl, "IECloseFlag", 10, GetIECloseFlag, SetIECloseFlag, VT_BOOL)
DISP_PROPERTY_EX_ID(CKestrovaSXCtrl, "IERetValue", 11, GetIERetValue, SetIERetValue, VT_VARIANT)
DISP_PROPERTY_EX_ID(CKestrovaSXCtrl, "QuickTabsImage", 12, GetQuickTabsImage, SetQuickTabsImage, VT_BSTR)
DISP_PROPERTY_EX_ID(CKestrovaSXCtrl, "QuickTabsImageLayout", 13, GetQuickTabsImageLayout,
                    SetQuickTabsImageLayout, VT_BSTR)
DISP_PROPERTY_EX_ID(CKestrovaSXCtrl, "QuickTabsText", 14, GetQuickTabsText, SetQuickTabsText, VT_BSTR)
DISP_PROPERTY_EX_ID(CKestrovaSXCtrl, "QuickTabsTextAlign", 15, GetQuickTabsTextAlign,
                    SetQuickTabsTextAlign, VT_BSTR)
DISP_PROPERTY_EX_ID(CKestrovaSXCtrl, "QuickTabsTextFont", 16, GetQuickTabsTextFont,
                    SetQuickTabsTextFont, VT_BSTR)
DISP_FUNCTION_ID(CKestrovaSXCtrl, "DoRun", 17, DoRun, VT_EMPTY, VTS_NONE)
DISP_FUNCTION_ID(CKestrovaSXCtrl, "CreateBitmap", 18, CreateBitmap, VT_DISPATCH, VTS_BSTR VTS_BSTR)
DISP_FUNCTION_ID(CKestrovaSXCtrl, "DestroyBitmap", 19, DestroyBitmap, VT_BOOL, VTS_BSTR VTS_DISPATCH)
DISP_FUNCTION_ID(CKestrovaSXCtrl, "CallScript", 20, CallScript, VT_BOOL, VTS_BSTR VTS_BSTR)
DISP_FUNCTION_ID(CKestrovaSXCtrl, "NewWindow", 21, NewWindow, VT_EMPTY,
                 VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR)
DISP_FUNCTION_ID(CKestrovaSXCtrl, "NewWindowEx", 22, NewWindowEx, VT_EMPTY,
                 VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR)
DISP_FUNCTION_ID(CKestrovaSXCtrl, "InitSession", 23, InitSession, VT_EMPTY, VTS_BSTR VTS_I4)
DISP_FUNCTION_ID(CKestrovaSXCtrl, "Exit", 24, Exit, VT_BOOL, VTS_BSTR)
DISP_FUNCTION_ID(CKestrovaSXCtrl, "CloseSession", 25, CloseSession, VT_EMPTY, VTS_BSTR)
DISP_FUNCTION_ID(CKestrovaSXCtrl, "IsLoadedPlatformGlobal", 26, IsLoadedPlatformGlobal, VT_BOOL,
                 VTS_BSTR VTS_BSTR)
DISP_FUNCTION_ID(CKestrovaSXCtrl, "SetGlobalVariableValue", 27, SetGlobalVariableValue, VT_BOOL,
                 VTS_BSTR VTS_BSTR VTS_BSTR)
DISP_FUNCTION_ID(CKestrovaSXCtrl, "GetGlobalVariableValue", 28, GetGlobalVariableValue, VT_BSTR,
                 VTS_BSTR VTS_BSTR)
DISP_FUNCTION_ID(CKestrovaSXCtrl, "ReservedMethod", 29, ReservedMethod, VT_I4,
                 VTS_BSTR VTS_VARIANT VTS_PVARIANT)
DISP_FUNCTION_ID(CKestrovaSXCtrl, "GetPlatformOleControl", 30, GetPlatformOleControl, VT_UNKNOWN, VTS_NONE)
DISP_FUNCTION_ID(CKestrovaSXCtrl, "ShowMenuBar", 31, ShowMenuBar, VT_BOOL, VTS_BOOL)
DISP_STOCKPROP_HWND()
END_DISPATCH_MAP()

// The relay's events come with the relay; the control fires PlatformError itself.
BEGIN_EVENT_MAP(CKestrovaSXCtrl, CActiveXOleControl)
EVENT_CUSTOM_ID("PlatformError", kEvPlatformError, FirePlatformError, VTS_I4 VTS_BSTR)
EVENT_STOCK_READYSTATECHANGE()
END_EVENT_MAP()

// ---- life

CKestrovaSXCtrl::CKestrovaSXCtrl() : m_strInitBKText(kDefaultBackgroundText) {
    // Tells the base which interface answers the control's members and which one its events go out
    // on.
    InitializeIIDs(&DIID__DKestrovaMX, &DIID__DKestrovaMXEvents);
}

CKestrovaSXCtrl::~CKestrovaSXCtrl() = default;

// Adds to the base's flags instead of replacing them, so whatever the base asks for stays in
// force.
DWORD CKestrovaSXCtrl::GetControlFlags() {
    return CActiveXOleControl::GetControlFlags() | canOptimizeDraw;
}

// Called by the base while the window is made. AddDocTemplate also makes the document manager on
// first use, so before this GetDocManager is null, which DoRun tests for.
BOOL CKestrovaSXCtrl::InitDocTemplates() {
    AddDocTemplate(XeNewHostedFrameTemplate());
    return TRUE;
}

int CKestrovaSXCtrl::OnCreate(LPCREATESTRUCTW cs) {
    // Set before the base's work, so a Key written while the window is being made does not ask for
    // activation again. It stays set when the base's creation fails.
    m_bWindowCreated = 1;
    return CActiveXOleControl::OnCreate(cs);
}

// Null in two cases: no live hosted frame, or a hosted frame of another class. Methods that need
// the frame test this result and give up quietly.
CMainFrame* CKestrovaSXCtrl::GetMainFrame() const {
    return dynamic_cast<CMainFrame*>(GetHostedFrame());
}

// The pointer leads into a member of the frame and dies with it, so callers fetch it anew for
// every call and do not keep it.
CKestrovaP* CKestrovaSXCtrl::AppControl() const {
    CMainFrame* frame = GetMainFrame();
    if (!frame || !frame->HasAppControl()) return nullptr;
    return &frame->m_appControl;
}

// FireEvent takes its values as variable arguments described only by the VTS list, so the string
// must be cast to a plain pointer; passing the string object itself would not match. A null text
// goes out as an empty one.
void CKestrovaSXCtrl::FirePlatformError(LONG code, const Xe_WString& message) {
    FireEvent(kEvPlatformError, VTS_I4 VTS_BSTR, code, (const WCHAR*)message ? (const WCHAR*)message : u"");
}

// ---- saving and restoring

void CKestrovaSXCtrl::DoPropExchange(CPropExchange* px) {
    // The version comes first because it has to be known before any property is read. MAKELONG
    // puts the minor number in the low word and the major in the high one: 1.0 gives 0x00010000.
    // TRUE saves in the current version, whatever version was loaded.
    ExchangeVersion(px, MAKELONG(kKestrovaMXLibMinor, kKestrovaMXLibMajor), TRUE);
    CActiveXOleControl::DoPropExchange(px);
    // PX_String works on another string type, so each text passes through a temporary. It is
    // copied back only on loading; saving leaves the member untouched.
    auto text = [&](LPCWSTR name, Xe_WString& member, LPCWSTR def) {
        std::u16string value = U16(member);
        PX_String(px, name, value, def);
        if (px->IsLoading()) member = Xe_WString(value.c_str(), (int)value.size());
    };
    // Binary storage holds the values in the order of these calls, without names, so a reordering
    // or an insertion would make controls saved earlier load wrong texts. The order is not that of
    // the property numbers: SiteKey, number 7, comes after InitBKText, number 9. The IE flags and
    // return value take no part and are not saved.
    text(u"Key", m_strKey, u"");
    text(u"ScriptPath", m_strScriptPath, u"");
    text(u"ComponentPath", m_strComponentPath, u"");
    text(u"StartXML", m_strStartXML, u"");
    text(u"InitURL", m_strInitURL, u"");
    text(u"StartImage", m_strStartImage, u"");
    text(u"InitBKText", m_strInitBKText, kDefaultBackgroundText);
    text(u"SiteKey", m_strSiteKey, u"");
    // The tab settings save themselves, after the control's own texts; their place at the end is
    // part of the stored order too.
    m_quickTabs.Exchange(px);
}

// ---- properties

#define XE_TEXT_PROPERTY(Name, member)                                                             \
    std::u16string CKestrovaSXCtrl::Get##Name() {                                                  \
        return U16(member);                                                                        \
    }                                                                                              \
    void CKestrovaSXCtrl::Set##Name(LPCOLESTR value) {                                             \
        member = Xe(value);                                                                        \
        SetModifiedFlag();                                                                         \
    }

// Each line makes a getter and a setter. A setter only stores the text and marks the control
// modified: apart from InitBKText, which painting reads directly, a new value reaches the
// application with the next DoRun. Key is written out by hand because its setter does more.
XE_TEXT_PROPERTY(ScriptPath, m_strScriptPath)
XE_TEXT_PROPERTY(ComponentPath, m_strComponentPath)
XE_TEXT_PROPERTY(StartXML, m_strStartXML)
XE_TEXT_PROPERTY(InitURL, m_strInitURL)
XE_TEXT_PROPERTY(StartImage, m_strStartImage)
XE_TEXT_PROPERTY(SiteKey, m_strSiteKey)
XE_TEXT_PROPERTY(InitBKText, m_strInitBKText)
#undef XE_TEXT_PROPERTY

std::u16string CKestrovaSXCtrl::GetKey() {
    return U16(m_strKey);
}

// The activation happens at most once from here: it makes the window, OnCreate sets
// m_bWindowCreated, and InitDocTemplates registers the template. A second Key finds the mark set
// and is just stored. A control that already has its window, from the container, skips the
// activation as well.
void CKestrovaSXCtrl::SetKey(LPCOLESTR value) {
    m_strKey = Xe(value);
    SetModifiedFlag();
    // A page that names the Key before the container showed the control gets its
    // window now, so that DoRun finds the template.
    if (!GetHostedFrame() && !m_bWindowCreated) OnActivateInPlace(FALSE, nullptr);
}

BOOL CKestrovaSXCtrl::GetIEHandleFlag() {
    return m_bIEHandleFlag;
}

void CKestrovaSXCtrl::SetIEHandleFlag(BOOL value) {
    m_bIEHandleFlag = value;
    SetModifiedFlag();
}

BOOL CKestrovaSXCtrl::GetIECloseFlag() {
    return m_bIECloseFlag;
}

void CKestrovaSXCtrl::SetIECloseFlag(BOOL value) {
    m_bIECloseFlag = value;
    SetModifiedFlag();
}

// The result is initialised before the conversion writes to it, and its content passes to the
// caller, who clears it.
VARIANT CKestrovaSXCtrl::GetIERetValue() {
    VARIANT out;
    VariantInit(&out);
    XeVariantToComVariant(nullptr, m_varIERetValue, out);
    return out;
}

// The caller's VARIANT is only lent for the call, so its value is converted into the platform's
// own variant and kept in that form.
void CKestrovaSXCtrl::SetIERetValue(const VARIANT& value) {
    ComVariantToXeVariant(nullptr, nullptr, value, m_varIERetValue);
    SetModifiedFlag();
}

// The five QuickTabs properties have no text members in this class: m_quickTabs holds them, and
// the same object saves them in DoPropExchange and draws them in OnDraw.
std::u16string CKestrovaSXCtrl::GetQuickTabsImage() {
    return U16(m_quickTabs.GetImagePath());
}

void CKestrovaSXCtrl::SetQuickTabsImage(LPCOLESTR value) {
    m_quickTabs.SetImagePath(Xe(value));
}

std::u16string CKestrovaSXCtrl::GetQuickTabsImageLayout() {
    return U16(m_quickTabs.GetLayoutText());
}

void CKestrovaSXCtrl::SetQuickTabsImageLayout(LPCOLESTR value) {
    m_quickTabs.SetLayout(Xe(value));
}

std::u16string CKestrovaSXCtrl::GetQuickTabsText() {
    return U16(m_quickTabs.GetText());
}

void CKestrovaSXCtrl::SetQuickTabsText(LPCOLESTR value) {
    m_quickTabs.SetText(Xe(value));
}

std::u16string CKestrovaSXCtrl::GetQuickTabsTextAlign() {
    return U16(m_quickTabs.GetAlignText());
}

void CKestrovaSXCtrl::SetQuickTabsTextAlign(LPCOLESTR value) {
    m_quickTabs.SetAlign(Xe(value));
}

std::u16string CKestrovaSXCtrl::GetQuickTabsTextFont() {
    return U16(m_quickTabs.GetFontText());
}

void CKestrovaSXCtrl::SetQuickTabsTextFont(LPCOLESTR value) {
    m_quickTabs.SetFont(Xe(value));
}

// ---- the start

void CKestrovaSXCtrl::DoRun() {
    // The start runs in four steps: the properties are copied into the shared application object,
    // StartFromControl reads the settings that follow from them, a file-new command makes
    // document, frame and view, and the frame is shown. Each step that cannot go on ends the
    // method without an error to the page.
    CKestrovaSApp* app = CKestrovaSApp::Current();
    if (!app) return;
    app->m_strKey = m_strKey;
    app->m_strStartXML = m_strStartXML;
    app->m_strInitURL = m_strInitURL;
    app->m_strScriptPath = m_strScriptPath;
    app->m_strComponentPath = m_strComponentPath;
    app->m_strStartImage = m_strStartImage;
    app->m_strSiteKey = m_strSiteKey;
    // Lent, not given: the control goes on owning the manager. It is null when no template was
    // ever registered.
    app->m_pDocManager = GetDocManager();
    // Has to come after the fields above, which it reads, and before the settings lookup below,
    // which needs the instance name it finds. The result is always TRUE and so is not tested.
    app->StartFromControl();
    // Native modules load from the component and script paths: a web page does not
    // name them, the user's settings (the instance's, else the shared ones) do.
    if (XeSiteIsHtmlDocument(*this)) {
        for (auto [field, name] : {std::pair<Xe_WString*, const WCHAR*>{&app->m_strComponentPath, u"ComponentPath"},
                                   {&app->m_strScriptPath, u"ScriptPath"}})
            if (!XeHostStart::GetRegistryString(HKEY_CURRENT_USER, app->m_strInstanceName, name, *field))
                XeHostStart::GetRegistryString(HKEY_CURRENT_USER, u"Settings", name, *field);
    }
    // Templates come with the window: a control that never had one has nothing to
    // open, and says nothing about it.
    if (!GetDocManager() || GetDocManager()->GetDocTemplateCount() == 0) return;
    // A fresh record stands for file-new. The process's arguments are deliberately not parsed into
    // it, as they belong to the program that hosts the control.
    CCommandLineInfo info;
    if (!ProcessShellCommand(info)) return;
    // The command leaves its frame with the control, so it is asked for only now; it can be gone
    // again if its window closed during the start.
    CFrameWnd* frame = GetHostedFrame();
    if (!frame) return;
    if (!app->m_pMainWnd || !::IsWindow(app->m_pMainWnd->m_hWnd)) app->m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOW);
    // Paints at once instead of waiting for the message loop, which gets its turn only after the
    // page's call returns.
    frame->UpdateWindow();
}

// ---- methods

LPDISPATCH CKestrovaSXCtrl::CreateBitmap(LPCOLESTR mainPath, LPCOLESTR imageId) {
    // Needs a completed DoRun: an application main window and the frame's application control.
    // Every failure here answers null and fires no event, unlike DestroyBitmap.
    CKestrovaSApp* app = CKestrovaSApp::Current();
    CKestrovaP* control = AppControl();
    if (!app || !app->m_pMainWnd || !control) return nullptr;
    CXePictureDriver picture = control->CreateBitmap(W(mainPath), W(imageId));
    const HBITMAP handle = picture.GetHandle();
    if (!handle) return nullptr;
    // A picture over the same bitmap that leaves it to its owner.
    PICTDESC desc{};
    // With FALSE for ownership below, releasing the returned picture does not delete the bitmap;
    // the page gives it back through DestroyBitmap.
    desc.cbSizeofstruct = sizeof desc;
    desc.picType = PICTYPE_BITMAP;
    desc.bmp.hbitmap = handle;
    IPictureDisp* out = nullptr;
    if (FAILED(OleCreatePictureIndirect(&desc, IID_IPictureDisp, FALSE, (void**)&out))) return nullptr;
    return out;
}

BOOL CKestrovaSXCtrl::DestroyBitmap(LPCOLESTR mainPath, LPDISPATCH picture) {
    // No picture means nothing to destroy, which counts as success; a picture whose handle is 0 is
    // treated the same further down.
    if (!picture) return TRUE;
    VARIANT handle;
    VariantInit(&handle);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    // The picture is asked for its handle through its dispatch interface, so any object with the
    // standard picture handle property will do. One that does not answer gives FALSE without an
    // event.
    if (FAILED(picture->Invoke(DISPID_PICT_HANDLE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                               &none, &handle, nullptr, nullptr)))
        return FALSE;
    // Handles travel whole in 64 bits here, so an I8 is a handle as well.
    LONGLONG value = 0;
    if (V_VT(&handle) == VT_I4)
        value = V_I4(&handle);
    else if (V_VT(&handle) == VT_I2)
        value = V_I2(&handle);
    else if (V_VT(&handle) == VT_I8)
        value = handle.llVal;
    else {
        // Another type may own memory or a reference and is cleared before leaving; the three
        // integer types accepted above own nothing and need no clearing.
        VariantClear(&handle);
        return FALSE;
    }
    if (value == 0) return TRUE;
    CKestrovaP* control = AppControl();
    // The handle was read only to tell an empty picture from a real one; the application control
    // gets the picture itself. Without an application control the test fails and the call ends in
    // the error event below.
    if (control && control->DestroyBitmap(W(mainPath), picture)) return TRUE;
    // The result object serves only to make the message text for the error number, which then goes
    // out with PlatformError.
    Xe_Result result;
    result.AddMsg((int)kXeDestroyBitmapFailed, "KestrovaMX330", __LINE__, u"DestroyBitmap",
                  (const WCHAR*)nullptr);
    FirePlatformError(kXeDestroyBitmapFailed, result.GetMessageStr());
    return FALSE;
}

BOOL CKestrovaSXCtrl::CallScript(LPCOLESTR mainPath, LPCOLESTR expression) {
    // TRUE says that the main frame is there, not that the script ran or succeeded: with a frame
    // but no application control nothing is called.
    if (!GetMainFrame()) return FALSE;
    if (CKestrovaP* control = AppControl()) control->CallScript(W(mainPath), W(expression));
    return TRUE;
}

void CKestrovaSXCtrl::NewWindow(LPCOLESTR id, LPCOLESTR url, LPCOLESTR argument, LPCOLESTR width,
                                LPCOLESTR height, LPCOLESTR openStyle, LPCOLESTR left, LPCOLESTR top) {
    CMainFrame* frame = GetMainFrame();
    if (!frame) return;
    // The frame takes style and position before size, so the arguments change places. Width "800",
    // height "600", left "10" and top "20" from the page arrive as 10, 20, 800, 600.
    frame->NewWindow(W(id), W(url), W(argument), W(openStyle), Number(left), Number(top), Number(width),
                     Number(height));
}

void CKestrovaSXCtrl::NewWindowEx(LPCOLESTR id, LPCOLESTR mainPath, LPCOLESTR sessionUrl, LPCOLESTR url,
                                  LPCOLESTR argument, LPCOLESTR width, LPCOLESTR height,
                                  LPCOLESTR openStyle, LPCOLESTR left, LPCOLESTR top) {
    CMainFrame* frame = GetMainFrame();
    if (!frame) return;
    // The same change of order as in NewWindow, with the main path and session address passed on
    // after the id.
    frame->NewWindowEx(W(id), W(mainPath), W(sessionUrl), W(url), W(argument), W(openStyle), Number(left),
                       Number(top), Number(width), Number(height));
}

void CKestrovaSXCtrl::InitSession(LPCOLESTR startXml, LONG sessionFlag) {
    // Without an application control the call does nothing and the page is not told; CloseSession
    // behaves alike.
    if (CKestrovaP* control = AppControl()) control->InitSession(W(startXml), sessionFlag);
}

BOOL CKestrovaSXCtrl::Exit(LPCOLESTR) {
    CMainFrame* frame = GetMainFrame();
    if (!frame) return FALSE;
    // The frame's own start document ends, whatever the page named.
    return frame->CanClose();
}

void CKestrovaSXCtrl::CloseSession(LPCOLESTR startXml) {
    if (CKestrovaP* control = AppControl()) control->CloseSession(W(startXml));
}

BOOL CKestrovaSXCtrl::IsLoadedPlatformGlobal(LPCOLESTR key, LPCOLESTR startXml) {
    CKestrovaP* control = AppControl();
    // FALSE stands both for a key that is not loaded and for an application control that is not
    // there yet.
    return control ? control->IsLoadedPlatformGlobal(W(key), W(startXml)) : FALSE;
}

BOOL CKestrovaSXCtrl::SetGlobalVariableValue(LPCOLESTR startXml, LPCOLESTR id, LPCOLESTR value) {
    CMainFrame* frame = GetMainFrame();
    if (!frame) return FALSE;
    // The value is handed on only when the frame has its platform and its application control; the
    // TRUE below tells only that a frame exists.
    if (frame->m_pPlatform)
        if (CKestrovaP* control = AppControl()) control->SetGlobalVariableValue(W(startXml), W(id), W(value));
    return TRUE;
}

std::u16string CKestrovaSXCtrl::GetGlobalVariableValue(LPCOLESTR startXml, LPCOLESTR id) {
    CKestrovaP* control = AppControl();
    // An empty answer can mean an empty value or no application control; the page cannot tell the
    // two apart.
    return control ? control->GetGlobalVariableValue(W(startXml), W(id)) : std::u16string();
}

LONG CKestrovaSXCtrl::ReservedMethod(LPCOLESTR, const VARIANT&, VARIANT*) {
    // The error code travels as the method's ordinary return value, so the call itself succeeds
    // and a script sees the number -2147467263. The in-out argument is left as it came.
    return (LONG)E_NOTIMPL;
}

LPUNKNOWN CKestrovaSXCtrl::GetPlatformOleControl() {
    CKestrovaP* control = AppControl();
    return control ? control->GetPlatformOleControl() : nullptr;
}

BOOL CKestrovaSXCtrl::ShowMenuBar(BOOL show) {
    CMainFrame* frame = GetMainFrame();
    if (!frame) return FALSE;
    // A menu bar without a window is left alone. The last FALSE asks for the frame's layout to be
    // redone at once and not delayed.
    if (frame->m_menuBar.m_hWnd) frame->ShowControlBar(&frame->m_menuBar, show, FALSE);
    return TRUE;
}

// ---- painting

void CKestrovaSXCtrl::OnDraw(HDC dc, const RECT& bounds, const RECT&) {
    if (!dc) return;
    // Two pictures are possible: the quick tabs, when content is being drawn and the container is
    // in user mode, and otherwise a plain menu-coloured area with the background text.
    if (m_bDrawingContent && AmbientUserMode()) {
        const COLORREF background = XeQuickTabs::Background(*this);
        LOGFONTW face{};
        // No usable font description leaves the font null, and the tabs are drawn without one. A
        // font made here lives for this one drawing and is deleted right after it.
        const HFONT font =
            Xe_FontWin32::MakeLogFont(m_quickTabs.m_font, face) ? CreateFontIndirectW(&face) : nullptr;
        m_quickTabs.Draw(dc, bounds, background, font, m_strInitBKText);
        if (font) DeleteObject(font);
        return;
    }
    RECT r = bounds;
    // Centres the text in the control's own area, not in the bounds handed in. With a window that
    // is the client area; active without one it is the position moved to the origin: {100, 50,
    // 500, 350} becomes {0, 0, 400, 300}. An inactive control keeps the bounds.
    if (m_hWnd || IsInPlaceActive()) {
        if (m_hWnd) ::GetClientRect(m_hWnd, &r);
        else r = RECT{0, 0, GetPositionRect().right - GetPositionRect().left,
                      GetPositionRect().bottom - GetPositionRect().top};
    }
    ::FillRect(dc, &bounds, GetSysColorBrush(COLOR_MENU));
    // Text is drawn on an opaque ground by default, so its ground gets the fill colour; otherwise
    // a box could show around the letters.
    SetBkColor(dc, GetSysColor(COLOR_MENU));
    DrawTextW(dc, (const WCHAR*)m_strInitBKText, m_strInitBKText.GetLength(), &r, kBackgroundText);
}

BOOL CKestrovaSXCtrl::OnSetObjectRects(LPCRECT position, LPCRECT clip) {
    if (!position) return TRUE;
    // Recorded before the window test, because a control without a window has nothing but this
    // position to draw by.
    SetPositionRect(*position);
    if (IsWindowless() || !m_hWnd) return TRUE;
    // The part of the position the clip leaves visible, in the window's own
    // coordinates, is the window's region; nothing is cut when no clip is given.
    RECT visible = *position;
    if (clip) ::IntersectRect(&visible, position, clip);
    if (clip && !::EqualRect(&visible, position)) {
        // Position {100, 100, 300, 200} with clip {150, 0, 1000, 1000} leaves {150, 100, 300, 200}
        // visible, which is {50, 0, 200, 100} in the window. When the two do not meet, the region
        // is empty and nothing of the window shows.
        const HRGN region = CreateRectRgn(visible.left - position->left, visible.top - position->top,
                                          visible.right - position->left, visible.bottom - position->top);
        // Once SetWindowRgn succeeds the system owns the region and it must not be deleted here;
        // only after a failure is it still ours.
        if (region && !SetWindowRgn(m_hWnd, region, TRUE)) DeleteObject(region);
    } else {
        // Takes off the region an earlier, tighter clip may have left, so the whole window shows
        // again.
        SetWindowRgn(m_hWnd, nullptr, TRUE);
    }
    RECT now{0, 0, 0, 0};
    ::GetWindowRect(m_hWnd, &now);
    // The window's rectangle comes in screen coordinates while the position is in the parent's.
    // Mapping two points converts both corners, so that the comparison below is a fair one.
    if (const HWND parent = ::GetParent(m_hWnd)) MapWindowPoints(nullptr, parent, (LPPOINT)&now, 2);
    // A window already in place is not moved, which spares it a needless repaint.
    if (!::EqualRect(&now, position))
        ::MoveWindow(m_hWnd, position->left, position->top, position->right - position->left,
                     position->bottom - position->top, TRUE);
    return TRUE;
}

LRESULT CKestrovaSXCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    CKestrovaSApp* app = CKestrovaSApp::Current();
    // Uses the base's periodic timer to keep the active child's caption in step with the focus.
    // Any WM_TIMER will do, as the id is not looked at. With a visual theme active this step is
    // skipped.
    if (msg == WM_TIMER && app && !app->m_theme.IsThemeActive()) {
        CMainFrame* frame = GetMainFrame();
        Xe_ChildDialog* child = frame ? frame->GetActiveChild() : nullptr;
        // GetFocus sees only windows of the calling thread, so null means that the focus has left
        // this thread, for instance for another program.
        const bool focused = ::GetFocus() != nullptr;
        if (child && ::IsWindow(child->m_hWnd)) {
            if (focused && !m_bChildCaptionActive) {
                // The mark makes the message go out on a change only: with the focus gained, the
                // first tick sends TRUE and later ticks send nothing until it is lost, when one
                // FALSE follows.
                m_bChildCaptionActive = 1;
                ::SendMessageW(child->m_hWnd, WM_NCACTIVATE, TRUE, 0);
            } else if (!focused && m_bChildCaptionActive) {
                m_bChildCaptionActive = 0;
                ::SendMessageW(child->m_hWnd, WM_NCACTIVATE, FALSE, 0);
            }
        }
    }
    // The message goes on in every case, since the base does its own idle updates on the same
    // timer.
    return CActiveXOleControl::WindowProc(msg, wParam, lParam);
}

LPUNKNOWN CKestrovaSXCtrl::GetInterfaceHook(REFIID iid) {
    // IViewObject2 extends IViewObject, so one object can answer for both; any other interface is
    // left to the base.
    if (IsEqualIID(iid, IID_IViewObject) || IsEqualIID(iid, IID_IViewObject2)) return &m_xViewObject;
    return CActiveXOleControl::GetInterfaceHook(iid);
}

// ---- the property page

IMPLEMENT_DYNCREATE(CKestrovaSXPropPage, COlePropertyPage)
IMPLEMENT_OLECREATE_EX_ID(CKestrovaSXPropPage, KESTROVAMX_PPG_PROGID, CLSID_KestrovaMXPropPage)

CKestrovaSXPropPage::CKestrovaSXPropPage()
    : COlePropertyPage(IDD_PROPPAGE_KESTROVAMX, IDS_KESTROVAMX_PPG_CAPTION) {}

BOOL CKestrovaSXPropPage::CKestrovaSXPropPageFactory::UpdateRegistry(BOOL bRegister) {
    // Removal needs only the class id, so it is settled first; registering also takes the module
    // and the string resource that names the page. The page is registered apart from the control,
    // by its own factory.
    if (!bRegister) return XeOleUnregisterClassPerUser(GetClassID(), nullptr);
    return XeOleRegisterPropertyPageClassPerUser(GetModule(), GetClassID(), IDS_KESTROVAMX_PPG, 0);
}
