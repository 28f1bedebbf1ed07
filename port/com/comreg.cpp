// Per-user registration of classes, type libraries and categories (xeport/comreg.h).
#include <xeport/comreg.h>

#include <xeport/module.h>
#include <xeport/registry.h>
#include <xeport/resource.h>
#include <xeport/typeinfo.h>

#include <cstdio>
#include <string>

namespace {

constexpr const char16_t* kClasses = u"SoftWare\\Classes";
constexpr DWORD kMaxPath = 260;

// The braced text form takes 38 characters and a terminator, so 40 is enough.
std::u16string GuidText(REFGUID guid) {
    WCHAR text[40];
    StringFromGUID2(guid, text, 40);
    return text;
}

std::u16string Decimal(unsigned long v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%lu", v);
    // The buffer holds only ASCII digits, so widening each char to a UTF-16 unit gives the right
    // text.
    return std::u16string(buf, buf + std::string(buf).size());
}

// The module's file; empty when it has none.
std::u16string ModulePath(HINSTANCE module) {
    WCHAR path[kMaxPath];
    const DWORD n = GetModuleFileNameW(module, path, kMaxPath);
    // A path that does not fit makes the call return the full buffer size, so n equal to kMaxPath
    // means truncation and counts as no path.
    return n && n < kMaxPath ? std::u16string(path, n) : std::u16string();
}

// String id of the module, else the fallback.
std::u16string ModuleString(HINSTANCE module, UINT id, const std::u16string& fallback) {
    WCHAR text[256];
    const int n = LoadStringW(module, id, text, 256);
    // A missing string and an empty one both give 0 and so take the fallback.
    return n > 0 ? std::u16string(text, (size_t)n) : fallback;
}

// Keys stay open only inside one registration; every exit closes them.
struct Key {
    HKEY h = nullptr;
    ~Key() {
        if (h) RegCloseKey(h);
    }
    // Opens the key if it exists and creates it otherwise, leaving existing values alone. A key
    // held from an earlier call is closed first, so one Key can be reused without leaking a
    // handle.
    LSTATUS Create(HKEY parent, const std::u16string& path) {
        if (h) RegCloseKey(h);
        h = nullptr;
        return RegCreateKeyExW(parent, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
    }
};

// A null name addresses the key's default value. The size is in bytes and includes the terminator,
// so "Both" is stored as (4 + 1) * 2 = 10 bytes.
LSTATUS SetText(HKEY key, LPCWSTR name, const std::u16string& text) {
    return RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)text.c_str(),
                          (DWORD)((text.size() + 1) * sizeof(WCHAR)));
}

// A sub-key of parent with its default value.
bool SetDefault(HKEY parent, const std::u16string& sub, const std::u16string& text) {
    Key k;
    return k.Create(parent, sub) == ERROR_SUCCESS && SetText(k.h, nullptr, text) == ERROR_SUCCESS;
}

// The classes branch a registration writes: the user's own ("SoftWare\Classes" of
// HKEY_CURRENT_USER) or HKEY_CLASSES_ROOT, whose writes the registry keeps in the
// user's half as well.
struct Branch {
    HKEY root;
    // Either empty or ending in a backslash, because callers append the sub-path directly and
    // UnregisterIn strips that last character to get the key's own path.
    const char16_t* prefix; // before "CLSID\..." and the ProgID
};
const Branch kUserBranch{HKEY_CURRENT_USER, u"SoftWare\\Classes\\"};
const Branch kClassesRoot{HKEY_CLASSES_ROOT, u""};

