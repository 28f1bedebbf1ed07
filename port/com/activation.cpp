// GUID text, the registry's class entries, in-process class registration and
// module loading for object creation.
#include <xeportcom/comutil.h>

#include <xeport/objidl.h>
#include <xeport/ocidl.h>
#include <xeport/exdisp.h>
#include <xeport/objsafe.h>
#include <xeport/servprov.h>
#include <xeport/typeinfo.h>
#include <xeport/module.h>
#include <xeport/objsafe.h>

#include <cstdlib>
#include <mutex>
#include <random>
#include <vector>

// Well-known identifiers.
#define XE_DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)                       \
    extern "C" const GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}
// The classic OLE ids differ only in their first 32 bits: 0x0000000C becomes
// 0000000C-0000-0000-C000-000000000046.
#define XE_OLE_GUID(name, l) XE_DEFINE_GUID(name, l, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46)

XE_DEFINE_GUID(GUID_NULL, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
XE_DEFINE_GUID(IID_NULL, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
XE_DEFINE_GUID(CLSID_NULL, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
XE_OLE_GUID(IID_IUnknown, 0x00000000);
XE_OLE_GUID(IID_IClassFactory, 0x00000001);
XE_OLE_GUID(IID_IStream, 0x0000000C);
XE_OLE_GUID(IID_IPersistStream, 0x00000109);
XE_OLE_GUID(IID_IPersist, 0x0000010C);
XE_OLE_GUID(IID_IDispatch, 0x00020400);
XE_OLE_GUID(IID_ITypeInfo, 0x00020401);
XE_OLE_GUID(IID_ITypeLib, 0x00020402);
XE_OLE_GUID(IID_ITypeComp, 0x00020403);
XE_OLE_GUID(IID_IEnumVARIANT, 0x00020404);
XE_DEFINE_GUID(IID_ISequentialStream, 0x0C733A30, 0x2A1C, 0x11CE, 0xAD, 0xE5, 0x00, 0xAA, 0x00,
               0x44, 0x77, 0x3D);
XE_DEFINE_GUID(IID_IPersistStreamInit, 0x7FD52380, 0x4E07, 0x101B, 0xAE, 0x2D, 0x08, 0x00, 0x2B,
               0x2E, 0xC7, 0x13);
XE_DEFINE_GUID(IID_IPersistPropertyBag, 0x37D84F60, 0x42CB, 0x11CE, 0x81, 0x35, 0x00, 0xAA,
               0x00, 0x4B, 0xB8, 0x51);
XE_DEFINE_GUID(IID_IPropertyBag, 0x55272A00, 0x42CB, 0x11CE, 0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B,
               0xB8, 0x51);
XE_DEFINE_GUID(IID_IErrorLog, 0x3127CA40, 0x446E, 0x11CE, 0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B,
               0xB8, 0x51);
XE_DEFINE_GUID(IID_IPersistMemory, 0xBD1AE5E0, 0xA6AE, 0x11CE, 0xBD, 0x37, 0x50, 0x42, 0x00,
               0xC1, 0x00, 0x00);
XE_DEFINE_GUID(IID_IObjectSafety, 0xCB5BDC81, 0x93C1, 0x11CF, 0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C,
               0xD0, 0x64);
XE_DEFINE_GUID(IID_IServiceProvider, 0x6D5140C1, 0x7436, 0x11CE, 0x80, 0x34, 0x00, 0xAA, 0x00,
               0x60, 0x09, 0xFA);
XE_OLE_GUID(IID_IWebBrowserApp, 0x0002DF05);
XE_DEFINE_GUID(IID_IWebBrowser2, 0xD30C1661, 0xCDAF, 0x11D0, 0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9,
               0xE2, 0x6E);
XE_DEFINE_GUID(IID_IProvideClassInfo, 0xB196B283, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00,
               0x34, 0x1D, 0x07);
XE_DEFINE_GUID(IID_IProvideClassInfo2, 0xA6BC3AC0, 0xDBAA, 0x11CE, 0x9D, 0xE3, 0x00, 0xAA, 0x00,
               0x4B, 0xB8, 0x51);
XE_DEFINE_GUID(IID_IPropertyNotifySink, 0x9BFBBC02, 0xEFF1, 0x101A, 0x84, 0xED, 0x00, 0xAA, 0x00,
               0x34, 0x1D, 0x07);
XE_DEFINE_GUID(IID_IConnectionPointContainer, 0xB196B284, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00,
               0xAA, 0x00, 0x34, 0x1D, 0x07);
XE_DEFINE_GUID(IID_IEnumConnectionPoints, 0xB196B285, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA,
               0x00, 0x34, 0x1D, 0x07);
XE_DEFINE_GUID(IID_IConnectionPoint, 0xB196B286, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00,
               0x34, 0x1D, 0x07);
XE_DEFINE_GUID(IID_IEnumConnections, 0xB196B287, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00,
               0x34, 0x1D, 0x07);
XE_OLE_GUID(IID_IStorage, 0x0000000B);
XE_OLE_GUID(IID_IPersistStorage, 0x0000010A);
XE_DEFINE_GUID(IID_IFontDisp, 0xBEF6E003, 0xA874, 0x101A, 0x8B, 0xBA, 0x00, 0xAA, 0x00, 0x30,
               0x0C, 0xAB);
XE_DEFINE_GUID(IID_IPictureDisp, 0x7BF80981, 0xBF32, 0x101A, 0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30,
               0x0C, 0xAB);

namespace xeport::com {

// s must not be null and must end with a zero unit, which is not counted.
size_t StrLen16(const char16_t* s) {
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

// Adds 32 to A to Z only, so u'A' (65) becomes u'a' (97) and other characters, accented letters
// included, stay as they are.
char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

// The 38 characters of the braced form plus the terminator need 39 units, so StringFromGUID2 has
// room in buf.
std::u16string GuidText(REFGUID g) {
    OLECHAR buf[40];
    StringFromGUID2(g, buf, 40);
    return buf;
}

namespace {

// Replaces %NAME% by the variable's value. An unset name, an empty %% or a lone % is kept
// literally, and inserted values are not expanded again.
std::u16string ExpandEnv(const std::u16string& s) {
    std::u16string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'%') {
            size_t end = s.find(u'%', i + 1);
            if (end != std::u16string::npos && end > i + 1) {
                std::string name = Utf16ToUtf8(s.substr(i + 1, end - i - 1));
                if (const char* v = std::getenv(name.c_str())) {
                    out += Utf8ToUtf16(v);
                    // The loop's own ++i then steps past the closing percent sign.
                    i = end;
                    continue;
                }
            }
        }
        out += s[i];
    }
    return out;
}

} // namespace

// Returns false and leaves *out alone if the key or value is missing or is not text. A null name
// reads the key's default value.
bool RegReadText(HKEY root, std::u16string_view path, const char16_t* name, std::u16string* out) {
    // A view need not be zero-terminated, but the registry call requires it, hence the copy.
    std::u16string p(path);
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, p.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, cb = 0;
    bool ok = false;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &cb) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        // One unit more than reported, because registry text may be stored without a terminator.
        // "abc" with its terminator takes 8 bytes: buf gets 5 units, the second query returns 8
        // bytes, and trimming leaves 3 units. If the value outgrows buf between the two queries,
        // the second one fails and the result is false.
        std::u16string buf(cb / 2 + 1, u'\0');
        cb = DWORD(buf.size() * 2);
        if (RegQueryValueExW(key, name, nullptr, &type, (LPBYTE)buf.data(), &cb) ==
            ERROR_SUCCESS) {
            buf.resize(cb / 2);
            while (!buf.empty() && buf.back() == 0)
                buf.pop_back();
            *out = type == REG_EXPAND_SZ ? ExpandEnv(buf) : buf;
            ok = true;
        }
    }
    RegCloseKey(key);
    return ok;
}

// Creates the key when it does not exist yet; a null name writes its default value.
LSTATUS RegWriteText(HKEY root, std::u16string_view path, const char16_t* name,
                     std::u16string_view text) {
    std::u16string p(path);
    HKEY key = nullptr;
    LSTATUS rc = RegCreateKeyExW(root, p.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS)
        return rc;
    std::u16string t(text);
    // The size is in bytes and includes the terminator, so "abc" is written as 8 bytes.
    rc = RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)t.c_str(), DWORD((t.size() + 1) * 2));
    RegCloseKey(key);
    return rc;
}

