// The module: class objects for the document, in-process registration, the
// registry entries, and libxml2's process-wide settings.
#include "port/msxml/domimpl.h"
#include "xeport/msxmlserver.h"
#include "xeport/registry.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <atomic>
#include <mutex>

namespace xeport::msxml {
namespace {

// Serves the DOM document classes to COM from one static class object and sets up libxml2 for the
// whole process. DllGetClassObject and RegisterMsxmlClasses both lead to the same factory, whose
// CreateInstance prepares libxml2 before it builds a Document. DllRegisterServer writes the
// registry entries that let COM find the library by class or by ProgID. A class is named in
// IsOurClass, in the registration table and in RegisterMsxmlClasses, and these have to agree.
std::atomic<long> g_locks{0};

// No entity, DTD or schema is ever read from a file or the network: whatever
// asks libxml2's loader gets nothing.
xmlParserInput* RefuseExternal(const char*, const char*, xmlParserCtxt*) { return nullptr; }

void InitLibxml() {
    static std::once_flag once;
    // Threads that arrive together wait here until both calls are done, so a Document made by the
    // factory does not exist before the refusing loader is in place.
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(RefuseExternal);
    });
}

class Factory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        // The pointer goes out without AddRef because the object is static and its counts are
        // fixed.
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; } // a static object
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        InitLibxml();
        Document* d = new Document();
        if (!d->Doc()) {
            d->Release();
            return E_OUTOFMEMORY;
        }
        // QueryInterface takes the caller's reference and the Release below drops the creating
        // one, so an unsupported riid destroys the document here instead of leaking it.
        HRESULT hr = d->QueryInterface(riid, ppv);
        d->Release();
        return hr;
    }
    HRESULT LockServer(BOOL lock) override {
        if (lock)
            ++g_locks;
        else
            --g_locks;
        return S_OK;
    }
};

Factory g_factory;

bool IsOurClass(REFCLSID clsid) {
    return clsid == CLSID_DOMDocument30 || clsid == CLSID_DOMDocument;
}

LSTATUS SetText(const std::u16string& key, const char16_t* name, const std::u16string& value) {
    HKEY k = nullptr;
    LSTATUS s = RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                &k, nullptr);
    if (s != ERROR_SUCCESS)
        return s;
    // The size is in bytes and includes the terminator: "Both" has 4 characters, so (4 + 1) * 2 =
    // 10. A null name sets the key's default value.
    s = RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       DWORD((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(k);
    return s;
}

std::u16string GuidText(REFGUID g) {
    // A GUID in braces takes 38 characters and a terminator, 39 in all, so 40 is enough.
    OLECHAR buf[40];
    StringFromGUID2(g, buf, 40);
    return buf;
}

} // namespace
} // namespace xeport::msxml

using namespace xeport::msxml;

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!IsOurClass(clsid))
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, ppv);
}

// Never unloaded: libxml2's process-wide settings and the class objects stay.
STDAPI DllCanUnloadNow() { return S_FALSE; }

STDAPI DllRegisterServer() {
    const struct {
        REFCLSID clsid;
        const char16_t* progId;
    } classes[] = {{CLSID_DOMDocument30, u"Msxml2.DOMDocument.3.0"},
                   {CLSID_DOMDocument, u"Msxml2.DOMDocument"}};
    for (const auto& c : classes) {
        std::u16string cls = u"CLSID\\" + GuidText(c.clsid);
        LSTATUS s = SetText(cls + u"\\InprocServer32", nullptr, u"XePortMsxml.dll");
        // Each write depends on the one before; the first failure ends the registration and leaves
        // the entries already written in place.
        if (s == ERROR_SUCCESS)
            s = SetText(cls + u"\\InprocServer32", u"ThreadingModel", u"Both");
        if (s == ERROR_SUCCESS)
            s = SetText(cls + u"\\ProgID", nullptr, c.progId);
        if (s == ERROR_SUCCESS)
            s = SetText(std::u16string(c.progId) + u"\\CLSID", nullptr, GuidText(c.clsid));
        if (s != ERROR_SUCCESS)
            return SELFREG_E_CLASS;
    }
    return S_OK;
}

namespace xeport {

HRESULT RegisterMsxmlClasses() {
    static std::once_flag once;
    static HRESULT result = S_OK;
    // The first call decides: its outcome, a failure included, stays in result and is what later
    // callers get.
    std::call_once(once, [] {
        DWORD cookie = 0;
        result = CoRegisterClassObject(CLSID_DOMDocument30, &g_factory, CLSCTX_ALL,
                                       REGCLS_MULTIPLEUSE, &cookie);
        if (SUCCEEDED(result))
            result = CoRegisterClassObject(CLSID_DOMDocument, &g_factory, CLSCTX_ALL,
                                           REGCLS_MULTIPLEUSE, &cookie);
    });
    return result;
}

} // namespace xeport