// Loads the library from the module itself, or from typeLibFile in the module's folder, and
// registers it only if its GUID equals libId. A library with another identity gives false and
// leaves the registry untouched.
bool RegisterTypeLibOf(HINSTANCE module, REFGUID libId, LPCWSTR typeLibFile, LPCWSTR helpDir,
                       bool forUser) {
    std::u16string path = ModulePath(module);
    if (path.empty()) return false;
    if (typeLibFile) {
        const size_t cut = path.find_last_of(u"\\/");
        // Keeps everything up to and including the last separator: for "C:\a\b.ocx" cut is 4, so
        // the first 5 characters "C:\a\" stay and the file name is appended. Without a separator
        // the file name stands alone.
        path = path.substr(0, cut == std::u16string::npos ? 0 : cut + 1) + typeLibFile;
    }
    ITypeLib* lib = nullptr;
    if (FAILED(LoadTypeLib(path.c_str(), &lib)) || !lib) return false;
    bool ok = false;
    TLIBATTR* attr = nullptr;
    if (SUCCEEDED(lib->GetLibAttr(&attr)) && attr) {
        // The comparison comes before ReleaseTLibAttr because attr must not be read after that
        // call.
        const bool same = IsEqualGUID(attr->guid, libId);
        lib->ReleaseTLibAttr(attr);
        if (same) {
            // The registration functions are given a writable help pointer, so the caller's
            // constant text is copied. A null helpDir stays null and does not turn into an empty
            // string.
            std::u16string help = helpDir ? helpDir : u"";
            OLECHAR* helpText = helpDir ? help.data() : nullptr;
            ok = SUCCEEDED(forUser ? RegisterTypeLibForUser(lib, path.data(), helpText)
                                   : RegisterTypeLib(lib, path.c_str(), helpText));
        }
    }
    lib->Release();
    return ok;
}

// The keys of a control class (see xeport/comreg.h); threading null writes no model.
bool RegisterControlIn(const Branch& b, HINSTANCE module, REFCLSID clsid, LPCWSTR progId,
                       UINT typeNameId, UINT bitmapId, const char16_t* threading, DWORD miscStatus,
                       REFGUID typeLib, WORD major, WORD minor) {
    // The GUID text serves both as the key name and as the display name when the module has no
    // string for typeNameId.
    const std::u16string classText = GuidText(clsid);
    const std::u16string libText = GuidText(typeLib);
    const std::u16string path = ModulePath(module);
    // Checked before the first key is created, so a module without a usable path writes nothing.
    if (path.empty()) return false;
    const std::u16string typeName = ModuleString(module, typeNameId, classText);
    const std::u16string version = Decimal(major) + u"." + Decimal(minor);
    const std::u16string prog = progId ? progId : u"";

    Key cls, prg;
    // The parentheses are needed: prefix and the literal are both plain pointers, and only the
    // inner sum yields a string that prefix can be added to. The first failing write ends the
    // registration, and keys written before it remain.
    if (cls.Create(b.root, b.prefix + (u"CLSID\\" + classText)) != ERROR_SUCCESS) return false;
    // A null or empty progId skips the ProgID key here and the matching row below, so the class is
    // registered by CLSID alone.
    if (!prog.empty()) {
        if (prg.Create(b.root, b.prefix + prog) != ERROR_SUCCESS ||
            SetText(prg.h, nullptr, typeName) != ERROR_SUCCESS || !SetDefault(prg.h, u"CLSID", classText))
            return false;
    }
    if (SetText(cls.h, nullptr, typeName) != ERROR_SUCCESS) return false;
    // Each row is a sub-key of the class and its default value. For version 1.0 with bitmap 101,
    // Version holds "1.0" and ToolboxBitmap32 holds the module path followed by ", 101".
    const std::pair<const char16_t*, std::u16string> rows[] = {
        {u"ProgID", prog},
        {u"InprocServer32", path},
        {u"ToolboxBitmap32", path + u", " + Decimal(bitmapId)},
        {u"MiscStatus", u"0"},
        {u"MiscStatus\\1", Decimal(miscStatus)},
        {u"Control", u""},
        {u"TypeLib", libText},
        {u"Version", version},
    };
    for (const auto& [sub, text] : rows) {
        if (prog.empty() && std::u16string(sub) == u"ProgID") continue;
        if (!SetDefault(cls.h, sub, text)) return false;
    }
    if (!threading) return true;
    Key inproc;
    // The InprocServer32 key already exists from the rows above. Opening it again keeps the path
    // in its default value and adds ThreadingModel as a named value beside it.
    return inproc.Create(cls.h, u"InprocServer32") == ERROR_SUCCESS &&
           SetText(inproc.h, u"ThreadingModel", threading) == ERROR_SUCCESS;
}