// ---------------------------------------------------------------------------
// Modules: the kernel layer's loader; COM keeps one reference per module it uses.

namespace {

// A function-local static is built on first use, so it is ready even when called during another
// file's static initialisation.
std::mutex& ModuleLock() {
    static std::mutex m;
    return m;
}
// Each handle appears at most once and stands for one loader reference owned by this table. Access
// it only under ModuleLock.
std::vector<HMODULE>& Modules() {
    static auto* v = new std::vector<HMODULE>; // outlives every static destructor
    return *v;
}

} // namespace

// The table's lock is never held while a module loads or unloads: a module's
// constructors and destructors take locks of their own (the framework's type-library
// cache), which other threads hold while they load modules.
void* LoadComModule(const char16_t* path) {
    HMODULE h = LoadLibraryW(path);
    if (!h)
        return nullptr;
    // LoadLibraryW counts every call. Loading a listed module again raises its count from 1 to 2,
    // and the FreeLibrary below brings it back to 1, so the table still owns a single reference.
    bool held = false;
    {
        std::lock_guard<std::mutex> lock(ModuleLock());
        for (HMODULE m : Modules())
            held = held || m == h;
        if (!held)
            Modules().push_back(h);
    }
    if (held)
        FreeLibrary(h); // already held once: only the count goes down
    return h;
}

