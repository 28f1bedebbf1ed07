// Loading type libraries from modules and description files, and their
// registration under "TypeLib" and "Interface".
#include <xeportcom/comutil.h>

#include <xeport/typeinfo.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

using namespace xeport::com;

namespace {

// Turns a path or a registered library id into an ITypeLib, and writes and removes the registry
// keys behind that lookup. LoadTypeLibEx chooses between a module, whose DllGetTypeLib hands over
// the library, and a description text passed to xeport::TypeLibFromText. FindRegistered reads the
// key layout that Register writes: TypeLib, the GUID, a hexadecimal major.minor, a hexadecimal
// locale, then win64. The machine and user entry points differ by one flag, which selects the root
// key and prefix. No state is kept here between calls; what lasts is in the registry.
constexpr size_t kMaxTextFile = 16u << 20;

// Only the characters of s are lowered, so ext must be given in lower case: "LIB.DLL" matches
// ".dll", but an ext of ".DLL" would match nothing.
bool EndsWithNoCase(const std::string& s, const char* ext) {
    size_t n = std::strlen(ext);
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char c = s[s.size() - n + i];
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
        if (c != ext[i])
            return false;
    }
    return true;
}

// Slashes replace backslashes so that a Windows-style path can be opened as a stream. FromModule
// still receives the caller's own text.
std::string NativeFile(LPCOLESTR file) {
    std::string p = Utf16ToUtf8(View(file));
    for (char& c : p)
        if (c == '\\')
            c = '/';
    return p;
}

HRESULT FromModule(LPCOLESTR file, ITypeLib** out) {
    void* module = LoadComModule(file);
    if (!module)
        return TYPE_E_CANTLOADLIBRARY;
    auto get = (LPFNGETTYPELIB)ComModuleSymbol(module, "DllGetTypeLib");
    if (!get) {
        // A module that serves no classes either has no reason to stay.
        if (!ComModuleSymbol(module, "DllGetClassObject"))
            DropComModule(module);
        return TYPE_E_CANTLOADLIBRARY;
    }
    HRESULT hr = get(out);
    // Success without an object becomes a failure, because callers such as LoadTypeLibEx go on to
    // use the pointer.
    if (SUCCEEDED(hr) && !*out)
        hr = TYPE_E_CANTLOADLIBRARY;
    return hr;
}

// Version and locale key names are hexadecimal without leading zeros: minor version 10 gives "a"
// and locale 0x409 gives "409".
std::u16string Hex(unsigned v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", v);
    return Utf8ToUtf16(buf);
}
std::u16string Dec(unsigned v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u", v);
    return Utf8ToUtf16(buf);
}

// Must be called with the same flag as ClassesRoot, since the two together form one location: the
// user branch sits below Software\Classes, the machine branch directly at its root.
std::u16string ClassesPrefix(bool forUser) { return forUser ? u"Software\\Classes\\" : u""; }
HKEY ClassesRoot(bool forUser) { return forUser ? HKEY_CURRENT_USER : HKEY_CLASSES_ROOT; }

