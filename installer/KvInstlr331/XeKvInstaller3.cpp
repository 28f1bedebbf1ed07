// The installer control: construction, the one-time initialisation, the instance
// name, the site key, the instance key of the settings, and drawing.
#include "installer/KvInstlr331/XeKvInstaller3.h"

#include <xeport/codepage.h>
#include <xeport/htmlsite.h>
#include <xeport/wingdi.h>

#include <cstring>

#include "XeBaseLib/Xe_Buffer.h"
#include "installer/KvInstlr331/KvInstlr331Resource.h"
#include "installer/KvInstlr331/XeKvInstallerRegister.h"
#include "installer/KvInstlr331/XeKvInstallerTypeLib.h"
#include "installer/env/Xe_Device.h"
#include "installer/env/Xe_KvpConfiguration.h"
#include "installer/env/Xe_KvpSystem.h"
#include "installer/env/Xe_Registry.h"

namespace {

// Recompose on resize, can't link inside, inside-out, activate when visible, set
// client site first.
constexpr DWORD kOleMisc = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                           OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST;

} // namespace

// Null and empty text both give an empty string. The length is counted up to the first NUL, not
// taken from the BSTR's prefix, so a BSTR with an embedded NUL is cut there.
Xe_AString XeKvText(const OLECHAR* text) {
    if (!text || !*text) return Xe_AString();
    size_t n = 0;
    while (text[n]) ++n;
    return Xe_AString(xeport::Utf16ToAnsi(text, n).c_str());
}

// Null text gives an allocated empty BSTR, not a null one. The caller owns the result and frees it
// with SysFreeString, unless it is handed on as an out value.
BSTR XeKvBstr(const char* text) {
    const std::u16string wide = xeport::AnsiToUtf16(text ? text : "");
    return SysAllocStringLen(wide.data(), (UINT)wide.size());
}

IMPLEMENT_DYNCREATE(CXeKvInstaller3, COleControl)
IMPLEMENT_OLECREATE_EX_ID(CXeKvInstaller3, XE_KVINSTALLER_PROGID, CLSID_XeKvInstaller321)
IMPLEMENT_OLECTLTYPE(CXeKvInstaller3, IDS_PROJNAME, kOleMisc)

BOOL CXeKvInstaller3::CXeKvInstaller3Factory::UpdateRegistry(BOOL bRegister) {
    if (!bRegister) {
        XeUnregisterInstallerClass();
        return TRUE;
    }
    return XeRegisterInstallerClass(XeKvInstallerOwnPath(GetModule())) ? TRUE : FALSE;
}

BEGIN_MESSAGE_MAP(CXeKvInstaller3, COleControl)
ON_WM_CREATE()
END_MESSAGE_MAP()

CXeKvInstaller3::CXeKvInstaller3() : m_pConfig(std::make_unique<Xe_KvpConfiguration>()) {
    // A VARIANT has no constructor: without this, VariantClear in the destructor would act on an
    // undefined type tag and pointer.
    VariantInit(&m_varEventReturn);
    InitializeIIDs(&IID_IXeKvInstaller321, &DIID_XeKvInstaller321Events);
    EnablePropertyNotifications();
    CreateFaces();
}

CXeKvInstaller3::~CXeKvInstaller3() {
    VariantClear(&m_varEventReturn);
    DestroyFaces();
    // Both devices were given the raw configuration pointer, so they go here, while m_pConfig, a
    // member destroyed only after this body, still exists.
    m_pDeviceCe.reset();
    m_pDevicePc.reset();
}

HRESULT CXeKvInstaller3::GetTypeLib(LCID, ITypeLib** out) {
    return XeGetKvInstallerTypeLib(out);
}

// The control wants a window of its own even where windowless activation is offered.
DWORD CXeKvInstaller3::GetControlFlags() {
    return COleControl::GetControlFlags() & ~windowlessActivate;
}

int CXeKvInstaller3::OnCreate(LPCREATESTRUCTW) {
    WriteRuntimeDefaults();
    // The window exists by now, so m_hWnd is set for a device first made during this call.
    InitOnce();
    return 0;
}