void* ComModuleSymbol(void* module, const char* name) {
    return module ? reinterpret_cast<void*>(GetProcAddress((HMODULE)module, name)) : nullptr;
}

// Frees only what it has removed from the table itself, so when two threads drop the same handle
// just one of them gives up the reference, and an unlisted handle is ignored.
void DropComModule(void* module) {
    HMODULE dropped = nullptr;
    {
        std::lock_guard<std::mutex> lock(ModuleLock());
        auto& mods = Modules();
        for (size_t i = 0; i < mods.size(); ++i) {
            if (mods[i] == module) {
                dropped = mods[i];
                mods.erase(mods.begin() + long(i));
                break;
            }
        }
    }
    if (dropped)
        FreeLibrary(dropped);
}

} // namespace xeport::com

using namespace xeport::com;

bool xeport::ResolveModulePath(LPCWSTR path, char* out, size_t cb) {
    return ResolveModuleFile(path, out, cb);
}

// Counts distinct modules and not load calls, since a handle is listed once.
int xeport::LoadedComModuleCount() {
    std::lock_guard<std::mutex> lock(ModuleLock());
    return int(Modules().size());
}

void CoFreeUnusedLibraries() {
    std::vector<HMODULE> candidates;
    {
        std::lock_guard<std::mutex> lock(ModuleLock());
        // The loop works on a snapshot because DropComModule takes the same non-recursive lock and
        // DllCanUnloadNow is the module's own code.
        candidates = Modules();
    }
    for (HMODULE m : candidates) {
        auto canUnload = (LPFNCANUNLOADNOW)ComModuleSymbol(m, "DllCanUnloadNow");
        // Only an explicit S_OK allows unloading; a module that does not export the function stays
        // loaded.
        if (!canUnload || canUnload() != S_OK)
            continue;
        DropComModule(m);
    }
}

// ---------------------------------------------------------------------------
// Initialisation: counted per thread, nothing depends on it.

namespace {
thread_local int t_comInit = 0;
}

