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

const char kSource[] = "KestrovaXCtl";
constexpr int kReturnValueFailed = XE_MSG_DIALOG_RETURN_VALUE;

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

// The words of a QuickTabs text: upper case, split at "&", "," and blanks.
void Tokens(const Xe_WString& text, Xe_WStrList& out) {
    Xe_WString upper = text;
    upper.Trim();
    upper.MakeUpper();
    Xe_WString word;
    for (int i = 0; i <= upper.GetLength(); ++i) {
        const WCHAR c = i < upper.GetLength() ? upper[i] : u'\0';
        if (c == u'&' || c == u',' || c == u' ' || c == u'\0') {
            if (!word.IsEmpty()) out.Add(word);
            word.Empty();
        } else {
            word += c;
        }
    }
}

// One word's part of flags: the horizontal one under hMask, the vertical one under vMask.
DWORD ApplyWord(DWORD flags, const Xe_WString& word, DWORD hMask, DWORD vMask, DWORD middle,
                DWORD bottom) {
    if (word.Compare(u"LEFT") == 0) return (flags & ~hMask) | XE_QT_LEFT;
    if (word.Compare(u"CENTER") == 0) return (flags & ~hMask) | XE_QT_CENTER;
    if (word.Compare(u"RIGHT") == 0) return (flags & ~hMask) | XE_QT_RIGHT;
    if (word.Compare(u"TOP") == 0) return flags & ~vMask;
    if (word.Compare(u"MIDDLE") == 0) return (flags & ~vMask) | middle;
    if (word.Compare(u"BOTTOM") == 0) return (flags & ~vMask) | bottom;
    return flags;
}

DWORD ParseFlags(const Xe_WString& text, DWORD start, DWORD hMask, DWORD vMask, DWORD middle,
                 DWORD bottom) {
    Xe_WStrList words;
    Tokens(text, words);
    DWORD flags = start;
    for (int i = 0; i < words.Count(); ++i)
        flags = ApplyWord(flags, *words.GetItemNN(i), hMask, vMask, middle, bottom);
    return flags;
}

Xe_WString FlagsText(DWORD flags, DWORD hMask, DWORD vMask, DWORD bottom) {
    const DWORD h = flags & hMask, v = flags & vMask;
    Xe_WString text = h == XE_QT_LEFT ? u"LEFT" : h == XE_QT_RIGHT ? u"RIGHT" : u"CENTER";
    text += v == 0 ? u",TOP" : v == bottom ? u",BOTTOM" : u",MIDDLE";
    return text;
}

// Text alignment in the system's text-drawing values.
constexpr DWORD kAlignH = 0x3, kAlignV = 0xC, kAlignMiddle = 0x4, kAlignBottom = 0x8;
constexpr DWORD kLayoutH = 0xF, kLayoutV = 0xF0;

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

// ---- the QuickTabs picture

CQuickTabsPicture::CQuickTabsPicture(CKestrovaXCtrl* owner)
    : CDataPathProperty(owner), m_pOwner(owner) {}

CQuickTabsPicture::~CQuickTabsPicture() {
    DestroyBitmap();
}

void CQuickTabsPicture::DestroyBitmap() {
    if (m_hBitmap) m_image.DestroyBitmap(m_hBitmap);
    m_hBitmap = nullptr;
}

void CQuickTabsPicture::OnDataAvailable(DWORD, DWORD bscfFlag) {
    if (!(bscfFlag & BSCF_LASTDATANOTIFICATION)) return;
    DestroyBitmap();
    const ULONGLONG length = GetLength();
    SeekToBegin();
    m_image.m_bytes.SetSize(0);
    if (length > 0) {
        BYTE* bytes = m_image.m_bytes.GetSafeBuffer((LONG)length);
        const UINT read = bytes ? Read(bytes, (UINT)length) : 0;
        m_image.m_bytes.SetSize((LONG)read);
    }
    m_image.m_nKind = 0;
    m_hBitmap = m_image.CreateBitmap();
    if (m_pOwner) m_pOwner->InvalidateControl();
}

void CQuickTabsPicture::OnStopBinding(HRESULT, LPCWSTR) {
    if (m_pOwner) m_pOwner->OnPictureStopped();
}

// ---- life

CKestrovaXCtrl::CKestrovaXCtrl()
    : Xe_HostEventForwarder(*this, FormControlEvents(), kSource), m_strInitBKText(u"KestrovaX 3.2"),
      m_picture(this) {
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
        FireEvent(kEvInitialize, kEvInitializeVts, &hostWindow);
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

    auto quickTabs = [&](LPCWSTR name, const Xe_WString& now, LPCWSTR def,
                         void (CKestrovaXCtrl::*apply)(const Xe_WString&)) {
        std::u16string value = px->IsLoading() ? std::u16string() : U16(now);
        PX_String(px, name, value, def);
        if (px->IsLoading()) (this->*apply)(Xe(value));
    };
    quickTabs(u"QuickTabsImage", m_strQuickTabsImage, u"", &CKestrovaXCtrl::ApplyPicturePath);
    quickTabs(u"QuickTabsImageLayout", PictureLayoutText(m_nPictureLayout), u"CENTER,MIDDLE",
              &CKestrovaXCtrl::ApplyPictureLayout);
    quickTabs(u"QuickTabsText", m_strQuickTabsText, u"", &CKestrovaXCtrl::SetQuickTabsTextValue);
    quickTabs(u"QuickTabsTextAlign", TextAlignText(m_nTextAlign), u"TOP,MIDDLE",
              &CKestrovaXCtrl::ApplyTextAlign);
    quickTabs(u"QuickTabsTextFont", m_quickTabsTextFont.GetStr(), u"Default,-1",
              &CKestrovaXCtrl::ApplyTextFont);
}