// A property page needs only its name and server path under CLSID, so this writes no ProgID, type
// library or control rows. The name falls back to the CLSID text, as for controls.
bool RegisterPageIn(const Branch& b, HINSTANCE module, REFCLSID clsid, UINT nameId,
                    const char16_t* threading) {
    const std::u16string classText = GuidText(clsid);
    const std::u16string path = ModulePath(module);
    if (path.empty()) return false;
    Key cls;
    if (cls.Create(b.root, b.prefix + (u"CLSID\\" + classText)) != ERROR_SUCCESS ||
        SetText(cls.h, nullptr, ModuleString(module, nameId, classText)) != ERROR_SUCCESS ||
        !SetDefault(cls.h, u"InprocServer32", path))
        return false;
    if (!threading) return true;
    Key inproc;
    return inproc.Create(cls.h, u"InprocServer32") == ERROR_SUCCESS &&
           SetText(inproc.h, u"ThreadingModel", threading) == ERROR_SUCCESS;
}

// Fails only when the branch key cannot be opened. The results of the deletions are not looked at,
// so unregistering a class that was never registered still returns true.
bool UnregisterIn(const Branch& b, REFCLSID clsid, LPCWSTR progId) {
    // The user's branch always exists on Windows; here it is made when missing.
    Key classes;
    HKEY top = b.root;
    if (*b.prefix) {
        std::u16string path = b.prefix;
        // Drops the trailing backslash, turning "SoftWare\Classes\" into the path of the key
        // itself.
        path.pop_back();
        if (classes.Create(b.root, path) != ERROR_SUCCESS) return false;
        top = classes.h;
    }
    // The test for null and empty matters: with no sub-key name RegDeleteTreeW works on the
    // contents of the key it is given, which here would be the whole classes branch.
    if (progId && *progId) RegDeleteTreeW(top, progId);
    RegDeleteTreeW(top, (u"CLSID\\" + GuidText(clsid)).c_str());
    return true;
}

// The threading model a class library's registration flags ask for.
const char16_t* ThreadingOf(int regFlags) {
    // Tested first and against the whole mask, because "Both" is the apartment and free bits
    // together. Tested later, flags with both bits set would come out as "Apartment".
    if ((regFlags & afxRegBothThreading) == afxRegBothThreading) return u"Both";
    if (regFlags & afxRegApartmentThreading) return u"Apartment";
    if (regFlags & afxRegFreeThreading) return u"Free";
    // Null tells RegisterControlIn and RegisterPageIn to write no ThreadingModel value.
    return nullptr;
}

// Puts a Win32 code into the HRESULT form for system errors, so access denied, 5, becomes
// 0x80070005.
HRESULT FromRegistry(LSTATUS status) {
    return status == ERROR_SUCCESS ? S_OK : (HRESULT)((DWORD)status | 0x80070000u);
}

} // namespace

HRESULT XeCreateComponentCategory(REFCATID catid, LPCWSTR description) {
    ICatRegister* reg = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_ICatRegister, (void**)&reg);
    if (FAILED(hr)) return hr;
    CATEGORYINFO info{};
    info.catid = catid;
    info.lcid = 0x409;
    size_t n = 0;
    // Stops at 127 characters so that the terminator on the next line still fits the 128-element
    // array. A null description leaves n at 0 and the text empty.
    for (; description && description[n] && n < 127; ++n) info.szDescription[n] = description[n];
    info.szDescription[n] = 0;
    hr = reg->RegisterCategories(1, &info);
    reg->Release();
    return hr;
}

// The category manager does the writing here, while the per-user variant below creates the key
// directly and needs no COM object.
HRESULT XeRegisterClassImplCategory(REFCLSID clsid, REFCATID catid) {
    ICatRegister* reg = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_ICatRegister, (void**)&reg);
    if (FAILED(hr)) return hr;
    CATID ids[1] = {catid};
    hr = reg->RegisterClassImplCategories(clsid, 1, ids);
    reg->Release();
    return hr;
}