// The first call on a thread returns S_OK and nested ones S_FALSE. Both are success codes and both
// raise the count.
HRESULT CoInitialize(LPVOID) { return t_comInit++ ? S_FALSE : S_OK; }
HRESULT CoInitializeEx(LPVOID, DWORD) { return t_comInit++ ? S_FALSE : S_OK; }
void CoUninitialize() {
    // Surplus calls are ignored; a negative count would make the next CoInitialize return S_FALSE.
    if (t_comInit > 0)
        --t_comInit;
}
HRESULT OleInitialize(LPVOID) { return CoInitialize(nullptr); }
void OleUninitialize() { CoUninitialize(); }

// ---------------------------------------------------------------------------
// GUID text.

namespace {

int HexVal(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Accepts exactly {8-4-4-4-12} hex digits in either case with nothing after the closing brace. g
// is written only once the whole text has passed.
bool ParseGuid(LPCOLESTR s, GUID* g) {
    if (!s || s[0] != u'{')
        return false;
    static const int groups[] = {8, 4, 4, 4, 12};
    // The last group has 12 digits, which is 48 bits, so 32-bit values would lose its start.
    uint64_t vals[5] = {};
    size_t pos = 1;
    for (int gi = 0; gi < 5; ++gi) {
        for (int k = 0; k < groups[gi]; ++k) {
            // A terminator is not a hex digit, so a text that is too short stops here before
            // anything past its end is read.
            int h = HexVal(s[pos++]);
            if (h < 0)
                return false;
            vals[gi] = (vals[gi] << 4) | uint64_t(h);
        }
        if (gi < 4 && s[pos++] != u'-')
            return false;
    }
    if (s[pos] != u'}' || s[pos + 1] != 0)
        return false;
    g->Data1 = DWORD(vals[0]);
    g->Data2 = WORD(vals[1]);
    g->Data3 = WORD(vals[2]);
    g->Data4[0] = BYTE(vals[3] >> 8);
    g->Data4[1] = BYTE(vals[3]);
    // Takes the 48-bit group from its highest byte down: the shift is 40 for i = 0 and 0 for i =
    // 5, so a group ending in 46 puts 0x46 into Data4[7].
    for (int i = 0; i < 6; ++i)
        g->Data4[2 + i] = BYTE(vals[4] >> (8 * (5 - i)));
    return true;
}

} // namespace

HRESULT IIDFromString(LPCOLESTR text, LPIID iid) {
    if (!iid)
        return E_INVALIDARG;
    // Null or empty text is a success that yields IID_NULL, while malformed text yields IID_NULL
    // with an error, so callers must look at the result code.
    if (!text || !*text) {
        *iid = IID_NULL;
        return S_OK;
    }
    if (!ParseGuid(text, iid)) {
        *iid = IID_NULL;
        return CO_E_IIDSTRING;
    }
    return S_OK;
}

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid) {
    if (!clsid)
        return E_INVALIDARG;
    if (!text || !*text) {
        *clsid = CLSID_NULL;
        return S_OK;
    }
    if (ParseGuid(text, clsid))
        return S_OK;
    // Text without an opening brace is tried as a ProgID. A malformed braced id fails directly,
    // without a registry lookup.
    if (text[0] != u'{' && SUCCEEDED(CLSIDFromProgID(text, clsid)))
        return S_OK;
    *clsid = CLSID_NULL;
    return CO_E_CLASSSTRING;
}

// Needs room for 38 characters and the terminator. Returns 39, terminator included, or 0 with out
// untouched when the buffer is missing or too small.
int StringFromGUID2(REFGUID g, LPOLESTR out, int cch) {
    if (!out || cch < 39)
        return 0;
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  unsigned(g.Data1), unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1],
                  g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    for (int i = 0; i < 39; ++i)
        out[i] = char16_t(buf[i]);
    return 39;
}

