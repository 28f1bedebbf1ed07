// The hosting test control: a type library read from its description text, plain
// stored properties of every kind a host publishes, events with by-reference
// arguments and a result, and the three persistence forms.
#include "xeaxtestctl.h"

#include <xeport/comimpl.h>
#include <xeport/typeinfo.h>

#include <atomic>
#include <cstring>
#include <map>

namespace {

const char kTypeLib[] = R"(typelib 1
library XeAxTestLib {7B2C3D50-1111-4A5B-9C8D-0E1F2A3B4C50} 1.0
enum AxAlign {7B2C3D51-1111-4A5B-9C8D-0E1F2A3B4C50}
    const axLeft = 0
    const axRight = 1
end
enum AxMode {7B2C3D52-1111-4A5B-9C8D-0E1F2A3B4C50}
    const axLeft = 7
    const axWide = 2
end
dispinterface _DXeAxTest {7B2C3D53-1111-4A5B-9C8D-0E1F2A3B4C50}
    property 1 BSTR Caption
    property 2 long Count
    property 3 VARIANT_BOOL Active
    property 4 AxAlign Align
    property 5 double Ratio
    property -501 OLE_COLOR BackColor
    property -512 IFontDisp* Font
    propget 7 IPictureDisp* Picture()
    propput 7 void Picture([in] IPictureDisp* p)
    property 8 long Visible
    property 9 long Left
    property 10 BSTR AVeryLongPropertyNameOfFortyCharacters12
    property 11 IDispatch* Child
    property 12 long Secret flags 0x40
    propget 13 BSTR Item([in] long index)
    propput 14 void WriteOnly([in] long v)
    property 15 BSTR Source
    method 20 long Raise([in] long which)
    method 21 VARIANT_BOOL Move([in] long x, [in, optional] VARIANT y, [in, out] BSTR* text)
    property 30 long LastCount
    property 31 long LastResult
    property 32 long LastB
    property 33 long LastC
    property 34 BSTR LastReason
end
dispinterface _DXeAxTestEvents {7B2C3D54-1111-4A5B-9C8D-0E1F2A3B4C50}
    method 1 void Changed([in] BSTR reason, [in, out] long* count)
    method 2 long Ask([in, out] long* b, [in, out] long* c, [in] long a)
    method 3 void Ping()
end
coclass XeAxTest {7B2C3D55-1111-4A5B-9C8D-0E1F2A3B4C50}
    implements _DXeAxTest default
    implements _DXeAxTestEvents default source
end
)";

std::atomic<int> g_objects{0};
std::atomic<int> g_locks{0};

HRESULT BuildTypeLib(ITypeLib** out) {
    return xeport::TypeLibFromText(kTypeLib, sizeof kTypeLib - 1, out);
}