void CXeKvInstaller3::OnDraw(HDC dc, const RECT& bounds, const RECT&) {
    Rectangle(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    static const char16_t kText[] = u"ATL 3.0 : XeKvInstaller331";
    // The container owns the DC, so its previous alignment is kept and put back. For bounds 0,0 to
    // 200,100 the text is centred on x = 100 with its baseline at y = 50.
    const UINT align = SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    TextOutW(dc, (bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2, kText,
             (int)(sizeof kText / sizeof kText[0]) - 1);
    SetTextAlign(dc, align);
}

// ---- one-time initialisation

void CXeKvInstaller3::InitOnce() {
    if (m_bInitialised) return;
    // Set before the work, so a nested call returns at once instead of starting it again. The
    // device type comes next because the instance-key helpers choose their device by
    // m_nDeviceKind.
    m_bInitialised = TRUE;
    ResolveDeviceType();
    // What a page set through its parameters is stored first; what it left empty
    // then comes from the registry.
    if (IsInHtmlDocument()) {
        SaveSettings();
        LoadSettings();
    }
}

int CXeKvInstaller3::IsInHtmlDocument() {
    // -1 means not asked yet; 0 and 1 are final. The early answer 0 without a site is not stored,
    // so a later call asks again.
    if (m_nInHtmlDocument >= 0) return m_nInHtmlDocument;
    IOleClientSite* site = GetClientSite();
    // Before the container gave its site nothing is known yet.
    if (!site) return 0;
    const int html = xeport::SiteIsInHtmlDocument(site) ? 1 : 0;
    m_nInHtmlDocument = html;
    return html;
}

void CXeKvInstaller3::ResolveDeviceType() {
    // The kind follows the configuration's device type, not m_strDeviceType. For a CE device a
    // type such as "Pocket PC" becomes "Pocket_PC".
    m_nDeviceKind = m_pConfig->IsCEDevice(m_pConfig->GetDeviceType()) ? 1 : 0;
    if (m_nDeviceKind == 1) {
        Xe_AString type;
        if (Xe_Device* ce = GetDevice(1)) ce->GetDeviceType(type);
        type.Replace(' ', '_');
        m_strEffectiveDeviceType = type;
    } else {
        m_strEffectiveDeviceType = "WIN32";
    }
}

void CXeKvInstaller3::BuildInstanceName() {
    Xe_AString name;
    // The key decides whether there is a prefix, but the decoded site text supplies it, so both
    // must be current before the call. Site text "shop" and Key "main" give "shop_main"; without a
    // site key the name is "main".
    if (!m_strSiteKey.IsEmpty()) {
        name = m_strSiteText;
        name += "_";
    }
    name += m_strKey;
    m_strInstanceName = name;
    m_pConfig->SetInstanceName(name);
}

Xe_AString CXeKvInstaller3::DecodeSiteKey(const char* siteKey) {
    Xe_Buffer bytes;
    bytes.DecodeBase64(siteKey ? siteKey : "", -1);
    // Two bytes make one unit and an odd last byte is dropped: 5 bytes give 2 units. "QQBCAA=="
    // decodes to 41 00 42 00, which is "AB"; the plain copy below relies on a little-endian host.
    const LONG count = bytes.GetLength() / 2;
    std::u16string wide((size_t)count, u'\0');
    if (count > 0) std::memcpy(wide.data(), (const BYTE*)bytes, (size_t)count * 2);
    // The text ends at its first NUL, as a C string of it would.
    const size_t nul = wide.find(u'\0');
    if (nul != std::u16string::npos) wide.resize(nul);
    return Xe_AString(xeport::Utf16ToAnsi(wide.data(), wide.size()).c_str());
}

bool CXeKvInstaller3::IsSingleName(const char* text) {
    if (!text || !*text) return false;
    const size_t n = std::strlen(text);
    // Only the whole names "." and ".." are refused here; "..a" passes.
    if (n > 255 || !std::strcmp(text, ".") || !std::strcmp(text, "..")) return false;
    // Read as unsigned bytes: with a signed char, bytes from 0x80 up would be negative, fall below
    // 0x20 and make every non-ASCII name fail.
    for (const unsigned char* p = (const unsigned char*)text; *p; ++p)
        if (*p < 0x20 || *p == 0x7F || *p == '/' || *p == '\\' || *p == '"' || *p == '\'' ||
            *p == ';')
            return false;
    return true;
}

// Words match in any case, digits exactly: "kill" and "1" give 1. Null and all other text give 0,
// including "CONFIRM", the initial value of m_strUpdateKill.
int CXeKvInstaller3::KillModeOf(const char* text) {
    const Xe_AString t(text ? text : "");
    if (!t.CompareNoCase("KILL") || !t.Compare("1")) return 1;
    if (!t.CompareNoCase("NOKILL") || !t.Compare("2")) return 2;
    if (!t.CompareNoCase("CONFIRMONFAILED") || !t.Compare("3")) return 3;
    return 0;
}

// ---- devices and the instance key

Xe_Device* CXeKvInstaller3::GetDevice(int kind) {
    // Devices are made on first use and stay owned by the control, so callers must not delete
    // them. Every kind other than 1 gets the WIN32 device.
    if (kind == 1) {
        if (!m_pDeviceCe) m_pDeviceCe = std::make_unique<Xe_DeviceCE>(m_pConfig.get(), m_hWnd);
        return m_pDeviceCe.get();
    }
    if (!m_pDevicePc) m_pDevicePc = std::make_unique<Xe_DeviceWIN32>(m_pConfig.get(), m_hWnd);
    return m_pDevicePc.get();
}

namespace {

Xe_AString InstanceKeyPath(Xe_KvpConfiguration& config, const char* subKey) {
    Xe_AString key = config.GetRegistryRoot(xekvp::kDeviceCurrent);
    // A null or empty subkey names the instance's root key itself.
    if (subKey && *subKey) {
        key += "\\";
        key += subKey;
    }
    return key;
}

} // namespace

bool CXeKvInstaller3::ReadInstanceValue(const char* subKey, const char* name, Xe_AString& text) {
    Xe_Device* device = GetDevice(m_nDeviceKind);
    // CreateRegistry hands over a new object; the unique_ptr deletes it on each way out, including
    // the early return.
    std::unique_ptr<Xe_Registry> reg(device ? device->CreateRegistry() : nullptr);
    if (!reg || !reg->Open(HKEY_CURRENT_USER, InstanceKeyPath(*m_pConfig, subKey), KEY_ALL_ACCESS))
        return false;
    char buffer[261] = {};
    // One byte less than the zeroed buffer, so a value filling all 260 bytes still ends in a NUL.
    DWORD size = 260;
    const bool ok = reg->ReadText(name, buffer, &size);
    reg->Close();
    // On failure text is left untouched, so a caller's default survives.
    if (ok) text = buffer;
    return ok;
}

bool CXeKvInstaller3::WriteInstanceText(const char* subKey, const char* name, const char* text) {
    Xe_Device* device = GetDevice(m_nDeviceKind);
    std::unique_ptr<Xe_Registry> reg(device ? device->CreateRegistry() : nullptr);
    if (!reg || !reg->Create(HKEY_CURRENT_USER, InstanceKeyPath(*m_pConfig, subKey), KEY_ALL_ACCESS))
        return false;
    // Null is written as an empty text, and the length passed excludes the terminating NUL.
    const bool ok = reg->WriteText(name, text ? text : "", (int)std::strlen(text ? text : ""));
    reg->Close();
    return ok;
}

bool CXeKvInstaller3::WriteInstanceNumber(const char* subKey, const char* name, DWORD number) {
    Xe_Device* device = GetDevice(m_nDeviceKind);
    std::unique_ptr<Xe_Registry> reg(device ? device->CreateRegistry() : nullptr);
    if (!reg || !reg->Create(HKEY_CURRENT_USER, InstanceKeyPath(*m_pConfig, subKey), KEY_ALL_ACCESS))
        return false;
    const bool ok = reg->WriteDword(name, number);
    reg->Close();
    return ok;
}

bool CXeKvInstaller3::CreateInstanceKey(const char* subKey) {
    Xe_Device* device = GetDevice(m_nDeviceKind);
    std::unique_ptr<Xe_Registry> reg(device ? device->CreateRegistry() : nullptr);
    if (!reg || !reg->Create(HKEY_CURRENT_USER, InstanceKeyPath(*m_pConfig, subKey), KEY_ALL_ACCESS))
        return false;
    reg->Close();
    return true;
}

void CXeKvInstaller3::ResolvePath(Xe_AString& path) {
    if (path.IsEmpty()) {
        path = m_pConfig->GetAliasFolder(xekvp::kDeviceCurrent);
        return;
    }
    Xe_AString out;
    // The alias is expanded before the test below, since it may itself yield a rooted path. With
    // an alias folder "C:\App", "data" is joined below that folder, while "D:data" stays as it is
    // because of its colon in second place.
    m_pConfig->ExpandAlias(path, out, xekvp::kDeviceCurrent);
    // Relative: neither rooted nor a drive or network path.
    if (!out.IsEmpty() && out[0] != '/' && out[0] != '\\' && !(out.GetLength() > 1 && out[1] == ':')) {
        Xe_AString folder = m_pConfig->GetAliasFolder(xekvp::kDeviceCurrent);
        XeJoinPath(folder, out);
        out = folder;
    }
    path = out;
}

void CXeKvInstaller3::PumpMessages() {
    MSG msg;
    // The null window takes messages for all windows of this thread, so handlers, the control's
    // own among them, can run before this returns. Callers must not rely on state staying
    // unchanged across the call.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The host's loop ends on it, not this pump.
            PostQuitMessage((int)msg.wParam);
            // Without leaving here, the loop would fetch the quit message just posted again and
            // never end.
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// ---- what the settings code and the update engine own

HRESULT CXeKvInstaller3::ParseKLFFile(const char* path) {
    // Launch files are read by the settings code: for now only the path is kept.
    m_strLaunchFile = path ? path : "";
    return E_NOTIMPL;
}

void CXeKvInstaller3::WriteRuntimeDefaults() {}
void CXeKvInstaller3::SaveSettings() {}
void CXeKvInstaller3::LoadSettings() {}

LONG CXeKvInstaller3::RunUpdater(const char*) {
    return (LONG)E_NOTIMPL;
}