// The text is allocated with CoTaskMemAlloc, so the caller frees it with CoTaskMemFree.
static HRESULT GuidToTaskString(REFGUID g, LPOLESTR* out) {
    if (!out)
        return E_INVALIDARG;
    *out = (LPOLESTR)CoTaskMemAlloc(39 * sizeof(OLECHAR));
    if (!*out)
        return E_OUTOFMEMORY;
    StringFromGUID2(g, *out, 39);
    return S_OK;
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* out) { return GuidToTaskString(clsid, out); }
HRESULT StringFromIID(REFIID iid, LPOLESTR* out) { return GuidToTaskString(iid, out); }

HRESULT CoCreateGuid(GUID* g) {
    if (!g)
        return E_INVALIDARG;
    static std::mutex m;
    static std::random_device rd;
    // random_device does no locking of its own, so threads sharing this one must take turns.
    std::lock_guard<std::mutex> lock(m);
    uint32_t w[4];
    for (auto& x : w)
        x = rd();
    std::memcpy(g, w, sizeof(GUID));
    // Keeps 12 random bits and sets the top four to the version: 0xABCD becomes 0x4BCD.
    g->Data3 = WORD((g->Data3 & 0x0FFF) | 0x4000); // version 4
    // Sets the top two bits to binary 10, the standard variant: 0xFF becomes 0xBF.
    g->Data4[0] = BYTE((g->Data4[0] & 0x3F) | 0x80);
    return S_OK;
}

// ---------------------------------------------------------------------------
// ProgIDs.

HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid) {
    if (!progId || !clsid)
        return E_INVALIDARG;
    *clsid = CLSID_NULL;
    std::u16string id(View(progId)), text;
    // The first pass tries the ProgID itself and the second the one its CurVer key names: App.Doc
    // without a CLSID but with CurVer App.Doc.2 is resolved through App.Doc.2. Two passes are the
    // limit, so CurVer entries that point at each other cannot loop forever.
    for (int hop = 0; hop < 2; ++hop) {
        // Applied to the CurVer text as well, since that becomes id on the second pass.
        if (id.empty() || id.size() > 255)
            return CO_E_CLASSSTRING;
        if (RegReadText(HKEY_CLASSES_ROOT, id + u"\\CLSID", nullptr, &text)) {
            GUID g;
            // A CLSID entry that exists but does not parse ends the search; CurVer is not
            // consulted, and *clsid stays CLSID_NULL.
            if (!ParseGuid(text.c_str(), &g))
                return CO_E_CLASSSTRING;
            *clsid = g;
            return S_OK;
        }
        std::u16string cur;
        if (!RegReadText(HKEY_CLASSES_ROOT, id + u"\\CurVer", nullptr, &cur) ||
            EqualNoCase(cur, id))
            break;
        id = cur;
    }
    return CO_E_CLASSSTRING;
}

// An entry that exists but is empty is reported as not registered. On success the caller frees the
// text with CoTaskMemFree.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId) {
    if (!progId)
        return E_INVALIDARG;
    *progId = nullptr;
    std::u16string text;
    if (!RegReadText(HKEY_CLASSES_ROOT, u"CLSID\\" + GuidText(clsid) + u"\\ProgID", nullptr,
                     &text) ||
        text.empty())
        return REGDB_E_CLASSNOTREG;
    *progId = (LPOLESTR)CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR));
    if (!*progId)
        return E_OUTOFMEMORY;
    std::memcpy(*progId, text.c_str(), (text.size() + 1) * sizeof(OLECHAR));
    return S_OK;
}

// ---------------------------------------------------------------------------
// Class objects.

namespace {

// One registered class object. The entry owns one reference to factory, and context is a bit mask
// of the CLSCTX values it serves.
struct Registered {
    CLSID clsid;
    IUnknown* factory;
    DWORD context;
    DWORD flags;
    DWORD cookie;
};

std::mutex& ClassLock() {
    static std::mutex m;
    return m;
}
std::vector<Registered>& Classes() {
    static auto* v = new std::vector<Registered>; // outlives every static destructor
    return *v;
}
// Read and raised only under ClassLock, so concurrent registrations get different cookies.
DWORD g_nextCookie = 1;

} // namespace