// The names are collected and the key closed before returning, so no handle is open when a caller
// deletes keys. A key that cannot be opened gives an empty list, just like one without subkeys.
std::vector<std::u16string> SubKeys(HKEY root, const std::u16string& path) {
    std::vector<std::u16string> names;
    HKEY key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    for (DWORD i = 0;; ++i) {
        WCHAR buf[256];
        // RegEnumKeyExW replaces cch with the length of the name, so the full buffer size has to
        // be set again on each pass.
        DWORD cch = 256;
        if (RegEnumKeyExW(key, i, buf, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(buf, cch);
    }
    RegCloseKey(key);
    return names;
}

// At most four digits are taken, which keeps the value within a WORD. Other characters fail, so a
// subkey such as "1.2.3" is passed over: the part after its first dot is "2.3".
bool ParseHex(const std::u16string& s, unsigned* out) {
    if (s.empty() || s.size() > 4)
        return false;
    unsigned v = 0;
    for (char16_t c : s) {
        int h = c >= u'0' && c <= u'9'   ? c - u'0'
                : c >= u'a' && c <= u'f' ? c - u'a' + 10
                : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                         : -1;
        if (h < 0)
            return false;
        v = v * 16 + unsigned(h);
    }
    *out = v;
    return true;
}

// The registered path of a library version, chosen as LoadRegTypeLib chooses.
HRESULT FindRegistered(REFGUID libId, WORD major, WORD minor, LCID lcid, std::u16string* path) {
    std::u16string base = u"TypeLib\\" + GuidText(libId);
    int best = -1;
    std::u16string bestKey;
    for (const auto& name : SubKeys(HKEY_CLASSES_ROOT, base)) {
        size_t dot = name.find(u'.');
        unsigned ma, mi;
        if (dot == std::u16string::npos || !ParseHex(name.substr(0, dot), &ma) ||
            !ParseHex(name.substr(dot + 1), &mi))
            continue;
        // The major version must match and the highest minor at or above the request wins. Asking
        // for 2.1 with keys 2.0, 2.3 and 2.a present picks 2.a, which is minor 10.
        if (ma == major && mi >= minor && int(mi) > best) {
            best = int(mi);
            bestKey = name;
        }
    }
    if (best < 0)
        return TYPE_E_LIBNOTREGISTERED;
    // Falls back from the exact locale to its primary language and then to neutral: 0x409 tries
    // the keys "409", "9" and "0". Just the version chosen above is searched, and an empty path
    // counts as absent.
    for (LCID l : {lcid, LCID(lcid & 0x3ff), LCID(0)}) {
        for (const char16_t* sys : {u"win64", u"win32"}) {
            if (RegReadText(HKEY_CLASSES_ROOT, base + u"\\" + bestKey + u"\\" + Hex(l) + u"\\" + sys,
                            nullptr, path) &&
                !path->empty())
                return S_OK;
        }
    }
    return TYPE_E_LIBNOTREGISTERED;
}

HRESULT Register(ITypeLib* lib, LPCOLESTR fullPath, LPCOLESTR helpDir, bool forUser) {
    if (!lib || !fullPath || !*fullPath)
        return E_INVALIDARG;
    TLIBATTR* attr = nullptr;
    HRESULT hr = lib->GetLibAttr(&attr);
    if (FAILED(hr))
        return hr;
    const HKEY root = ClassesRoot(forUser);
    const std::u16string prefix = ClassesPrefix(forUser);
    const std::u16string libText = GuidText(attr->guid);
    const std::u16string verKey = prefix + u"TypeLib\\" + libText + u"\\" + Hex(attr->wMajorVerNum) +
                                  u"." + Hex(attr->wMinorVerNum);
    const std::u16string version = Dec(attr->wMajorVerNum) + u"." + Dec(attr->wMinorVerNum);
    BSTR name = nullptr, doc = nullptr;
    lib->GetDocumentation(-1, &name, &doc, nullptr, nullptr);
    // The title prefers the library's doc text, then its name, then an empty string. It is copied
    // before both BSTRs are freed.
    std::u16string title(doc && SysStringLen(doc) ? doc : name ? name : u"");
    SysFreeString(name);
    SysFreeString(doc);
    std::u16string path(View(fullPath)), dir;
    if (helpDir && *helpDir) {
        dir = View(helpDir);
    } else {
        // Without a help directory the folder of the library file is used: "/opt/a/b.tlb" gives
        // "/opt/a", and a bare file name gives an empty text.
        size_t slash = path.find_last_of(u"/\\");
        dir = slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
    }
    bool ok = RegWriteText(root, verKey, nullptr, title) == ERROR_SUCCESS &&
              RegWriteText(root, verKey + u"\\FLAGS", nullptr, Dec(attr->wLibFlags)) == ERROR_SUCCESS &&
              RegWriteText(root, verKey + u"\\HELPDIR", nullptr, dir) == ERROR_SUCCESS &&
              RegWriteText(root, verKey + u"\\" + Hex(attr->lcid) + u"\\win64", nullptr, path) ==
                  ERROR_SUCCESS;
    // Released after the writes above, which still read flags and locale from attr. The loop below
    // needs just the copies in libText and version.
    lib->ReleaseTLibAttr(attr);
    if (!ok)
        return TYPE_E_REGISTRYACCESS;
    static const char16_t* kPSDispatch = u"{00020420-0000-0000-C000-000000000046}";
    static const char16_t* kPSOAInterface = u"{00020424-0000-0000-C000-000000000046}";
    for (UINT i = 0; i < lib->GetTypeInfoCount() && ok; ++i) {
        ITypeInfo* ti = nullptr;
        if (FAILED(lib->GetTypeInfo(i, &ti)))
            continue;
        TYPEATTR* ta = nullptr;
        if (SUCCEEDED(ti->GetTypeAttr(&ta))) {
            // Dispatch interfaces and dual ones get the dispatch proxy, even when they also carry
            // the automation flag. Plain automation interfaces get the other one, and the
            // remaining types get no Interface key.
            bool disp = ta->typekind == TKIND_DISPATCH ||
                        (ta->typekind == TKIND_INTERFACE && (ta->wTypeFlags & TYPEFLAG_FDUAL));
            bool oa = ta->typekind == TKIND_INTERFACE && (ta->wTypeFlags & TYPEFLAG_FOLEAUTOMATION);
            if (disp || oa) {
                BSTR tn = nullptr;
                ti->GetDocumentation(MEMBERID_NIL, &tn, nullptr, nullptr, nullptr);
                std::u16string key = prefix + u"Interface\\" + GuidText(ta->guid);
                const char16_t* ps = disp ? kPSDispatch : kPSOAInterface;
                // The chain stops at the first write that fails, and ok then ends the loop too,
                // after the name, attributes and type info have been released.
                ok = RegWriteText(root, key, nullptr, tn ? tn : u"") == ERROR_SUCCESS &&
                     RegWriteText(root, key + u"\\ProxyStubClsid", nullptr, ps) == ERROR_SUCCESS &&
                     RegWriteText(root, key + u"\\ProxyStubClsid32", nullptr, ps) == ERROR_SUCCESS &&
                     RegWriteText(root, key + u"\\TypeLib", nullptr, libText) == ERROR_SUCCESS &&
                     RegWriteText(root, key + u"\\TypeLib", u"Version", version) == ERROR_SUCCESS;
                SysFreeString(tn);
            }
            ti->ReleaseTypeAttr(ta);
        }
        ti->Release();
    }
    return ok ? S_OK : TYPE_E_REGISTRYACCESS;
}

HRESULT Unregister(REFGUID libId, WORD major, WORD minor, LCID lcid, bool forUser) {
    const HKEY root = ClassesRoot(forUser);
    const std::u16string prefix = ClassesPrefix(forUser);
    const std::u16string libText = GuidText(libId);
    const std::u16string libKey = prefix + u"TypeLib\\" + libText;
    const std::u16string verKey = libKey + u"\\" + Hex(major) + u"." + Hex(minor);
    std::u16string path;
    bool have = false;
    for (const char16_t* sys : {u"win64", u"win32"})
        have = have || RegReadText(root, verKey + u"\\" + Hex(lcid) + u"\\" + sys, nullptr, &path);
    if (!have)
        return TYPE_E_REGISTRYACCESS;
    // The interface keys that name this library go with it.
    ITypeLib* lib = nullptr;
    // The library is loaded while its path is still known, because its types tell which Interface
    // keys to look at. If loading fails, those keys stay and the library's own keys are still
    // removed.
    if (SUCCEEDED(LoadTypeLib(path.c_str(), &lib))) {
        for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
            ITypeInfo* ti = nullptr;
            if (FAILED(lib->GetTypeInfo(i, &ti)))
                continue;
            TYPEATTR* ta = nullptr;
            if (SUCCEEDED(ti->GetTypeAttr(&ta))) {
                std::u16string key = prefix + u"Interface\\" + GuidText(ta->guid), owner;
                // An interface can have been registered since by another library, so its key is
                // deleted only when the TypeLib entry still names this one.
                if (RegReadText(root, key + u"\\TypeLib", nullptr, &owner) &&
                    EqualNoCase(owner, libText))
                    RegDeleteTreeW(root, key.c_str());
                ti->ReleaseTypeAttr(ta);
            }
            ti->Release();
        }
        lib->Release();
    }
    RegDeleteTreeW(root, (verKey + u"\\" + Hex(lcid)).c_str());
    // The version goes when no locale is left, the library when no version is.
    bool localeLeft = false;
    // FLAGS and HELPDIR belong to the version as a whole; another subkey counts as a locale. With
    // "0" left beside them the version key stays.
    for (const auto& k : SubKeys(root, verKey))
        localeLeft = localeLeft || (!EqualNoCase(k, u"FLAGS") && !EqualNoCase(k, u"HELPDIR"));
    if (!localeLeft)
        RegDeleteTreeW(root, verKey.c_str());
    if (SubKeys(root, libKey).empty())
        RegDeleteTreeW(root, libKey.c_str());
    return S_OK;
}

} // namespace