// ---- the QuickTabs texts

DWORD CKestrovaXCtrl::ParsePictureLayout(const Xe_WString& text) {
    Xe_WString upper = text;
    upper.Trim();
    upper.MakeUpper();
    if (upper.Compare(u"STRETCH") == 0) return XE_QT_STRETCH;
    if (upper.Compare(u"TILE") == 0) return XE_QT_TILE;
    return ParseFlags(upper, XE_QT_CENTER | XE_QT_MIDDLE, kLayoutH, kLayoutV, XE_QT_MIDDLE,
                      XE_QT_BOTTOM);
}

Xe_WString CKestrovaXCtrl::PictureLayoutText(DWORD flags) {
    if (flags & XE_QT_STRETCH) return Xe_WString(u"STRETCH");
    if (flags & XE_QT_TILE) return Xe_WString(u"TILE");
    return FlagsText(flags, kLayoutH, kLayoutV, XE_QT_BOTTOM);
}

DWORD CKestrovaXCtrl::ParseTextAlign(const Xe_WString& text) {
    return ParseFlags(text, XE_QT_CENTER, kAlignH, kAlignV, kAlignMiddle, kAlignBottom);
}

Xe_WString CKestrovaXCtrl::TextAlignText(DWORD flags) {
    return FlagsText(flags, kAlignH, kAlignV, kAlignBottom);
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

void CKestrovaXCtrl::ApplyPictureLayout(const Xe_WString& text) {
    m_nPictureLayout = ParsePictureLayout(text);
}

void CKestrovaXCtrl::ApplyTextAlign(const Xe_WString& text) {
    m_nTextAlign = ParseTextAlign(text);
}

void CKestrovaXCtrl::SetQuickTabsTextValue(const Xe_WString& text) {
    m_strQuickTabsText = text;
}

void CKestrovaXCtrl::ApplyTextFont(const Xe_WString& text) {
    int changed = 0;
    m_quickTabsTextFont.SetStr(text, changed);
    CompleteTextFont();
}

void CKestrovaXCtrl::CompleteTextFont() {
    const bool face = m_quickTabsTextFont.m_strFace.CompareNoCase(u"Default") == 0;
    const bool size = m_quickTabsTextFont.m_nSize == -1;
    if (!face && !size) return;
    IFontDisp* ambient = AmbientFont();
    IFont* font = nullptr;
    if (ambient) ambient->QueryInterface(IID_IFont, (void**)&font);
    if (font) {
        if (face) {
            BSTR name = nullptr;
            if (SUCCEEDED(font->get_Name(&name)) && name)
                m_quickTabsTextFont.m_strFace = Xe_WString(name);
            SysFreeString(name);
        }
        if (size) {
            CY cy{};
            if (SUCCEEDED(font->get_Size(&cy)))
                m_quickTabsTextFont.m_nSize = (int)(cy.int64 / 10000);
        }
        font->Release();
    }
    if (ambient) ambient->Release();
}

void CKestrovaXCtrl::ApplyPicturePath(const Xe_WString& path) {
    m_strQuickTabsImage = path;
    // Without a site nobody says whether the control runs for a user: a state loaded
    // into a bare object fetches nothing.
    if (!GetClientSite() || !AmbientUserMode()) return;
    if (path.IsEmpty()) {
        // Stopping reports the end of the transfer, which counts it off.
        m_picture.Close();
        return;
    }
    if (++m_nPendingDownloads == 1) InternalSetReadyState(READYSTATE_LOADING);
    if (!m_picture.Open((const WCHAR*)path, this)) OnPictureStopped();
}

void CKestrovaXCtrl::OnPictureStopped() {
    if (m_nPendingDownloads > 0) --m_nPendingDownloads;
    if (m_nPendingDownloads == 0) InternalSetReadyState(READYSTATE_COMPLETE);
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
    return U16(m_strQuickTabsImage);
}

void CKestrovaXCtrl::SetQuickTabsImage(LPCOLESTR value) {
    ApplyPicturePath(Xe(value));
}

std::u16string CKestrovaXCtrl::GetQuickTabsImageLayout() {
    return U16(PictureLayoutText(m_nPictureLayout));
}

void CKestrovaXCtrl::SetQuickTabsImageLayout(LPCOLESTR value) {
    ApplyPictureLayout(Xe(value));
}

std::u16string CKestrovaXCtrl::GetQuickTabsText() {
    return U16(m_strQuickTabsText);
}

void CKestrovaXCtrl::SetQuickTabsText(LPCOLESTR value) {
    SetQuickTabsTextValue(Xe(value));
}

std::u16string CKestrovaXCtrl::GetQuickTabsTextAlign() {
    return U16(TextAlignText(m_nTextAlign));
}

void CKestrovaXCtrl::SetQuickTabsTextAlign(LPCOLESTR value) {
    ApplyTextAlign(Xe(value));
}

std::u16string CKestrovaXCtrl::GetQuickTabsTextFont() {
    return U16(m_quickTabsTextFont.GetStr());
}

void CKestrovaXCtrl::SetQuickTabsTextFont(LPCOLESTR value) {
    ApplyTextFont(Xe(value));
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
