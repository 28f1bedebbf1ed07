// Registration of the control: the class, its ProgIDs and type library under the
// user's half of the class registry, and the association of launch files with the
// updater (registry keys as the system's shell reads them, and a desktop entry with
// its MIME type for this system's desktops).
#include "installer/KvInstlr331/XeKvInstallerRegister.h"

#include <xeport/codepage.h>
#include <xeport/comreg.h>
#include <xeport/desktopentry.h>
#include <xeport/module.h>
#include <xeport/registry.h>
#include <xeport/userfolders.h>

#include <filesystem>
#include <string>

#include "installer/KvInstlr331/XeKvInstallerIds.h"
#include "installer/env/Xe_Registry.h"

namespace {

constexpr char kClassKey[] = "CLSID\\{7BA60C95-4CDD-4c3e-9D9A-81CD3BE0B144}";
constexpr char kClassText[] = "{7BA60C95-4CDD-4c3e-9D9A-81CD3BE0B144}";
constexpr char kLibText[] = "{9A1C865D-3FFC-4929-896F-8BA2025D8E29}";
constexpr char kDocumentClass[] = "ZuZurova331.Document";
constexpr char kMimeType[] = "application/x-kestrova-launch";

// One key of the class registry and the values written in it ("" the default one);
// %MODULE% stands for the module's path.
struct RegRow {
    const char* key;
    const char* name;
    const char* value;
};

const RegRow kRows[] = {
    {XE_KVINSTALLER_PROGID, "", XE_KVINSTALLER_DESCRIPTION},
    {XE_KVINSTALLER_PROGID "\\CLSID", "", kClassText},
    {XE_KVINSTALLER_PROGID_ANY, "", XE_KVINSTALLER_DESCRIPTION},
    {XE_KVINSTALLER_PROGID_ANY "\\CLSID", "", kClassText},
    {XE_KVINSTALLER_PROGID_ANY "\\CurVer", "", XE_KVINSTALLER_PROGID},
    {kClassKey, "", XE_KVINSTALLER_DESCRIPTION},
    {"%CLASS%\\ProgID", "", XE_KVINSTALLER_PROGID},
    {"%CLASS%\\VersionIndependentProgID", "", XE_KVINSTALLER_PROGID_ANY},
    {"%CLASS%\\Programmable", nullptr, nullptr},
    {"%CLASS%\\InprocServer32", "", "%MODULE%"},
    {"%CLASS%\\InprocServer32", "ThreadingModel", "Apartment"},
    {"%CLASS%\\Control", nullptr, nullptr},
    {"%CLASS%\\Insertable", nullptr, nullptr},
    {"%CLASS%\\ToolboxBitmap32", "", "%MODULE%, 101"},
    {"%CLASS%\\MiscStatus", "", "0"},
    {"%CLASS%\\MiscStatus\\1", "", "131473"},
    {"%CLASS%\\TypeLib", "", kLibText},
    {"%CLASS%\\Version", "", "1.2"},
};

std::string Expand(const char* text, const std::string& module) {
    std::string out = text;
    const std::string cls = "%CLASS%";
    if (out.compare(0, cls.size(), cls) == 0) out = kClassKey + out.substr(cls.size());
    const std::string mod = "%MODULE%";
    for (size_t at; (at = out.find(mod)) != std::string::npos;)
        out.replace(at, mod.size(), module);
    return out;
}

// A key created (or opened) with a value written; a key that cannot be made is skipped.
bool WriteKey(const std::string& key, const char* name, const std::string* value) {
    Xe_RegistryWin32 reg;
    if (!reg.Create(HKEY_CLASSES_ROOT, key.c_str(), KEY_ALL_ACCESS)) return false;
    const bool ok = !value || reg.WriteText(*name ? name : nullptr, value->c_str());
    reg.Close();
    return ok;
}

void DeleteTree(const char* key) {
    const std::u16string wide = xeport::AnsiToUtf16(key);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, wide.c_str());
}

// The full path of a module, in the process code page; "" when it has none.
std::string ModulePath(HMODULE module) {
    WCHAR buffer[4096] = {};
    const DWORD n = GetModuleFileNameW(module, buffer, 4096);
    if (!n || n >= 4096) return std::string();
    return xeport::Utf16ToAnsi(buffer, n);
}

} // namespace

std::string XeKvInstallerModulePath() {
    // The module by its name; a copy under another name is not found, and the
    // program's own path is taken instead.
    return ModulePath(GetModuleHandleW(u"KvInstlr331.dll"));
}

std::string XeKvInstallerOwnPath(HINSTANCE module) {
    return ModulePath(module);
}

std::string XeKvInstallerUpdaterPath(const std::string& modulePath) {
    const size_t slash = modulePath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : modulePath.substr(0, slash + 1);
    return folder + "KvRododer331";
}

void XeRegisterLaunchFiles(const std::string& updater) {
    const std::string docClass = kDocumentClass;
    const std::string contentType = "text/xml";
    const std::string icon = updater + ",1";
    const std::string open = "open", openText = "&Open";
    // The program's path is quoted too, so a folder with a blank keeps one command.
    const std::string command = "\"" + updater + "\" \"%1\"";
    WriteKey(".klf2", "", &docClass);
    WriteKey(".klf2", "Content Type", &contentType);
    WriteKey(kDocumentClass, "", &docClass);
    WriteKey(docClass + "\\DefaultIcon", "", &icon);
    WriteKey(docClass + "\\shell", "", &open);
    WriteKey(docClass + "\\shell\\open", "", &openText);
    WriteKey(docClass + "\\shell\\open\\command", "", &command);

    // The desktops of this system read the same association from these two files.
    const std::string data = xeport::UserDataHome();
    if (data.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(data + "applications", ec);
    std::filesystem::create_directories(data + "mime/packages", ec);
    xeport::MimeTypeInfo mime;
    mime.type = kMimeType;
    mime.comment = "Kestrova launch file";
    mime.subClassOf = "application/xml";
    mime.globs = {"*.klf", "*.klf2"};
    xeport::WriteMimePackage(data + "mime/packages/kestrova-launch.xml", mime);
    xeport::DesktopEntry entry;
    entry.name = "KvRododer331";
    entry.comment = "Kestrova updater";
    entry.exec = {updater};
    entry.takesFile = true;
    entry.mimeTypes = {kMimeType};
    entry.noDisplay = true;
    xeport::WriteDesktopEntry(data + "applications/kestrova-launch.desktop", entry);
}

bool XeRegisterInstallerClass(const std::string& modulePath) {
    // The class key is written anew; so are its empty marker keys.
    DeleteTree(kClassKey);
    for (const RegRow& row : kRows) {
        const std::string key = Expand(row.key, modulePath);
        if (!row.name) {
            if (!WriteKey(key, "", nullptr)) return false;
            continue;
        }
        const std::string value = Expand(row.value, modulePath);
        if (!WriteKey(key, row.name, &value)) return false;
    }
    return true;
}

void XeUnregisterInstallerClass() {
    DeleteTree(kClassKey);
    DeleteTree(XE_KVINSTALLER_PROGID);
    DeleteTree(XE_KVINSTALLER_PROGID_ANY);
}