HRESULT CoRegisterClassObject(REFCLSID clsid, LPUNKNOWN factory, DWORD context, DWORD flags,
                              LPDWORD cookie) {
    if (!factory || !cookie)
        return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(ClassLock());
    // This reference belongs to the table and is given back on revocation or when a single-use
    // entry is consumed. The same class may be registered more than once; lookups take the
    // earliest matching entry.
    factory->AddRef();
    *cookie = g_nextCookie++;
    Classes().push_back({clsid, factory, context, flags, *cookie});
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
    // The entry is removed under the lock but released after it: the last Release may run a
    // destructor that calls back into these functions, and the lock is not recursive.
    IUnknown* factory = nullptr;
    {
        std::lock_guard<std::mutex> lock(ClassLock());
        auto& v = Classes();
        for (size_t i = 0; i < v.size(); ++i) {
            if (v[i].cookie == cookie) {
                factory = v[i].factory;
                v.erase(v.begin() + long(i));
                break;
            }
        }
    }
    if (!factory)
        return CO_E_OBJNOTREG;
    factory->Release();
    return S_OK;
}

// Looks first among the class objects registered in this process and then, for in-process
// contexts, loads the server named in the registry.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID, REFIID riid, LPVOID* ppv) {
    if (!ppv)
        return E_INVALIDARG;
    *ppv = nullptr;
    IUnknown* factory = nullptr;
    {
        std::lock_guard<std::mutex> lock(ClassLock());
        auto& v = Classes();
        for (size_t i = 0; i < v.size(); ++i) {
            // The masks need only one bit in common, so an entry registered with CLSCTX_ALL
            // matches a request for CLSCTX_INPROC_SERVER.
            if (IsEqualCLSID(v[i].clsid, clsid) && (v[i].context & context)) {
                factory = v[i].factory;
                // Taken under the lock, so a revocation on another thread cannot destroy the
                // factory before QueryInterface below. It also keeps the factory alive when a
                // single-use entry gives up the table's reference.
                factory->AddRef();
                // A single-use registration serves one request.
                if (v[i].flags == REGCLS_SINGLEUSE) {
                    v[i].factory->Release();
                    v.erase(v.begin() + long(i));
                }
                break;
            }
        }
    }
    if (factory) {
        HRESULT hr = factory->QueryInterface(riid, ppv);
        factory->Release();
        return hr;
    }
    // The registry route can only load modules into this process, so other contexts end here.
    if (!(context & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)))
        return REGDB_E_CLASSNOTREG;
    std::u16string server;
    if (!RegReadText(HKEY_CLASSES_ROOT, u"CLSID\\" + GuidText(clsid) + u"\\InprocServer32",
                     nullptr, &server) ||
        server.empty())
        return REGDB_E_CLASSNOTREG;
    // On success the module stays in the table after this call; CoFreeUnusedLibraries gives it up
    // once it reports itself idle.
    void* module = LoadComModule(server.c_str());
    if (!module)
        return CO_E_DLLNOTFOUND;
    auto get = (LPFNGETCLASSOBJECT)ComModuleSymbol(module, "DllGetClassObject");
    if (!get) {
        // Without the entry point the module cannot serve classes, so the table's reference is
        // given up again.
        DropComModule(module);
        return CO_E_ERRORINDLL;
    }
    return get(clsid, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID riid,
                         LPVOID* ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, (void**)&factory);
    if (FAILED(hr))
        return hr;
    // The factory is needed for this single call only; the new object carries its own reference.
    hr = factory->CreateInstance(outer, riid, ppv);
    factory->Release();
    // Callers can rely on a null pointer after a failure, even if the factory had written
    // something there.
    if (FAILED(hr))
        *ppv = nullptr;
    return hr;
}