class Control final : public IDispatch,
                      public IConnectionPointContainer,
                      public IPersistStreamInit,
                      public IPersistMemory,
                      public IPersistPropertyBag,
                      public xeport::ITypeInvokeTarget {
public:
    Control() : events_(this, DIID_DXeAxTestEvents) { ++g_objects; }

    HRESULT Init() {
        ITypeLib* lib = nullptr;
        HRESULT hr = BuildTypeLib(&lib);
        if (FAILED(hr)) return hr;
        hr = lib->GetTypeInfoOfGuid(DIID_DXeAxTest, &info_);
        lib->Release();
        return hr;
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
            IsEqualIID(riid, DIID_DXeAxTest))
            *ppv = static_cast<IDispatch*>(this);
        else if (IsEqualIID(riid, IID_IConnectionPointContainer))
            *ppv = static_cast<IConnectionPointContainer*>(this);
        else if (IsEqualIID(riid, IID_IPersist) || IsEqualIID(riid, IID_IPersistStreamInit))
            *ppv = static_cast<IPersistStreamInit*>(this);
        else if (IsEqualIID(riid, IID_IPersistMemory))
            *ppv = static_cast<IPersistMemory*>(this);
        else if (IsEqualIID(riid, IID_IPersistPropertyBag))
            *ppv = static_cast<IPersistPropertyBag*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG n = --refs_;
        if (!n) delete this;
        return n;
    }

    HRESULT GetTypeInfoCount(UINT* n) override {
        if (!n) return E_POINTER;
        *n = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT i, LCID, ITypeInfo** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (i != 0) return DISP_E_BADINDEX;
        info_->AddRef();
        *out = info_;
        return S_OK;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT n, LCID, DISPID* ids) override {
        return DispGetIDsOfNames(info_, names, n, ids);
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* result,
                   EXCEPINFO* ex, UINT* argErr) override {
        return DispInvoke(static_cast<xeport::ITypeInvokeTarget*>(this), info_, id, flags, p,
                          result, ex, argErr);
    }

    // Every property is a stored value; the event members record what came back.
    HRESULT InvokeMember(MEMBERID id, INVOKEKIND kind, VARIANT* args, UINT count, VARIANT* result,
                         EXCEPINFO*) override {
        if (id == DISPID_AX_RAISE) return Raise(args[0].lVal, result);
        if (id == DISPID_AX_ITEM) {
            result->vt = VT_BSTR;
            result->bstrVal = SysAllocString(args[0].lVal == 1 ? u"one" : u"other");
            return S_OK;
        }
        if (kind == INVOKE_PROPERTYGET) return VariantCopy(result, &Slot(id));
        if (kind == INVOKE_PROPERTYPUT || kind == INVOKE_PROPERTYPUTREF) {
            dirty_ = true;
            return VariantCopy(&Slot(id), &args[count - 1]);
        }
        return DISP_E_MEMBERNOTFOUND;
    }

    HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override {
        IConnectionPoint* points[] = {&events_};
        return xeport::CreateEnumConnectionPoints(points, 1, out);
    }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(riid, DIID_DXeAxTestEvents)) return CONNECT_E_NOCONNECTION;
        events_.AddRef();
        *out = &events_;
        return S_OK;
    }

    HRESULT GetClassID(CLSID* out) override {
        if (!out) return E_POINTER;
        *out = CLSID_XeAxTest;
        return S_OK;
    }
    HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
    HRESULT Load(LPSTREAM s) override {
        ++loads_;
        return xeport::LoadDispatchProperties(this, s);
    }
    HRESULT Save(LPSTREAM s, BOOL clearDirty) override {
        HRESULT hr = xeport::SaveDispatchProperties(this, info_, s);
        if (SUCCEEDED(hr) && clearDirty) dirty_ = false;
        return hr;
    }
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT InitNew() override { return S_OK; }
    HRESULT Load(LPVOID mem, ULONG size) override {
        IStream* s = nullptr;
        HRESULT hr = xeport::CreateStreamOnBytes(mem, size, &s);
        if (FAILED(hr)) return hr;
        hr = Load(s);
        s->Release();
        return hr;
    }
    HRESULT Save(LPVOID, BOOL, ULONG) override { return E_NOTIMPL; }
    HRESULT GetSizeMax(ULONG*) override { return E_NOTIMPL; }
    HRESULT Load(IPropertyBag* bag, IErrorLog* log) override {
        return xeport::LoadDispatchPropertiesFromBag(this, info_, bag, log);
    }
    HRESULT Save(IPropertyBag* bag, BOOL, BOOL) override {
        return xeport::SaveDispatchPropertiesToBag(this, info_, bag);
    }