HRESULT LoadTypeLibEx(LPCOLESTR file, REGKIND kind, ITypeLib** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!file || !*file)
        return E_INVALIDARG;
    std::string native = NativeFile(file);
    HRESULT hr;
    // A known extension goes straight to the module loader, without reading the file. Other files
    // are read whole and judged by their first bytes.
    if (EndsWithNoCase(native, ".so") || EndsWithNoCase(native, ".dll") ||
        EndsWithNoCase(native, ".ocx")) {
        hr = FromModule(file, out);
    } else {
        std::ifstream in(native, std::ios::binary);
        if (!in)
            return TYPE_E_CANTLOADLIBRARY;
        std::string text;
        char buf[65536];
        // The last read usually comes up short and sets the fail state, so gcount decides whether
        // there are still bytes to append. The following read yields zero and ends the loop.
        while (in.read(buf, sizeof buf) || in.gcount() > 0) {
            text.append(buf, size_t(in.gcount()));
            if (text.size() > kMaxTextFile)
                return TYPE_E_UNSUPFORMAT;
        }
        // A module without a known extension still loads as a module.
        if (text.compare(0, 4, "\x7f" "ELF") == 0)
            hr = FromModule(file, out);
        else
            hr = xeport::TypeLibFromText(text.data(), text.size(), out);
    }
    // Registration happens for REGKIND_REGISTER alone. If it fails, the loaded library is released
    // and the caller gets the registration error with a null pointer.
    if (SUCCEEDED(hr) && kind == REGKIND_REGISTER) {
        HRESULT rr = RegisterTypeLib(*out, file, nullptr);
        if (FAILED(rr)) {
            (*out)->Release();
            *out = nullptr;
            return rr;
        }
    }
    return hr;
}

