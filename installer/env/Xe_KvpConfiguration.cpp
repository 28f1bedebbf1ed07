/*
 * Works out the folders, program names and registry keys of a product from a device type, a
 * version and an instance name. The constructor fills the product rows and device records from
 * default tables, then detects the PC folders. The setters pick the current row and reload what
 * the registry stores for the product and the instance. The getters compute their answer when
 * called, mostly taking an override first, then the instance value, then the product value. Many
 * of them pass their text through ExpandAlias, which calls the getters back for the folder an
 * alias names, so a depth counter bounds the recursion.
 */
#include "installer/env/Xe_KvpConfiguration.h"

#include <cstring>
#include <memory>

#include "installer/env/Xe_EnvText.h"
#include "installer/env/Xe_KvpSystem.h"
#include "installer/env/Xe_Registry.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "xeport/shlobj.h"
#include "xeport/sysdir.h"
#include "xeport/sysinfo.h"

using namespace xekvp;

namespace {

constexpr int kFolderBuffer = 1024;
constexpr DWORD kValueLimit = 260;
// Aliases whose folders name aliases again stop here (a stored "%EXECPATH%" as the
// exec path would otherwise expand itself for ever).
constexpr int kMaxExpandDepth = 8;

// A null text compares as an empty one, so the setters can hand their argument over unchecked.
bool Same(const char* a, const char* b) { return xe_stricmpA(a ? a : "", b ? b : "") == 0; }

bool BeginsWith(const Xe_AString& text, const char* prefix) {
    const int n = (int)std::strlen(prefix);
    return text.GetLength() >= n && xe_strnicmpA((const char*)text, prefix, n) == 0;
}

bool EndsWithSlash(const Xe_AString& text) {
    const int n = text.GetLength();
    return n > 0 && XeEnvIsSlash(text[n - 1]);
}

// Works on a copy, so the caller's text keeps its own ending. An empty text comes back as "/".
Xe_AString WithSlash(Xe_AString text) {
    XeEnvEndSlash(text);
    return text;
}

// A text from the registry or the control, with "\" read as "/".
Xe_AString Slashed(const char* text) {
    Xe_AString out(text ? text : "");
    XeEnvSlashes(out);
    return out;
}

// A folder below the drive root ("/" here): no separator doubled at the join.
Xe_AString BelowRoot(const Xe_AString& root, const char* rest) {
    Xe_AString out = root;
    // With the root "/" and the rest "/Users/" the second slash is skipped and the result is
    // "/Users/". A root without an ending slash keeps the one from the rest.
    if (EndsWithSlash(out) && XeEnvIsSlash(*rest)) ++rest;
    out += rest;
    return out;
}

bool ShellFolder(int csidl, bool create, Xe_AString& out) {
    WCHAR path[MAX_PATH] = {};
    // Emptied first, so a failure leaves an empty text. DetectFolders ignores the result for the
    // desktop group and tests for empty texts afterwards.
    out.Empty();
    if (!SHGetSpecialFolderPathW(nullptr, path, csidl, create ? TRUE : FALSE)) return false;
    out = XeEnvAnsi(path);
    if (out.IsEmpty()) return false;
    XeEnvEndSlash(out);
    return true;
}

// At most 260 bytes of a text value; false when there is none.
bool ReadLimited(Xe_Registry& reg, const char* name, Xe_AString& out) {
    char buffer[kValueLimit + 1];
    DWORD size = kValueLimit;
    // The output changes only on success. LoadProductSettings relies on this to keep a row's
    // earlier value when the registry has none.
    if (!reg.ReadText(name, buffer, &size)) return false;
    // The buffer has 261 bytes and the read is offered 260, so this terminator fits even after a
    // value that fills the whole limit.
    buffer[kValueLimit] = 0;
    out = Slashed(buffer);
    return true;
}

} // namespace

