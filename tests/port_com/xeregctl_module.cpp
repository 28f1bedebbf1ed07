// A control module that registers itself for the user, as the ActiveX control
// modules do: its type library, then its class (type name string 3, toolbox bitmap
// 1, miscellaneous status 0x20191, library version 1.0) with the two safety
// categories, then its property page (name string 4). Built a second time
// expecting another library than its own, which its registration must refuse.
#include "xeregctl.h"

#include <xeport/comimpl.h>
#include <xeport/comreg.h>
#include <xeport/module.h>
#include <xeport/ocidl.h>
#include <xeport/typeinfo.h>

#include <atomic>

namespace {

#ifdef XE_EXPECT_OTHER_LIBRARY
// Exports the entry points of a small COM module that can write and remove its own per-user
// registration. DllGetTypeLib builds a library with a fixed id, while DllRegisterServer hands over
// kExpected as the id it expects, so the choice made here decides whether the two agree. Class
// requests go through DllGetClassObject to one static factory, which creates a Control. Controls
// count themselves in g_objects, and DllCanUnloadNow reads that count.
const GUID& kExpected = LIBID_XeTestRegOther;
#else
const GUID& kExpected = LIBID_XeTestRegLib;
#endif

std::atomic<int> g_objects{0};

// Finds the module that contains this function by passing the function's own address in place of a
// name. The reference count is left alone, so the handle must not be freed. It stays null if the
// lookup fails.
HMODULE Self() {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       (LPCWSTR)&Self, &self);
    return self;
}

// The control: enough of one to tell it apart once created through its ProgID.
class Control final : public IPersist {
public:
    Control() { ++g_objects; }
    ~Control() { --g_objects; }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // *ppv is already null here, so a refused interface leaves the caller with a null pointer.
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IPersist)) return E_NOINTERFACE;
        *ppv = static_cast<IPersist*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The new count is kept in a local because refs_ no longer exists after the delete.
        const ULONG n = --refs_;
        if (!n) delete this;
        return n;
    }
    HRESULT GetClassID(CLSID* clsid) override {
        if (!clsid) return E_POINTER;
        *clsid = CLSID_XeTestRegCtl;
        return S_OK;
    }

private:
    // Starts at 1 for the code that creates the object, which must release it once.
    std::atomic<ULONG> refs_{1};
};

// A static object that is not deleted through its count, so AddRef and Release return fixed
// numbers and QueryInterface needs no AddRef.
class Factory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory)) return E_NOINTERFACE;
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (outer) return CLASS_E_NOAGGREGATION;
        Control* c = new Control;
        const HRESULT hr = c->QueryInterface(riid, ppv);
        // Drops the creation reference. After a successful query the count goes from 2 to 1 and
        // the caller holds the object. After a failed one it reaches 0 and the object is deleted.
        c->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
} g_factory;

} // namespace

extern "C" XE_VISIBLE HRESULT DllGetTypeLib(ITypeLib** out) {
    // Version 1.0 has to agree with the numbers passed when the class is registered and when the
    // library is removed.
    xeport::TypeLibBuilder b(u"XeTestRegLib", LIBID_XeTestRegLib, 1, 0);
    b.AddCoClass(u"XeTestRegCtl", CLSID_XeTestRegCtl).SetFlags(TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL);
    return b.Create(out);
}

extern "C" XE_VISIBLE HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!IsEqualCLSID(clsid, CLSID_XeTestRegCtl)) return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, ppv);
}

extern "C" XE_VISIBLE HRESULT DllCanUnloadNow() {
    return g_objects == 0 ? S_OK : S_FALSE;
}

// Stops at the first step that fails and doesn't undo the earlier ones. The library comes first,
// so a refused library leaves the class, its categories and the page unwritten.
extern "C" XE_VISIBLE HRESULT DllRegisterServer() {
    const HMODULE self = Self();
    if (!XeRegisterTypeLibPerUser(self, kExpected, nullptr, nullptr)) return SELFREG_E_TYPELIB;
    if (!XeOleRegisterClassPerUser(self, CLSID_XeTestRegCtl, XETESTREGCTL_PROGID, 3, 1, 2, 0x20191,
                                   LIBID_XeTestRegLib, 1, 0))
        return SELFREG_E_CLASS;
    // Category failures are not the registration's.
    const std::pair<const CATID*, const char16_t*> categories[] = {
        {&CATID_SafeForScripting, u"Controls that are safely scriptable"},
        {&CATID_SafeForInitializing, u"Controls safely initializable from persistent data"}};
    for (const auto& [catid, description] : categories)
        if (SUCCEEDED(XeCreateComponentCategoryPerUser(*catid, description)))
            XeRegisterClassImplCategoryPerUser(CLSID_XeTestRegCtl, *catid);
    if (!XeOleRegisterPropertyPageClassPerUser(self, CLSID_XeTestRegPage, 4, 0)) return SELFREG_E_CLASS;
    return S_OK;
}

extern "C" XE_VISIBLE HRESULT DllUnregisterServer() {
    if (!XeUnregisterTypeLibPerUser(kExpected, 1, 0, 0)) return SELFREG_E_TYPELIB;
    // The second call runs just if the first succeeds. The property page passes null because it
    // has no ProgID.
    if (!XeOleUnregisterClassPerUser(CLSID_XeTestRegCtl, XETESTREGCTL_PROGID) ||
        !XeOleUnregisterClassPerUser(CLSID_XeTestRegPage, nullptr))
        return SELFREG_E_CLASS;
    return S_OK;
}