private:
    ~Control() {
        events_.UnadviseAll();
        for (auto& [id, v] : slots_) VariantClear(&v);
        if (info_) info_->Release();
        --g_objects;
    }

    VARIANT& Slot(DISPID id) {
        auto it = slots_.find(id);
        if (it == slots_.end()) {
            VARIANT v;
            VariantInit(&v);
            it = slots_.emplace(id, v).first;
        }
        return it->second;
    }
    void SetLong(DISPID id, LONG value) {
        VariantClear(&Slot(id));
        Slot(id).vt = VT_I4;
        Slot(id).lVal = value;
    }

    HRESULT Raise(LONG which, VARIANT* result) {
        HRESULT hr = S_OK;
        if (which == AX_RAISE_CHANGED || which == AX_RAISE_SHORT) {
            LONG count = 1;
            VARIANT args[2];
            VariantInit(&args[0]);
            VariantInit(&args[1]);
            BSTR reason = SysAllocString(u"go");
            args[1].vt = VT_BSTR;
            args[1].bstrVal = reason;
            args[0].vt = VT_BYREF | VT_I4;
            args[0].plVal = &count;
            // The short form passes the reason alone.
            DISPPARAMS dp = which == AX_RAISE_SHORT ? DISPPARAMS{&args[1], nullptr, 1, 0}
                                                    : DISPPARAMS{args, nullptr, 2, 0};
            hr = events_.FireDispatch(DISPID_AXE_CHANGED, &dp);
            SetLong(DISPID_AX_LASTCOUNT, count);
            VariantClear(&Slot(DISPID_AX_LASTREASON));
            Slot(DISPID_AX_LASTREASON).vt = VT_BSTR;
            Slot(DISPID_AX_LASTREASON).bstrVal = SysAllocString(args[1].bstrVal);
            VariantClear(&args[1]);
        } else if (which == AX_RAISE_ASK) {
            LONG b = 10, c = 20;
            VARIANT args[3];
            for (VARIANT& a : args) VariantInit(&a);
            args[2].vt = VT_BYREF | VT_I4;
            args[2].plVal = &b;
            args[1].vt = VT_BYREF | VT_I4;
            args[1].plVal = &c;
            args[0].vt = VT_I4;
            args[0].lVal = 5;
            DISPPARAMS dp = {args, nullptr, 3, 0};
            VARIANT out;
            VariantInit(&out);
            hr = events_.FireDispatch(DISPID_AXE_ASK, &dp, &out);
            VARIANT asLong;
            VariantInit(&asLong);
            SetLong(DISPID_AX_LASTRESULT, out.vt == VT_EMPTY ? AX_NO_RESULT
                                          : SUCCEEDED(VariantChangeType(&asLong, &out, 0, VT_I4))
                                              ? asLong.lVal
                                              : -1);
            VariantClear(&out);
            SetLong(DISPID_AX_LASTB, b);
            SetLong(DISPID_AX_LASTC, c);
        } else if (which == AX_RAISE_PING || which == AX_RAISE_UNKNOWN) {
            DISPPARAMS none = {nullptr, nullptr, 0, 0};
            VARIANT out;
            VariantInit(&out);
            hr = events_.FireDispatch(which == AX_RAISE_PING ? DISPID_AXE_PING : 77, &none, &out);
            SetLong(DISPID_AX_LASTRESULT, out.vt == VT_EMPTY ? AX_NO_RESULT : LONG(out.vt));
            VariantClear(&out);
        }
        result->vt = VT_I4;
        result->lVal = hr;
        return S_OK;
    }

    std::atomic<ULONG> refs_{1};
    ITypeInfo* info_ = nullptr;
    xeport::ConnectionPoint events_;
    std::map<DISPID, VARIANT> slots_;
    int loads_ = 0;
    bool dirty_ = false;
};

class Factory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory))
            return E_NOINTERFACE;
        *ppv = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ULONG(++g_locks); }
    ULONG Release() override { return ULONG(--g_locks); }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* c = new Control;
        HRESULT hr = c->Init();
        if (SUCCEEDED(hr)) hr = c->QueryInterface(riid, ppv);
        c->Release();
        return hr;
    }
    HRESULT LockServer(BOOL lock) override {
        lock ? ++g_locks : --g_locks;
        return S_OK;
    }
} g_factory;

} // namespace

extern "C" XE_VISIBLE HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualCLSID(clsid, CLSID_XeAxTest)) return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, ppv);
}

extern "C" XE_VISIBLE HRESULT DllCanUnloadNow() {
    return g_objects == 0 && g_locks == 0 ? S_OK : S_FALSE;
}

extern "C" XE_VISIBLE HRESULT DllGetTypeLib(ITypeLib** out) {
    if (!out) return E_POINTER;
    return BuildTypeLib(out);
}