HRESULT XeCreateComponentCategoryPerUser(REFCATID catid, LPCWSTR description) {
    Key k;
    const LSTATUS created = k.Create(HKEY_CURRENT_USER, std::u16string(kClasses) + u"\\Component Categories\\" + GuidText(catid));
    if (created != ERROR_SUCCESS) return FromRegistry(created);
    // A description already there stays.
    DWORD type = 0, size = 0;
    // Passing no data buffer asks only for type and size. A stored empty string is just its 2-byte
    // terminator, so only a size above 2 counts as an existing description; an empty one is
    // overwritten.
    if (RegQueryValueExW(k.h, u"409", nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ &&
        size > sizeof(WCHAR))
        return S_OK;
    return FromRegistry(SetText(k.h, u"409", description ? description : u""));
}

HRESULT XeRegisterClassImplCategoryPerUser(REFCLSID clsid, REFCATID catid) {
    Key k;
    // The existence of the key is the whole record, so no value is set. The temporary Key closes
    // its handle on return.
    return FromRegistry(k.Create(HKEY_CURRENT_USER, std::u16string(kClasses) + u"\\CLSID\\" + GuidText(clsid) +
                                                        u"\\Implemented Categories\\" + GuidText(catid)));
}

BOOL XeRegisterTypeLibPerUser(HINSTANCE module, REFGUID libId, LPCWSTR typeLibFile, LPCWSTR helpDir) {
    return RegisterTypeLibOf(module, libId, typeLibFile, helpDir, true) ? TRUE : FALSE;
}

BOOL XeUnregisterTypeLibPerUser(REFGUID libId, WORD major, WORD minor, LCID lcid) {
    return SUCCEEDED(UnRegisterTypeLibForUser(libId, major, minor, lcid, SYS_WIN32));
}

// The flags argument is unnamed and has no effect: the threading model is "Apartment" whatever the
// caller passes.
BOOL XeOleRegisterClassPerUser(HINSTANCE module, REFCLSID clsid, LPCWSTR progId, UINT typeNameId,
                               UINT bitmapId, int, DWORD miscStatus, REFGUID typeLib, WORD major,
                               WORD minor) {
    return RegisterControlIn(kUserBranch, module, clsid, progId, typeNameId, bitmapId, u"Apartment",
                             miscStatus, typeLib, major, minor)
               ? TRUE
               : FALSE;
}

// Passes a null threading model, so the page gets no ThreadingModel value, and the flags argument
// is ignored.
BOOL XeOleRegisterPropertyPageClassPerUser(HINSTANCE module, REFCLSID clsid, UINT nameId, int) {
    return RegisterPageIn(kUserBranch, module, clsid, nameId, nullptr) ? TRUE : FALSE;
}

BOOL XeOleUnregisterClassPerUser(REFCLSID clsid, LPCWSTR progId) {
    return UnregisterIn(kUserBranch, clsid, progId) ? TRUE : FALSE;
}

// ---- the class library's own registration, below HKEY_CLASSES_ROOT

BOOL AfxOleRegisterTypeLib(HINSTANCE module, REFGUID libId, LPCWSTR typeLibFile, LPCWSTR helpDir) {
    return RegisterTypeLibOf(module, libId, typeLibFile, helpDir, false) ? TRUE : FALSE;
}

BOOL AfxOleUnregisterTypeLib(REFGUID libId, WORD major, WORD minor, LCID lcid) {
    return SUCCEEDED(UnRegisterTypeLib(libId, major, minor, lcid, SYS_WIN32));
}

// Of regFlags only the threading bits matter here, through ThreadingOf; other bits change nothing
// in the registry.
BOOL AfxOleRegisterControlClass(HINSTANCE module, REFCLSID clsid, LPCWSTR progId, UINT typeNameId,
                                UINT bitmapId, int regFlags, DWORD miscStatus, REFGUID typeLib,
                                WORD major, WORD minor) {
    return RegisterControlIn(kClassesRoot, module, clsid, progId, typeNameId, bitmapId,
                             ThreadingOf(regFlags), miscStatus, typeLib, major, minor)
               ? TRUE
               : FALSE;
}

BOOL AfxOleRegisterPropertyPageClass(HINSTANCE module, REFCLSID clsid, UINT nameId, int regFlags) {
    return RegisterPageIn(kClassesRoot, module, clsid, nameId, ThreadingOf(regFlags)) ? TRUE : FALSE;
}

BOOL AfxOleUnregisterClass(REFCLSID clsid, LPCWSTR progId) {
    return UnregisterIn(kClassesRoot, clsid, progId) ? TRUE : FALSE;
}