Xe_KvpConfiguration::Xe_KvpConfiguration() {
    for (int f = 0; f < kRecordFields; ++f) {
        m_records[kDevicePc][f] = kPcRecordDefaults[f];
        m_records[kDeviceCe][f] = kCeRecordDefaults[f];
    }
    for (int i = 0; i < kProductRowCount; ++i) {
        const ProductRowDef& d = kProductRows[i];
        ProductRow& r = m_rows[i];
        r.type = d.type;
        r.version = d.version;
        r.device = d.device;
        r.folder = d.folder;
        r.program = d.program;
        r.location = d.location;
        r.key = d.key;
        r.componentPath = kDefaultComponentPath;
    }
    // The defaults name the current row directly, without a search. Product settings are not read
    // from the registry here; that happens in the setters or when FindProduct picks a row not
    // loaded yet.
    m_deviceType = kDefaultDeviceType;
    m_version = kDefaultVersion;
    m_row = kDefaultProductRow;
    m_device = m_rows[m_row].device;
    m_instance = kDefaultInstance;

    WCHAR name[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (GetUserNameW(name, &size)) {
        m_userName = XeEnvAnsi(name);
        // The size above counts UTF-16 characters, while this length counts bytes of the code
        // page, where one character can take more than one. A name of 260 bytes or more is
        // dropped.
        if (m_userName.GetLength() >= (int)MAX_PATH) m_userName.Empty();
    }
    // Comes after the user name, which the fallback paths of the detection insert.
    DetectFolders();
}

Xe_KvpConfiguration::~Xe_KvpConfiguration() = default;

// ---- setters

int Xe_KvpConfiguration::MatchRow() const {
    // The first row with both the type and the version wins. The setters take -1 as "keep the
    // current row".
    for (int i = 0; i < kProductRowCount; ++i)
        if (Same(m_rows[i].type, m_deviceType) && Same(m_rows[i].version, m_version)) return i;
    return -1;
}

void Xe_KvpConfiguration::SetDeviceType(const char* text) {
    // A text that matches no known type leaves this default in place.
    m_deviceType = kDefaultDeviceType;
    for (const KvpChar* type : kDeviceTypes)
        if (Same(text, type)) m_deviceType = text;
    // Must be set before the settings are loaded, because it decides which exec path value is read
    // from the registry.
    m_simulator = Same(m_deviceType, "SIM") || Same(m_deviceType, "SIMU");
    const int row = MatchRow();
    // When no row has this type and version, the row and device stay as they were, so m_row
    // remains a usable index.
    if (row >= 0) {
        m_row = row;
        m_device = m_rows[row].device;
    }
    // The order matters: resolving a stored component path needs the detected folders, and the
    // instance settings may copy the component path of the row loaded just before.
    DetectFolders();
    LoadProductSettings(m_row);
    LoadInstanceSettings();
}

void Xe_KvpConfiguration::SetVersion(const char* text) {
    m_version = kDefaultVersion;
    for (const KvpChar* version : kVersions)
        if (Same(text, version)) m_version = text;
    const int row = MatchRow();
    if (row >= 0) {
        m_row = row;
        m_device = m_rows[row].device;
    }
    // The folder detection does not depend on the product version, so only the registry settings
    // are read again, the product before the instance.
    LoadProductSettings(m_row);
    LoadInstanceSettings();
}

void Xe_KvpConfiguration::SetInstanceName(const char* text) {
    // An empty name is allowed: GetInstanceKey then returns the product's root key, and the
    // instance values are read from there.
    m_instance = text ? text : "";
    LoadInstanceSettings();
}

void Xe_KvpConfiguration::SetAlias(const char* text) {
    const Xe_AString value = Slashed(text);
    if (BeginsWith(value, "%ALIAS%")) {
        // The alias has seven characters, hence Mid(7). With the location "/App" the text
        // "%ALIAS%Demo" becomes the exec override "/App/Demo", and m_aliasFolder is left alone.
        m_execOverride = WithSlash(m_rows[m_row].location) + value.Mid(7);
    } else {
        m_aliasFolder = value;
    }
}

void Xe_KvpConfiguration::SetComponentPath(const char* text) {
    const Xe_AString value = Slashed(text);
    if (BeginsWith(value, "%COMPONENT%")) {
        // Resolved at once from the current row. Left in the text, the alias would be replaced by
        // ComponentPrefixRule with a folder below the install folder, not with the row's own
        // component path.
        m_componentOverride = WithSlash(m_rows[m_row].componentPath) + value.Mid(11);
    } else {
        m_componentOverride = value;
    }
}

// A null or empty text clears the override, and GetExecFolder goes back to the instance or product
// value.
void Xe_KvpConfiguration::SetExecPath(const char* text) { m_execOverride = Slashed(text); }

void Xe_KvpConfiguration::SetProgramName(const char* text) { m_programOverride = text ? text : ""; }

// ---- rows and records

bool Xe_KvpConfiguration::IsCEDevice(const char* type) const {
    // A null or empty type asks about the current device type.
    const char* t = type && *type ? type : (const char*)m_deviceType;
    if (Same(t, "CE")) return true;
    for (const KvpChar* pc : kPcDeviceTypes)
        if (Same(t, pc)) return false;
    // A type outside the PC list counts as a CE device, so a new PC type has to be added to
    // kPcDeviceTypes.
    return true;
}

int Xe_KvpConfiguration::Device(int dev) const {
    // Any value other than the two record indexes, kDeviceCurrent included, means the current
    // device. This keeps the index in Field within the records.
    return dev == kDevicePc || dev == kDeviceCe ? dev : m_device;
}

int Xe_KvpConfiguration::FindProduct(int dev) {
    if (dev == kDeviceCurrent || dev == m_device) return m_row;
    // Only the PC and the CE device have rows of their own.
    if (dev != kDevicePc && dev != kDeviceCe) return m_row;
    // Looks first for a row of the device with the current version, then for its "3.0" row, and
    // otherwise settles for the current row, so the result can be used as an index without a
    // check.
    int found = -1;
    for (int i = 0; i < kProductRowCount && found < 0; ++i)
        if (m_rows[i].device == dev && m_rows[i].version.Compare(m_version) == 0) found = i;
    for (int i = 0; i < kProductRowCount && found < 0; ++i)
        if (m_rows[i].device == dev && m_rows[i].version.Compare("3.0") == 0) found = i;
    if (found < 0) return m_row;
    // Loads the row on first use. The loader asks for the keys of kDeviceCurrent, which the first
    // test of this function answers at once, so the two do not call each other endlessly.
    if (!m_rows[found].loaded) LoadProductSettings(found);
    return found;
}

Xe_AString Xe_KvpConfiguration::Field(int dev, int field) const {
    return m_records[Device(dev)][field];
}

bool Xe_KvpConfiguration::GetSpecialFolder(int dev, int csidl, Xe_AString& folder) const {
    for (const CsidlFieldDef& d : kCsidlFields) {
        if (d.csidl != csidl) continue;
        folder = Field(dev, d.field);
        return true;
    }
    // The output is left untouched when no table entry has this CSIDL.
    return false;
}

bool Xe_KvpConfiguration::IsUserFolderVersion(const Xe_AString& version) const {
    for (const KvpChar* v : kUserFolderVersions)
        if (version.Compare(v) == 0) return true;
    return false;
}

// The caller owns the returned object; the loaders here hold it in a unique_ptr.
Xe_Registry* Xe_KvpConfiguration::NewRegistry(int dev) const {
    if (Device(dev) == kDeviceCe) return new Xe_RegistryCe;
    return new Xe_RegistryWin32;
}

// ---- registry settings

void Xe_KvpConfiguration::LoadProductSettings(int rowIndex) {
    ProductRow& row = m_rows[Row(rowIndex)];
    std::unique_ptr<Xe_Registry> reg(NewRegistry(row.device));
    Xe_AString value;
    if (reg->Open(HKEY_CURRENT_USER, GetRegistryRoot(kDeviceCurrent), KEY_READ)) {
        // Without a stored value the row keeps the location it already has, at first the one from
        // the default table.
        if (ReadLimited(*reg, m_simulator ? kValueSimExecPath : kValueExecPath, value))
            row.location = value;
        reg->Close();
    }
    // Read and written: a component path naming its own alias is written back resolved.
    if (!reg->Open(HKEY_CURRENT_USER, GetSettingsKey(kDeviceCurrent), KEY_READ | KEY_WRITE))
        return;
    if (ReadLimited(*reg, kValueComponentPath, value)) {
        row.componentPath = value;
        Xe_AString upper = row.componentPath;
        upper.MakeUpper();
        if (upper.Find("%COMPONENT%") >= 0) {
            row.componentPath = GetInstallFolder(m_device) + kComponentFolder + value.Mid(11);
            reg->WriteText(kValueComponentPath, row.componentPath);
        }
    }
    if (ReadLimited(*reg, kValueCacheDir, value)) row.cacheFolder = value;
    if (ReadLimited(*reg, kValueScriptPath, value)) row.scriptPath = value;
    reg->Close();
    // Reached only when the settings key opened. Until then the row stays unloaded and FindProduct
    // tries again at its next lookup.
    row.loaded = 1;
}

void Xe_KvpConfiguration::LoadInstanceSettings() {
    std::unique_ptr<Xe_Registry> reg(NewRegistry(m_device));
    if (!reg->Open(HKEY_CURRENT_USER, GetInstanceKey(kDeviceCurrent), KEY_READ | KEY_WRITE)) return;
    // A value missing from the opened key is emptied, unlike in the product row. The getters read
    // an empty instance text as "use the product value", and a path of the previous instance must
    // not linger.
    auto read = [&](const char* name, Xe_AString& out) {
        if (!ReadLimited(*reg, name, out)) out.Empty();
    };
    read(kValueComponentPath, m_instanceComponentPath);
    read(kValueCacheDir, m_instanceCacheFolder);
    read(kValueScriptPath, m_instanceScriptPath);
    read(m_simulator ? kValueSimExecPath : kValueExecPath, m_instanceExecPath);
    Xe_AString upper = m_instanceComponentPath;
    upper.MakeUpper();
    if (upper.Find("%COMPONENT%") >= 0) {
        // The whole text is replaced by the row's component path, not just the alias, and then
        // stored. The product settings therefore have to be loaded before the instance settings.
        m_instanceComponentPath = m_rows[m_row].componentPath;
        reg->WriteText(kValueComponentPath, m_instanceComponentPath);
    }
    reg->Close();
}

// ---- folder detection

void Xe_KvpConfiguration::DetectFolders() {
    // Only the PC record is filled here. The steps build on each other: the Windows folder, the
    // root and the local data folder found early serve as bases for later fallbacks.
    Xe_AString* rec = m_records[kDevicePc];
    char buffer[kFolderBuffer];

    // 1-2: the Windows folder and the drive root.
    Xe_AString windows;
    if (XeGetWindowsFolder(buffer, kFolderBuffer) && buffer[0]) windows = WithSlash(buffer);
    else windows = XeIsNTBeforeXP() ? "/WinNT/" : "/Windows/";
    rec[kFieldWindows] = windows;
    const Xe_AString root = kPcDriveRoot;
    rec[kFieldRoot] = root;

    // 3: the system folder.
    Xe_AString system;
    if (XeIs64BitWindows()) {
        // 64-bit Windows keeps its 32-bit system libraries in SysWOW64, so the folder is built by
        // name instead of being asked for.
        system = windows + "SysWOW64/";
    } else {
        WCHAR folder[MAX_PATH] = {};
        // A result of 0 means failure and one of MAX_PATH or more means the buffer was too small.
        // Both leave the text empty for the fallback below.
        const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
        if (n > 0 && n < MAX_PATH) system = WithSlash(XeEnvAnsi(folder));
    }
    if (system.IsEmpty())
        system = windows + (XeIsWin9x() ? "System/" : XeIs64BitWindows() ? "SysWOW64/" : "System32/");
    rec[kFieldSystem] = system;

    // 4: program files.
    if (XeGetProgramFilesFolder(buffer, kFolderBuffer) && buffer[0])
        rec[kFieldProgramFiles] = WithSlash(buffer);
    else
        rec[kFieldProgramFiles] = BelowRoot(root, "/Program Files/");

    // 5: roaming data; the default stays when the shell has none.
    Xe_AString folder;
    // Read into a local text, because ShellFolder empties its output and would wipe the record's
    // default on failure.
    if (ShellFolder(CSIDL_APPDATA, true, folder)) rec[kFieldAppData] = folder;

    // 6: local data.
    Xe_AString local;
    if (!ShellFolder(CSIDL_LOCAL_APPDATA, true, local)) {
        if (ShellFolder(CSIDL_PROFILE, false, folder)) {
            local = folder + (XeIsVistaOrLater() ? "Local/" : "Local Settings/Application Data/");
        } else if (XeIsVistaOrLater()) {
            // For a user named "user1" and the root "/" this gives "/Users/user1/AppData/Local/".
            local = BelowRoot(root, "/Users/") + m_userName + "/AppData/Local/";
        } else if (XeIsWinNT()) {
            local = BelowRoot(root, "/Documents and Settings/") + m_userName +
                    "/Local Settings/Application Data/";
        } else {
            local = windows + "Local Settings/Application Data/";
        }
    }
    rec[kFieldLocalAppData] = local;

    // 7: LocalLow, the runtime's own data folder.
    Xe_AString low;
    if (XeIsVistaOrLater()) {
        if (XeGetLocalLowFolder(buffer) && buffer[0]) {
            low = WithSlash(buffer);
        } else {
            low = local;
            // Turns "/Users/user1/AppData/Local/" into "/Users/user1/AppData/LocalLow/". The
            // slashes in the pattern keep it from matching part of a longer folder name.
            low.Replace("/Local/", "/LocalLow/");
        }
    } else {
        low = local;
        low.Replace("/Application Data/", "/Compatible LocalLow/");
    }
    rec[kFieldLocalLow] = low;

    // 8: desktop, start menu, programs and personal folders.
    static const int kFields[4] = {kFieldDesktop, kFieldStartMenu, kFieldPrograms, kFieldPersonal};
    // kFields, kCsidls, kShellFolderValues and found share one index, so an entry added or moved
    // in one must be added or moved in all.
    static const int kCsidls[4] = {CSIDL_DESKTOP, CSIDL_STARTMENU, CSIDL_PROGRAMS, CSIDL_PERSONAL};
    Xe_AString found[4];
    Xe_RegistryWin32 shell;
    if (shell.Open(HKEY_CURRENT_USER, kKeyShellFolders, KEY_READ)) {
        for (int i = 0; i < 4; ++i) {
            char value[kFolderBuffer];
            // One byte is held back for the terminator set after the read.
            DWORD size = kFolderBuffer - 1;
            if (shell.ReadText(kShellFolderValues[i], value, &size)) {
                value[kFolderBuffer - 1] = 0;
                found[i] = Slashed(value);
            }
        }
        shell.Close();
    } else {
        // The shell is asked only when the key does not open. A single value missing from an
        // opened key goes straight to the fixed fallbacks below.
        for (int i = 0; i < 4; ++i) ShellFolder(kCsidls[i], false, found[i]);
    }
    const bool nt = XeIsWinNT();
    const Xe_AString user = BelowRoot(root, "/Documents And Settings/") + m_userName;
    if (found[0].IsEmpty()) found[0] = nt ? user + "/Desktop/" : windows + "Desktop/";
    if (found[1].IsEmpty()) found[1] = nt ? user + "/Start Menu/" : windows + "Start Menu/";
    // Built on the start menu entry, which must be settled first. That entry may come from the
    // registry without an ending slash, so one is ensured before the join.
    if (found[2].IsEmpty()) found[2] = WithSlash(found[1]) + "Programs/";
    if (found[3].IsEmpty())
        found[3] = nt ? user + "/My Documents/" : BelowRoot(root, "/My Documents/");
    for (int i = 0; i < 4; ++i) rec[kFields[i]] = found[i];
}

// ---- derived folders

Xe_AString Xe_KvpConfiguration::Expanded(const Xe_AString& text, int dev) {
    // Starts as a copy because ExpandAlias leaves its output untouched for a text in braces.
    Xe_AString out = text;
    ExpandAlias(text, out, dev);
    XeEnvEndSlash(out);
    return out;
}

Xe_AString Xe_KvpConfiguration::GetMakerFolder(int dev) {
    if ((dev == m_device || dev == kDeviceCurrent) && IsUserFolderVersion(m_version) &&
        dev == kDevicePc)
        return GetLocalAppDataFolder(kDevicePc) + kMakerFolder;
    return GetProgramFilesFolder(dev) + kMakerFolder;
}

Xe_AString Xe_KvpConfiguration::GetUserAppFolder(int dev) {
    return GetLocalLowFolder(dev) + kMakerFolder;
}

Xe_AString Xe_KvpConfiguration::GetInstallFolder(int dev) {
    const ProductRow& r = m_rows[FindProduct(dev)];
    // The row's device is passed instead of dev, since GetMakerFolder compares its argument with
    // kDevicePc and would not recognise kDeviceCurrent as the PC.
    return WithSlash(GetMakerFolder(r.device) + r.folder);
}

Xe_AString Xe_KvpConfiguration::GetUserDataFolder(int dev) {
    const ProductRow& r = m_rows[FindProduct(dev)];
    return Expanded(GetUserAppFolder(r.device) + r.folder + "/", r.device);
}

Xe_AString Xe_KvpConfiguration::GetSetupFolder(int dev) {
    const ProductRow& r = m_rows[FindProduct(dev)];
    // Type "SIM" with version "3.0" gives "SIM_3.0/", so each pair has a setup folder of its own.
    const Xe_AString tag = m_deviceType + "_" + m_version + "/";
    Xe_AString base;
    // User-folder versions on the PC set up below the user's data, other devices below the maker
    // folder, and the remaining PC versions below the temp folder when it can be found.
    if (IsUserFolderVersion(r.version) && r.device == kDevicePc) {
        base = GetUserDataFolder(kDevicePc) + kSetupFolder;
    } else if (r.device != kDevicePc) {
        base = GetMakerFolder(r.device) + kSetupFolder;
    } else {
        WCHAR temp[MAX_PATH] = {};
        const DWORD n = GetTempPathW(MAX_PATH, temp);
        if (n > 0 && n < MAX_PATH) base = XeEnvAnsi(temp) + "/Setup";
        else base = GetMakerFolder(kDeviceCurrent) + kSetupFolder;
    }
    return Expanded(base + tag, dev);
}

Xe_AString Xe_KvpConfiguration::GetEngineFolder(int dev) {
    // The engine sits in the Windows folder on a CE device, in the install folder for user-folder
    // versions on the PC, and in the system folder for the other PC versions.
    const ProductRow& r = m_rows[FindProduct(dev)];
    if (r.device != kDevicePc) return WithSlash(GetWindowsFolder(kDeviceCe));
    if (IsUserFolderVersion(r.version)) return GetInstallFolder(kDevicePc);
    return WithSlash(GetSystemFolder(kDevicePc));
}

Xe_AString Xe_KvpConfiguration::GetDefaultExecFolder(int dev) {
    const ProductRow& r = m_rows[FindProduct(dev)];
    return Expanded(r.location, r.device);
}

Xe_AString Xe_KvpConfiguration::GetExecFolder(int dev) {
    if (!m_execOverride.IsEmpty()) return Expanded(m_execOverride, dev);
    if (!m_instanceExecPath.IsEmpty()) return Expanded(m_instanceExecPath, dev);
    // The default folder is already expanded. A text without a leading alias passes a second
    // expansion unchanged, so the double call does no harm.
    return Expanded(GetDefaultExecFolder(dev), dev);
}

Xe_AString Xe_KvpConfiguration::GetAliasFolder(int dev) {
    // The alias folder set by the caller belongs to the current device only; another device gets
    // its exec folder.
    if (dev == kDeviceCurrent || dev == m_device) {
        if (!m_aliasFolder.IsEmpty()) return Expanded(m_aliasFolder, dev);
        return Expanded(GetExecFolder(kDeviceCurrent), dev);
    }
    return Expanded(GetExecFolder(dev), dev);
}

Xe_AString Xe_KvpConfiguration::ComponentPrefixRule(const Xe_AString& text, int dev) {
    // Has to run before Expanded. An alias that leads to kAliasComponent would make ExpandAlias
    // call GetComponentFolder, which is itself a user of this rule, over and over until the depth
    // limit. The rest after the eleven characters is kept.
    if (!BeginsWith(text, "%COMPONENT%")) return text;
    return GetInstallFolder(dev) + kComponentFolder + text.Mid(11);
}

Xe_AString Xe_KvpConfiguration::GetProductComponentFolder(int dev) {
    const ProductRow& r = m_rows[FindProduct(dev)];
    Xe_AString text =
        r.componentPath.IsEmpty() ? GetInstallFolder(dev) + kComponentFolder : r.componentPath;
    return Expanded(ComponentPrefixRule(text, dev), dev);
}

Xe_AString Xe_KvpConfiguration::GetComponentFolder(int dev) {
    // The first text that is not empty wins: the caller's override, the instance's path, then the
    // product's folder.
    Xe_AString text = !m_componentOverride.IsEmpty()       ? m_componentOverride
                      : !m_instanceComponentPath.IsEmpty() ? m_instanceComponentPath
                                                           : GetProductComponentFolder(dev);
    return Expanded(ComponentPrefixRule(text, dev), dev);
}

Xe_AString Xe_KvpConfiguration::GetProductCacheFolder(int dev) {
    const ProductRow& r = m_rows[FindProduct(dev)];
    if (!r.cacheFolder.IsEmpty()) return Expanded(r.cacheFolder, dev);
    // Without a stored cache folder, user-folder versions on the PC cache below the user's data,
    // and the others below the install folder.
    if (IsUserFolderVersion(r.version) && r.device == kDevicePc)
        return Expanded(GetUserDataFolder(kDeviceCurrent) + kCacheFolder, dev);
    return Expanded(GetInstallFolder(dev) + kCacheFolder, dev);
}

Xe_AString Xe_KvpConfiguration::GetCacheFolder(int dev) {
    if (!m_instanceCacheFolder.IsEmpty()) return Expanded(m_instanceCacheFolder, dev);
    return Expanded(GetProductCacheFolder(dev), dev);
}

Xe_AString Xe_KvpConfiguration::GetProductScriptFolder(int dev) {
    const ProductRow& r = m_rows[FindProduct(dev)];
    if (!r.scriptPath.IsEmpty()) return Expanded(r.scriptPath, dev);
    return Expanded(GetInstallFolder(dev) + kCacheFolder, dev);
}

Xe_AString Xe_KvpConfiguration::GetVersionFolder(int dev) {
    const ProductRow& r = m_rows[FindProduct(dev)];
    if (IsUserFolderVersion(r.version) && r.device == kDevicePc)
        return GetUserDataFolder(dev) + kVersionFolder;
    return WithSlash(GetWindowsFolder(dev)) + kVersionFolder;
}

// ---- file names

Xe_AString Xe_KvpConfiguration::ProgramFile(const Xe_AString& name) {
    const int n = name.GetLength();
    // "Demo.exe" has 8 characters and becomes "Demo". A name that is just ".exe" is kept, since
    // cutting it would leave nothing.
    if (n > 4 && xe_stricmpA((const char*)name + n - 4, ".exe") == 0) return name.Left(n - 4);
    return name;
}

Xe_AString Xe_KvpConfiguration::GetProgramFileName(int dev) {
    return ProgramFile(m_rows[FindProduct(dev)].program);
}

Xe_AString Xe_KvpConfiguration::GetProgramName(int dev) {
    if (!m_programOverride.IsEmpty()) return ProgramFile(m_programOverride);
    return GetProgramFileName(dev);
}

Xe_AString Xe_KvpConfiguration::GetProgramPath(int dev) {
    // Joined without a separator, because Expanded leaves the exec folder ending with a slash. The
    // name carries no ".exe" ending.
    return GetExecFolder(dev) + GetProgramName(dev);
}

// ---- registry keys

Xe_AString Xe_KvpConfiguration::GetRegistryRoot(int dev) {
    const ProductRow& r = m_rows[FindProduct(dev)];
    Xe_AString key = IsUserFolderVersion(r.version) && r.device == kDevicePc ? kKeyPrefixLow
                                                                             : kKeyPrefix;
    key += kKeyMaker;
    // Registry keys are separated by "\", so the key texts must not go through Slashed as the
    // folder texts do.
    key += "\\";
    key += r.key;
    return key;
}

Xe_AString Xe_KvpConfiguration::GetSettingsKey(int dev) {
    return GetRegistryRoot(dev) + "\\" + kKeySettings;
}

Xe_AString Xe_KvpConfiguration::GetInstanceKey(int dev) {
    if (m_instance.IsEmpty()) return GetRegistryRoot(dev);
    return GetRegistryRoot(dev) + "\\" + m_instance;
}

// ---- aliases

Xe_AString Xe_KvpConfiguration::AliasFolder(int folder, int dev) {
    // Several of these getters expand stored texts themselves and so come back to ExpandAlias. The
    // kAliasUser case gives a bare name, to which ExpandAlias adds the slash.
    switch (folder) {
    case kAliasRoot: return GetRootFolder(dev);
    case kAliasWindows: return GetWindowsFolder(dev);
    case kAliasSystem: return GetSystemFolder(dev);
    case kAliasProgramFiles: return GetProgramFilesFolder(dev);
    case kAliasMaker: return GetMakerFolder(dev);
    case kAliasInstall: return GetInstallFolder(dev);
    case kAliasComponent: return GetComponentFolder(dev);
    case kAliasSetup: return GetSetupFolder(dev);
    case kAliasAppData: return GetAppDataFolder(dev);
    case kAliasLocalAppData: return GetLocalAppDataFolder(dev);
    case kAliasLocalLow: return GetLocalLowFolder(dev);
    case kAliasExec: return GetExecFolder(dev);
    case kAliasEngine: return GetEngineFolder(dev);
    case kAliasDesktop: return GetDesktopFolder(dev);
    case kAliasStartMenu: return GetStartMenuFolder(dev);
    case kAliasPrograms: return GetProgramsFolder(dev);
    case kAliasPersonal: return GetPersonalFolder(dev);
    case kAliasUser: return m_userName;
    default: return Xe_AString();
    }
}

DWORD Xe_KvpConfiguration::ExpandAlias(const char* input, Xe_AString& output, int dev) {
    const Xe_AString text = Slashed(input);
    const int n = text.GetLength();
    if (n == 0) {
        output.Empty();
        return 0;
    }
    // A text in braces is no path. It returns 0 without writing the output, so the caller has to
    // give the output a value beforehand.
    if (text[0] == '{' && text[n - 1] == '}') return 0;
    // Resolved here so that the folder getters receive a real device, which some of them compare
    // with kDevicePc.
    if (dev == kDeviceCurrent) dev = m_device;
    if (text[0] != '%') {
        output = text;
        return 0;
    }
    // The search starts at 1 to step over the opening "%". In "%EXECPATH%bin" it finds index 9, so
    // the alias is the first 10 characters and the rest is "bin".
    const int close = text.Find('%', 1);
    if (close < 0) {
        output = text;
        return kAliasUnclosedCode;
    }
    Xe_AString alias = text.Left(close + 1);
    alias.MakeUpper();
    // These two values stand when no table entry matches: an unknown alias is replaced by the
    // install folder, and the returned code tells the caller so.
    DWORD code = kUnknownAliasCode;
    int folder = kAliasInstall;
    for (const AliasDef& a : kAliases) {
        if (alias.Compare(a.name) == 0) {
            code = a.code;
            folder = a.folder;
            break;
        }
    }
    // Some aliases are known but have no folder; their text is passed on as it is, with their
    // code.
    if (folder == kAliasNone) {
        output = text;
        return code;
    }
    // The count is a member because the recursion runs through the getters. For an exec override
    // of "%EXECPATH%" the ninth nested call finds a depth of 8 and hands the text back, which ends
    // the chain.
    if (m_expandDepth >= kMaxExpandDepth) {
        output = text;
        return kAliasUnclosedCode;
    }
    ++m_expandDepth;
    Xe_AString base = AliasFolder(folder, dev);
    --m_expandDepth;
    // The slash makes the join valid for each kind of base: "/App" and the rest "bin" give
    // "/App/bin".
    XeEnvEndSlash(base);
    output = base + text.Mid(close + 1);
    return code;
}