HRESULT LoadTypeLib(LPCOLESTR file, ITypeLib** out) { return LoadTypeLibEx(file, REGKIND_NONE, out); }

// Loads through LoadTypeLib, hence with REGKIND_NONE, so opening a registered library does not
// write its keys again.
HRESULT LoadRegTypeLib(REFGUID libId, WORD major, WORD minor, LCID lcid, ITypeLib** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    std::u16string path;
    HRESULT hr = FindRegistered(libId, major, minor, lcid, &path);
    if (FAILED(hr))
        return hr;
    return LoadTypeLib(path.c_str(), out);
}

// On success the caller owns the returned BSTR and frees it with SysFreeString. The path comes
// from the same search LoadRegTypeLib uses, but the file itself is not opened.
HRESULT QueryPathOfRegTypeLib(REFGUID libId, USHORT major, USHORT minor, LCID lcid, LPBSTR path) {
    if (!path)
        return E_INVALIDARG;
    *path = nullptr;
    std::u16string p;
    HRESULT hr = FindRegistered(libId, major, minor, lcid, &p);
    if (FAILED(hr))
        return hr;
    *path = SysAllocStringLen(p.data(), UINT(p.size()));
    return *path ? S_OK : E_OUTOFMEMORY;
}

HRESULT RegisterTypeLib(ITypeLib* lib, LPCOLESTR fullPath, LPCOLESTR helpDir) {
    return Register(lib, fullPath, helpDir, false);
}

HRESULT RegisterTypeLibForUser(ITypeLib* lib, OLECHAR* fullPath, OLECHAR* helpDir) {
    return Register(lib, fullPath, helpDir, true);
}

// The SYSKIND is ignored: Unregister accepts either a win64 or a win32 entry and removes the whole
// locale key.
HRESULT UnRegisterTypeLib(REFGUID libId, WORD major, WORD minor, LCID lcid, SYSKIND) {
    return Unregister(libId, major, minor, lcid, false);
}

HRESULT UnRegisterTypeLibForUser(REFGUID libId, WORD major, WORD minor, LCID lcid, SYSKIND) {
    return Unregister(libId, major, minor, lcid, true);
}
